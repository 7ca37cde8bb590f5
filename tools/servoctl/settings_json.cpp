/*
 * Turns a settings JSON into a parameter block, stopping at the first problem with a message in
 * `error`. ImportSettingsJson reads at most one byte past the size limit, parses with Qt, rejects
 * repeated keys, then checks the top-level keys and their types. It takes its base bytes from the
 * file's hex "bytes" or from the caller's `base`, collects each setting through ReadSetting, and
 * hands kind, base and changes to SettingsToBlock. JsonTypeName and Unknown only word the errors,
 * and KindRequired words the refusal that the commands share.
 */
#include "settings_json.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <algorithm>
#include <cctype>
#include <QSet>
#include <vector>

#include "block_files.h"
#include "json_repeated_keys.h"
#include "params/value_input.h"

namespace {

// Names a value's type as an error message reads it. Undefined, which Qt returns for a key that is
// not there, falls through to "nothing".
const char* JsonTypeName(const QJsonValue& value) {
  switch (value.type()) {
    case QJsonValue::Null: return "null";
    case QJsonValue::Bool: return "true or false";
    case QJsonValue::Double: return "a number";
    case QJsonValue::String: return "a string";
    case QJsonValue::Array: return "an array";
    case QJsonValue::Object: return "an object";
    case QJsonValue::Undefined: break;
  }
  return "nothing";
}

// For example, a top-level key "colour" in a.json gives "unknown key 'colour' in a.json (known:
// file, kind, settings, bytes)".
std::string Unknown(const QString& key, const char* where, const char* known) {
  return "unknown key '" + key.toStdString() + "' " + where + " (known: " + known + ")";
}

// One setting: a bare value, or the object show --json prints of which only
// "value" counts.
std::string ReadSetting(const QString& key, const QJsonValue& given, SettingChange& change) {
  // Only these field names may appear, so a misspelt "valu" is refused rather than skipped without
  // a word.
  static const QSet<QString> kFieldKeys{"name", "text", "value", "unit", "in_use"};
  QJsonValue value = given;
  if (given.isObject()) {
    const QJsonObject field = given.toObject();
    for (auto it = field.begin(); it != field.end(); ++it)
      if (!kFieldKeys.contains(it.key()))
        return Unknown(it.key(), ("in setting " + key.toStdString()).c_str(),
                       "name, text, value, unit, in_use");
    // The object form must carry "value", because the other fields are ignored.
    if (!field.contains("value")) return key.toStdString() + ": no \"value\"";
    value = field.value("value");
  }
  change.key = key.toStdString();
  // Bool is tested before number, and null, arrays and nested objects fall to the error. A JSON
  // number, whole or not, is kept as a double: 1500 becomes 1500.0 for the code that applies the
  // changes.
  if (value.isBool()) {
    change.value = value.toBool();
  } else if (value.isDouble()) {
    change.value = value.toDouble();
  } else if (value.isString()) {
    change.value = value.toString().toStdString();
  } else {
    return key.toStdString() + ": expected true or false, a number or a string, got " +
           JsonTypeName(value);
  }
  return {};
}

// Accepts only a string of hex digits exactly twice kParameterBlockSize long. A non-string gives
// empty text, and all_of is true on empty text, so the length test is what refuses it.
std::optional<ParameterBlock> FromHex(const QJsonValue& value, std::string& error) {
  const QByteArray text = value.toString().toLatin1();
  const bool hex = value.isString() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isxdigit(static_cast<unsigned char>(c));
  });
  if (!hex || text.size() != static_cast<qsizetype>(2 * kParameterBlockSize)) {
    error = "bytes: expected the block's 95 bytes as 190 hex digits";
    return std::nullopt;
  }
  // Every character is a hex digit and the count is even, so fromHex yields exactly
  // kParameterBlockSize bytes and the copy fills the whole block.
  const QByteArray raw = QByteArray::fromHex(text);
  ParameterBlock block{};
  std::copy(raw.begin(), raw.end(), block.begin());
  return block;
}

}  // namespace

std::optional<ImportedSettings> ImportSettingsJson(const QString& path,
                                                   const std::optional<ParameterBlock>& base,
                                                   std::optional<int> kindOption,
                                                   std::string& error, bool& kindMissing) {
  kindMissing = false;
  const std::string name = path.toStdString();
  QFile file(path);
  if (!OpenInputFile(file, error)) return std::nullopt;
  // One byte more than allowed tells a file that is too large.
  const QByteArray text = file.read(kMaxSettingsJsonBytes + 1);
  if (text.size() > kMaxSettingsJsonBytes) {
    // With the 64 KiB limit the message ends "over 64 KiB".
    error = name + " is too large for settings: over " +
            std::to_string(kMaxSettingsJsonBytes / 1024) + " KiB";
    return std::nullopt;
  }
  QJsonParseError parse{};
  const QJsonDocument document = QJsonDocument::fromJson(text, &parse);
  // The offset is where Qt's parser stopped, so the message points into the file.
  if (parse.error != QJsonParseError::NoError) {
    error = name + " is not JSON: " + parse.errorString().toStdString() + " at byte " +
            std::to_string(parse.offset);
    return std::nullopt;
  }
  // Looked for in text the parser took, so that a broken file is told where
  // it breaks rather than about a key a broken scan took for one.
  if (const std::optional<std::string> key =
          FindRepeatedJsonKey(std::string_view(text.constData(), text.size()))) {
    error = name + ": key '" + *key + "' appears twice";
    return std::nullopt;
  }
  if (!document.isObject()) {
    error = name + ": expected a JSON object";
    return std::nullopt;
  }
  const QJsonObject root = document.object();
  // Only these four keys are allowed at the top, so a misspelt key stops the import instead of
  // being dropped.
  for (auto it = root.begin(); it != root.end(); ++it)
    if (it.key() != "file" && it.key() != "kind" && it.key() != "settings" && it.key() != "bytes") {
      error = Unknown(it.key(), ("in " + name).c_str(), "file, kind, settings, bytes");
      return std::nullopt;
    }
  // "file" is checked only for its type; its value is not used here.
  if (root.contains("file") && !root.value("file").isString()) {
    error = "file: expected a string, got " + std::string(JsonTypeName(root.value("file")));
    return std::nullopt;
  }

  ImportedSettings result;
  result.kind = kindOption;
  if (root.contains("kind")) {
    const QJsonValue kind = root.value("kind");
    // A kind of 3.5 or "3" fails this test, because only the numbers 3 and 4 pass.
    if (!kind.isDouble() || (kind.toDouble() != 3 && kind.toDouble() != 4)) {
      error = "kind: expected 3 or 4";
      return std::nullopt;
    }
    result.kind = kind.toInt();
    // A kind in the file and a --kind on the command line must agree; neither one overrides the
    // other.
    if (kindOption && *kindOption != *result.kind) {
      error = name + " is for a kind-" + std::to_string(*result.kind) + " servo, not kind " +
              std::to_string(*kindOption) + " as --kind says";
      return std::nullopt;
    }
  }

  // Having both sources of bytes is refused rather than picking one of them.
  if (root.contains("bytes") && base) {
    error = name + " carries its own bytes; --base is for a JSON without them";
    return std::nullopt;
  }
  if (root.contains("bytes")) {
    const std::optional<ParameterBlock> own = FromHex(root.value("bytes"), error);
    if (!own) return std::nullopt;
    result.base = *own;
  } else if (base) {
    result.base = *base;
  } else {
    error = name + " has no \"bytes\", so it does not give every byte of a block: "
            "name a settings file for the others with --base FILE.svo";
    return std::nullopt;
  }

  std::vector<SettingChange> changes;
  if (root.contains("settings")) {
    if (!root.value("settings").isObject()) {
      error = "settings: expected an object, got " +
              std::string(JsonTypeName(root.value("settings")));
      return std::nullopt;
    }
    const QJsonObject settings = root.value("settings").toObject();
    for (auto it = settings.begin(); it != settings.end(); ++it) {
      SettingChange change;
      // The first bad setting stops the import, and no partial block is returned.
      if (std::string why = ReadSetting(it.key(), it.value(), change); !why.empty()) {
        error = why;
        return std::nullopt;
      }
      changes.push_back(std::move(change));
    }
  }
  // A kind is needed whenever settings or --base are involved. A file with "bytes" and settings
  // but no kind sets `kindMissing`, so the caller can treat it as a usage error. --base with no
  // settings and no kind is refused as well.
  if (!result.kind && (base || !changes.empty())) {
    kindMissing = true;
    error = KindRequired("import", "a \"kind\" in " + name);
    return std::nullopt;
  }
  // Only a file with its own "bytes", no settings and no kind gets here, and its block is those
  // bytes unchanged.
  if (!result.kind) {
    result.block = result.base;  // nothing to set: the bytes as they are
    return result;
  }
  if (std::string why = SettingsToBlock(*result.kind, result.base, changes, result.block);
      !why.empty()) {
    error = why;
    return std::nullopt;
  }
  return result;
}

// KindRequired("set") gives "set needs --kind 3 or --kind 4: a settings file does not record its
// servo's kind". A non-empty `orElse` adds ", or " and its own text before the colon.
std::string KindRequired(const std::string& command, const std::string& orElse) {
  return command + " needs --kind 3 or --kind 4" + (orElse.empty() ? "" : ", or " + orElse) +
         ": a settings file does not record its servo's kind";
}
