#pragma once

// The editor's fields without the editor, as servoctl needs them: taken from
// a file into a servo's block, and listed in words and units.

#include <QJsonObject>
#include <vector>

#include "link/link_state.h"
#include "params/parameter_block.h"
#include "params/value_fields.h"

// What the window's Open followed by Write does: the fields the editor owns,
// as the editor shows them for `file`, written into `servo`; every other byte
// of `servo` stays as the servo has it.
void ApplyEditorFields(LinkState::Kind kind, const ParameterBlock& file, ParameterBlock& servo);

// The settings of a block as the editor of that kind (3 or 4) shows them.
std::vector<Field> DescribeBlock(LinkState::Kind kind, const ParameterBlock& block);

// One field as JSON: its name, text, exact value, unit and whether it is in use.
QJsonObject FieldJson(const Field& field);
