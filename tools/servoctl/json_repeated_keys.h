#pragma once

// Qt's JSON parser keeps the last of two equal keys in one object, so a
// settings file could say one value to whoever reads it and another to
// import. This finds such a key in the text before it is taken.

#include <optional>
#include <string>
#include <string_view>

// The first key that one object of `text` holds twice, as its path from the
// top ("settings.angle", "a[2].b"), keys compared once unescaped
// ("an\u0067le" is "angle"). Nullopt when there is none. Meant for text
// that parses as JSON; any other text is scanned safely, to no promise.
std::optional<std::string> FindRepeatedJsonKey(std::string_view text);
