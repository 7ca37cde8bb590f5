/*
 * Lets servoctl use the editor's conversions without the window. Kind 3 and kind 4 blocks are
 * turned into editor values and back, or into described Fields, and FieldJson renders one Field as
 * JSON.
 */
#include "field_view.h"

#include <QJsonValue>

#include "params/editor_values.h"

void ApplyEditorFields(LinkState::Kind kind, const ParameterBlock& file, ParameterBlock& servo) {
  // The values are read from file and written over servo. Any kind other than 3 or 4 leaves servo
  // unchanged.
  if (kind == LinkState::Kind::Kind3) ValuesToBlock3(BlockToValues3(file), servo);
  if (kind == LinkState::Kind::Kind4) ValuesToBlock4(BlockToValues4(file), servo);
}

std::vector<Field> DescribeBlock(LinkState::Kind kind, const ParameterBlock& block) {
  // Every kind other than Kind4 is described with the kind 3 layout.
  if (kind == LinkState::Kind::Kind4) return DescribeKind4(BlockToValues4(block));
  return DescribeKind3(BlockToValues3(block));
}

QJsonObject FieldJson(const Field& field) {
  QJsonObject json{{"name", QString::fromStdString(field.name)},
                   {"text", QString::fromStdString(field.text)},
                   {"in_use", field.inUse}};
  std::visit(
      [&json](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        // String alternatives become JSON strings; every other alternative goes into the
        // QJsonValue as it is.
        if constexpr (std::is_same_v<T, std::string>)
          json["value"] = QString::fromStdString(v);
        else
          json["value"] = v;
      },
      field.value);
  // "unit" is left out entirely when the field has none.
  if (!field.unit.empty()) json["unit"] = QString::fromStdString(field.unit);
  return json;
}
