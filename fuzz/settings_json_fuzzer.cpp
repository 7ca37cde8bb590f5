// Settings JSON as servoctl import reads it: any bytes, with and without a
// base block and a --kind. A refusal must say why; an accepted file must
// agree with the --kind given, keep the base given, and be of kind 3 or 4
// unless it only gave its own bytes back as they are.
//
// The scan for a key given twice also takes the raw bytes. It must find
// none in what Qt writes of a parsed object (Qt writes each key once, with
// its own escapes), and must find the first key once that object is
// written with its first member put in front a second time.

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "json_repeated_keys.h"
#include "scratch_folder.h"
#include "settings_json.h"

namespace {

std::string_view View(const QByteArray& bytes) {
  return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

void CheckRepeatedKeyScan(const std::uint8_t* data, std::size_t size) {
  const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  (void)FindRepeatedJsonKey(View(text));
  const QJsonDocument document = QJsonDocument::fromJson(text);
  if (!document.isObject() || document.object().isEmpty()) return;
  const QJsonObject object = document.object();
  const QByteArray written = QJsonDocument(object).toJson(QJsonDocument::Compact);
  if (FindRepeatedJsonKey(View(written))) std::abort();

  const QString first = object.begin().key();
  QByteArray member = QJsonDocument(QJsonObject{{first, object.begin().value()}})
                          .toJson(QJsonDocument::Compact);
  member = member.mid(1, member.size() - 2);  // without its braces
  const QByteArray twice = '{' + member + ',' + written.mid(1);
  const std::optional<std::string> found = FindRepeatedJsonKey(View(twice));
  if (!found) std::abort();
  // A key with a lone surrogate has no UTF-8 of its own to compare.
  if (QString::fromUtf8(first.toUtf8()) == first && *found != first.toStdString()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = ScratchPath("settings.json");
  WriteScratchFile(path, data, size);

  ParameterBlock base;
  for (std::size_t i = 0; i < base.size(); ++i) base[i] = static_cast<std::uint8_t>(i * 37 + 11);
  const std::optional<ParameterBlock> bases[] = {std::nullopt, base};
  const std::optional<int> kinds[] = {std::nullopt, 3, 4};
  for (const auto& givenBase : bases) {
    for (const auto& kind : kinds) {
      std::string error;
      bool kindMissing = false;
      const std::optional<ImportedSettings> imported =
          ImportSettingsJson(QString::fromStdString(path), givenBase, kind, error, kindMissing);
      if (!imported) {
        if (error.empty()) std::abort();
        if (kindMissing && kind) std::abort();
        continue;
      }
      if (kindMissing) std::abort();
      if (kind && imported->kind != kind) std::abort();
      if (givenBase && imported->base != *givenBase) std::abort();
      if (imported->kind && *imported->kind != 3 && *imported->kind != 4) std::abort();
      if (!imported->kind && (givenBase || imported->block != imported->base)) std::abort();
    }
  }
  CheckRepeatedKeyScan(data, size);
  return 0;
}
