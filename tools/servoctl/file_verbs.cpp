// The commands on configuration files alone: show and diff.
#include <QJsonArray>
#include <QJsonObject>

#include "block_files.h"
#include "field_view.h"
#include "invocation.h"
#include "output.h"

namespace {

// Any number other than 4 reads the file as kind 3.
LinkState::Kind FileKind(int kind) {
  return kind == 4 ? LinkState::Kind::Kind4 : LinkState::Kind::Kind3;
}

std::string Shown(const Field& field) {
  // An empty key marks a setting missing on one side of a diff; RunDiff's name choice relies on
  // this too.
  if (field.key.empty()) return "(none)";
  return field.inUse ? field.text : field.text + " (not in use)";
}

}  // namespace

int RunShow(const Invocation& in) {
  std::string error;
  const std::optional<ParameterBlock> block = ReadBlockFile(in.files[0], error);
  if (!block) return Fail(error);
  const std::vector<Field> fields = DescribeBlock(FileKind(in.fileKind), *block);
  if (in.json) {
    QJsonObject settings;
    // Settings are keyed by their key, not by their display name.
    for (const Field& f : fields) settings[QString::fromStdString(f.key)] = FieldJson(f);
    // The whole block travels as hex too, so that import gives back every
    // byte, also those no setting owns.
    const QByteArray raw(reinterpret_cast<const char*>(block->data()),
                         static_cast<qsizetype>(block->size()));
    PrintJson(QJsonObject{{"file", in.files[0]},
                          {"kind", in.fileKind},
                          {"settings", settings},
                          {"bytes", QString::fromLatin1(raw.toHex())}});
    return kExitOk;
  }
  // Names are padded to the longest plus two spaces. For example, with "Speed" and "Dead band" the
  // width is 9, so "Speed:" is followed by 9 + 2 − 5 = 6 spaces.
  std::size_t width = 0;
  for (const Field& f : fields) width = std::max(width, f.name.size());
  for (const Field& f : fields)
    PrintLine(f.name + ":" + std::string(width + 2 - f.name.size(), ' ') + Shown(f));
  return kExitOk;
}

int RunDiff(const Invocation& in) {
  std::string error;
  // As diff(1): 1 means only that they differ; trouble is 2.
  const std::optional<ParameterBlock> a = ReadBlockFile(in.files[0], error);
  // An unreadable file exits with kExitUsage, not Fail's default, so callers can tell trouble from
  // a difference.
  if (!a) return Fail(error, kExitUsage);
  const std::optional<ParameterBlock> b = ReadBlockFile(in.files[1], error);
  if (!b) return Fail(error, kExitUsage);
  const LinkState::Kind kind = FileKind(in.fileKind);
  // Both files are described with the same kind; mixing kinds is not checked.
  const std::vector<FieldChange> changes = DiffFields(DescribeBlock(kind, *a), DescribeBlock(kind, *b));
  if (in.json) {
    QJsonArray list;
    for (const FieldChange& c : changes) {
      // A setting present only in b takes its key and name from the after side.
      const Field& named = c.before.key.empty() ? c.after : c.before;
      list.append(QJsonObject{{"setting", QString::fromStdString(named.key)},
                              {"name", QString::fromStdString(named.name)},
                              {"a", FieldJson(c.before)},
                              {"b", FieldJson(c.after)}});
    }
    // An empty list still yields a "differences" array, so JSON readers need not test for the key.
    PrintJson(QJsonObject{{"a", in.files[0]}, {"b", in.files[1]}, {"differences", list}});
  } else {
    for (const FieldChange& c : changes) {
      const Field& named = c.before.key.empty() ? c.after : c.before;
      // Each change is shown as before -> after, using the same text as show.
      PrintLine(named.name + ": " + Shown(c.before) + " -> " + Shown(c.after));
    }
  }
  // As diff(1) does: 0 when alike, 1 when they differ.
  return changes.empty() ? kExitOk : kExitFailed;
}
