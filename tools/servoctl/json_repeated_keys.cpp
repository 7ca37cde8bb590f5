#include "json_repeated_keys.h"

#include <set>
#include <vector>

namespace {

// An object or array not yet closed. The path is built from these only for
// the message, so deep nesting costs no more than its text.
struct Open {
  bool object = false;
  bool keyNext = false;         // object: the next string is a key
  std::set<std::string> keys;   // object: its keys so far
  std::string key;              // object: the key whose value is being read
  std::size_t index = 0;        // array: the element being read
};

bool ReadHex4(std::string_view text, std::size_t& at, unsigned& code) {
  if (text.size() - at < 4) return false;
  unsigned value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const char c = text[at + i];
    value <<= 4;
    if (c >= '0' && c <= '9') value |= static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f') value |= static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') value |= static_cast<unsigned>(c - 'A' + 10);
    else return false;
  }
  at += 4;
  code = value;
  return true;
}

// As UTF-8, the form a key has when written unescaped. A lone surrogate
// gets the same three bytes each time, so two of them still compare equal.
void AppendUtf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The string whose opening quote is just before `at`, unescaped; `at` ends
// past its closing quote, or at the end of a text cut short.
std::string ReadString(std::string_view text, std::size_t& at) {
  std::string out;
  while (at < text.size()) {
    const char c = text[at++];
    if (c == '"') break;
    if (c != '\\') {
      out += c;
      continue;
    }
    if (at == text.size()) break;
    const char escaped = text[at++];
    unsigned code = 0;
    switch (escaped) {
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u':
        if (!ReadHex4(text, at, code)) {
          out += "\\u";  // not JSON; the parser refuses it
          break;
        }
        // A character beyond the first 64 Ki comes as two escapes.
        if (code >= 0xD800 && code < 0xDC00 && text.size() - at >= 6 && text[at] == '\\' &&
            text[at + 1] == 'u') {
          std::size_t next = at + 2;
          unsigned low = 0;
          if (ReadHex4(text, next, low) && low >= 0xDC00 && low < 0xE000) {
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            at = next;
          }
        }
        AppendUtf8(out, code);
        break;
      default: out += escaped;  // \" \\ \/
    }
  }
  return out;
}

std::string PathTo(const std::vector<Open>& open, const std::string& key) {
  std::string path;
  for (std::size_t i = 0; i < open.size(); ++i) {
    const Open& o = open[i];
    if (!o.object) {
      path += '[' + std::to_string(o.index) + ']';
      continue;
    }
    if (!path.empty()) path += '.';
    path += i + 1 == open.size() ? key : o.key;
  }
  return path;
}

}  // namespace

std::optional<std::string> FindRepeatedJsonKey(std::string_view text) {
  std::vector<Open> open;
  std::size_t at = 0;
  while (at < text.size()) {
    const char c = text[at++];
    switch (c) {
      case '"': {
        std::string value = ReadString(text, at);
        if (open.empty() || !open.back().object || !open.back().keyNext) break;
        Open& object = open.back();
        object.keyNext = false;
        if (!object.keys.insert(value).second) return PathTo(open, value);
        object.key = std::move(value);
        break;
      }
      case '{':
      case '[': {
        Open inner;
        inner.object = inner.keyNext = c == '{';
        open.push_back(std::move(inner));
        break;
      }
      case '}':
      case ']':
        if (!open.empty()) open.pop_back();
        break;
      case ',':
        if (open.empty()) break;
        if (open.back().object) open.back().keyNext = true;
        else ++open.back().index;
        break;
      default: break;  // names, numbers, ':' and white space
    }
  }
  return std::nullopt;
}
