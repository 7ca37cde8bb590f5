#pragma once

// Emscripten 3.1.6 ships a libc++ without std::bit_cast; its clang has the
// builtin, so the core's C++20 code builds unchanged for the page.

#include <type_traits>
#include <version>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From));
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif

// Nor std::from_chars for double: the same grammar (an optional minus, no
// plus, no blanks, no hexadecimal prefix; inf and nan in any case), the
// longest such prefix converted by strtod, which the "C" locale of the
// WebAssembly runtime reads with a point.
#include <cctype>
#include <cmath>
#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>

#if !defined(__cpp_lib_to_chars) || __cpp_lib_to_chars < 201611L
namespace std {
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
  const char* p = first;
  if (p != last && *p == '-') ++p;
  const auto matchWord = [&](const char* word) {
    const char* q = p;
    for (; *word; ++word, ++q)
      if (q == last || std::tolower(static_cast<unsigned char>(*q)) != *word) return p;
    return q;
  };
  const char* end = p;
  if (const char* q = matchWord("infinity"); q != p) end = q;
  else if (const char* q2 = matchWord("inf"); q2 != p) end = q2;
  else if (const char* q3 = matchWord("nan"); q3 != p) end = q3;
  else {
    const char* q = p;
    bool digits = false;
    while (q != last && std::isdigit(static_cast<unsigned char>(*q))) ++q, digits = true;
    if (q != last && *q == '.') {
      ++q;
      while (q != last && std::isdigit(static_cast<unsigned char>(*q))) ++q, digits = true;
    }
    if (!digits) return {first, errc::invalid_argument};
    end = q;
    if (q != last && (*q == 'e' || *q == 'E')) {
      const char* e = q + 1;
      if (e != last && (*e == '-' || *e == '+')) ++e;
      if (e != last && std::isdigit(static_cast<unsigned char>(*e))) {
        while (e != last && std::isdigit(static_cast<unsigned char>(*e))) ++e;
        end = e;
      }
    }
  }
  if (end == p) return {first, errc::invalid_argument};
  const string text(first, end);
  char* stop = nullptr;
  const double parsed = strtod(text.c_str(), &stop);
  if (stop != text.c_str() + text.size()) return {first, errc::invalid_argument};
  if ((parsed == HUGE_VAL || parsed == -HUGE_VAL) && matchWord("inf") == p)
    return {end, errc::result_out_of_range};
  value = parsed;
  return {end, errc{}};
}
}  // namespace std
#endif
