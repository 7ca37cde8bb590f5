/*
 * Builds the level reference table by running each conversion over fixed and seeded-random inputs
 * and recording each output as raw little-endian bytes or as text in a Series, together with its
 * input. One mt19937_64 feeds RandomFloats, RandomDoubles and Positions in that order inside
 * ComputeAll, so reordering those calls changes every later random input and no longer matches the
 * stored table. Write stores each series with a fixed width or NUL-terminated outputs, and Read
 * parses the same layout back into names and outputs.
 */
#include "level_reference.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <istream>
#include <limits>
#include <ostream>
#include <random>
#include <sstream>

#include "params/editor_texts.h"
#include "params/field_codecs.h"
#include "params/level_conversions.h"

namespace level_reference {
namespace {

// The newline is part of the magic; Read compares the first line with it appended.
constexpr char kMagic[] = "servo level reference 1\n";
// Changing the seed or any input set means generating the table anew on
// x86-64 from the long double code; mt19937_64's raw output is the same on
// every standard library, distributions are not, so none is used.
constexpr std::uint64_t kSeed = 0x5e7'0c0d'e1e7'a11ull;

template <typename T>
std::string Raw(T value) {
  // The bytes are taken by shifting, lowest first, so the result does not depend on the host's
  // byte order.
  const auto bits = std::bit_cast<std::conditional_t<sizeof(T) == 8, std::uint64_t, std::uint32_t>>(value);
  std::string out(sizeof(T), '\0');
  for (std::size_t i = 0; i < sizeof(T); ++i) out[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  return out;
}

std::string Raw8(std::uint8_t value) { return std::string(1, static_cast<char>(value)); }

// Sign, an exponent drawn from [lo, hi] and random significand bits.
float FloatWithExponent(std::mt19937_64& rng, int lo, int hi) {
  // The top bit of r is the sign, bits 32 and up choose the exponent, and the low 23 bits are the
  // significand.
  const std::uint64_t r = rng();
  const auto exponent = static_cast<std::uint32_t>(lo + static_cast<int>((r >> 32) % static_cast<std::uint64_t>(hi - lo + 1)));
  // The bias of 127 places the magnitude in [2^e, 2^(e+1)); hi 127 reaches the largest finite
  // float exponent, 254 biased.
  const auto bits = static_cast<std::uint32_t>(((r >> 63) << 31) | ((exponent + 127u) << 23) | (r & 0x7FFFFFu));
  return std::bit_cast<float>(bits);
}

// Same scheme for doubles with a bias of 1023: s supplies the sign and the exponent and r the 52
// significand bits; 1023 is the largest finite exponent.
double DoubleWithExponent(std::mt19937_64& rng, int lo, int hi) {
  const std::uint64_t r = rng();
  const std::uint64_t s = rng();
  const auto exponent = static_cast<std::uint64_t>(lo + static_cast<int>(s % static_cast<std::uint64_t>(hi - lo + 1)));
  const std::uint64_t bits = ((s >> 63) << 63) | ((exponent + 1023u) << 52) | (r & 0xFFFFFFFFFFFFFull);
  return std::bit_cast<double>(bits);
}

std::vector<double> OneDecimalLevels() {
  // What parsing "k/10" gives: the quotient of two exact doubles is rounded
  // once, like strtod.
  std::vector<double> values;
  // k from -10000 to 10000 gives 20001 levels, -1000.0 to 1000.0 in steps of 0.1.
  for (int k = -10000; k <= 10000; ++k) values.push_back(k / 10.0);
  return values;
}

std::vector<double> EdgeLevels() {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const double flt_max = FLT_MAX;
  std::vector<double> values{
      0.0, -0.0, FLT_MIN, -FLT_MIN, FLT_TRUE_MIN, -FLT_TRUE_MIN, DBL_TRUE_MIN, -DBL_TRUE_MIN,
      DBL_MIN, flt_max, -flt_max, std::nextafter(flt_max, kInf), std::nextafter(flt_max, 0.0),
      // Just inside and outside the float range at the rounding of the value.
      flt_max * (1 + 0x1p-25), flt_max * (1 + 0x1p-24), flt_max * (1 + 0x1p-23), -flt_max * (1 + 0x1p-25),
      FLT_MAX / 9.80392156862745161, std::nextafter(FLT_MAX / 9.80392156862745161, kInf),
      std::nextafter(FLT_MAX / 9.80392156862745161, 0.0), 3.4e38, 3.4e37, 3.47e37, 3.48e37,
      DBL_MAX, -DBL_MAX, DBL_MAX / 255.0, std::nextafter(DBL_MAX / 255.0, kInf), -DBL_MAX / 255.0,
      kInf, -kInf, std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
      0x1p31, 0x1p31 - 1, -0x1p31, 0x1p32, 0x1p63, -0x1p63, 0x1p64, 1e9, 1e20, 1e30, -1e30,
      0.102, 0.0102, 0.05, -0.05, 0.1, 0.2, 10.5, 26.01, 26.112, 100.0, 100.5, 29.0, 34.9};
  for (int b = 0; b <= 255; ++b) {
    // The time byte's float neighbours around each shown value.
    const float t = static_cast<float>(b * 0.102);
    values.push_back(std::nextafter(t, 1e9f));
    values.push_back(std::nextafter(t, -1e9f));
  }
  return values;
}

std::vector<double> RandomFloats(std::mt19937_64& rng) {
  std::vector<double> values;
  // Arbitrary bit patterns include NaNs, infinities and subnormals; every float converts to double
  // exactly.
  for (int i = 0; i < 50000; ++i) values.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(rng() >> 32)));
  for (int i = 0; i < 40000; ++i) values.push_back(FloatWithExponent(rng, -4, 34));
  // Exponents 122 to 127 keep these near FLT_MAX.
  for (int i = 0; i < 10000; ++i) values.push_back(FloatWithExponent(rng, 122, 127));
  return values;
}

std::vector<double> RandomDoubles(std::mt19937_64& rng) {
  std::vector<double> values;
  for (int i = 0; i < 50000; ++i) values.push_back(std::bit_cast<double>(rng()));
  for (int i = 0; i < 30000; ++i) values.push_back(DoubleWithExponent(rng, -4, 40));
  // Exponents 122 to 128 straddle the float limit, and 1010 to 1023 reach toward DBL_MAX.
  for (int i = 0; i < 10000; ++i) values.push_back(DoubleWithExponent(rng, 122, 128));
  for (int i = 0; i < 10000; ++i) values.push_back(DoubleWithExponent(rng, 1010, 1023));
  return values;
}

std::vector<int> Positions(std::mt19937_64& rng) {
  constexpr int kMin = std::numeric_limits<int>::min();
  constexpr int kMax = std::numeric_limits<int>::max();
  // These eight extremes come first, so -1000 sits at index 8; the test in
  // level_reference_test.cpp indexes by that.
  std::vector<int> values{kMin, kMin + 1, kMax, kMax - 1, kMax / 2, kMin / 2, 869'461'942, -869'461'942};
  for (int p = -1000; p <= 1000; ++p) values.push_back(p);
  // Since C++20, values above INT_MAX convert to negative ints by modular conversion.
  for (int i = 0; i < 5000; ++i) values.push_back(static_cast<int>(static_cast<std::uint32_t>(rng() >> 32)));
  // 24 random bits modulo 2^21, minus 2^20, give positions in [-1048576, 1048575].
  for (int i = 0; i < 5000; ++i) values.push_back(static_cast<int>((rng() >> 40) % (1u << 21)) - (1 << 20));
  return values;
}

template <typename In, typename Fn>
Series Run(std::string name, const std::vector<In>& inputs, Fn fn, bool text = false) {
  Series s{std::move(name), {}, text, {}};
  for (const In& in : inputs) {
    s.outputs.push_back(fn(in));
    // The inputs stay in the Series so a mismatch can be reported by input and matched against the
    // listed departures.
    s.inputs.push_back(static_cast<double>(in));
  }
  return s;
}

void AddLevelSeries(std::vector<Series>& all, const std::string& set, const std::vector<double>& levels) {
  // Series names such as "pwmByte(edge level)" are the keys that the stored table and the
  // departure list are matched by.
  all.push_back(Run("pwmByte(" + set + ")", levels, [](double v) { return Raw8(pwmByte(v)); }));
  all.push_back(Run("timeByte(" + set + ")", levels, [](double v) { return Raw8(timeByte(v)); }));
}

}  // namespace

std::vector<Series> ComputeAll() {
  std::mt19937_64 rng(kSeed);
  std::vector<int> bytes;
  for (int b = 0; b <= 255; ++b) bytes.push_back(b);
  std::vector<int> words;
  // All 65536 words, so PpmRangeIndex is covered completely.
  for (int w = 0; w <= 0xFFFF; ++w) words.push_back(w);
  const auto u8 = [](int b) { return static_cast<std::uint8_t>(b); };

  std::vector<Series> all;
  all.push_back(Run("percent(byte)", bytes, [&](int b) { return Raw(percent(u8(b))); }));
  all.push_back(Run("seconds(byte)", bytes, [&](int b) { return Raw(seconds(u8(b))); }));
  all.push_back(Run("pwmByte(percent(byte))", bytes, [&](int b) { return Raw8(pwmByte(percent(u8(b)))); }));
  all.push_back(Run("timeByte(seconds(byte))", bytes, [&](int b) { return Raw8(timeByte(seconds(u8(b)))); }));
  all.push_back(Run("PpmRangeIndex(word)", words, [](int w) {
    return Raw8(static_cast<std::uint8_t>(PpmRangeIndex(static_cast<std::uint16_t>(w))));
  }));
  AddLevelSeries(all, "one-decimal level", OneDecimalLevels());
  AddLevelSeries(all, "edge level", EdgeLevels());
  AddLevelSeries(all, "random float", RandomFloats(rng));
  AddLevelSeries(all, "random double", RandomDoubles(rng));

  const std::vector<int> positions = Positions(rng);
  all.push_back(Run("PercentText(position)", positions, [](int p) { return PercentText(p); }, true));
  all.push_back(Run("SecondsText(position)", positions, [](int p) { return SecondsText(p); }, true));
  all.push_back(Run("AngleSsrOn(position)", positions, [](int p) { return Raw(AngleSsrOn(p)); }));
  all.push_back(Run("AngleSsrOff(position)", positions, [](int p) { return Raw(AngleSsrOff(p)); }));
  all.push_back(Run("AngleNarrowBandOff(position)", positions, [](int p) { return Raw(AngleNarrowBandOff(p)); }));
  return all;
}

void Write(std::ostream& out, const std::vector<Series>& all) {
  out << kMagic;
  for (const Series& s : all) {
    // The width is the common length of all outputs, or 0 when lengths differ or the series is
    // empty.
    std::size_t width = s.outputs.empty() ? 0 : s.outputs.front().size();
    for (const std::string& o : s.outputs) {
      if (o.size() != width) width = 0;
    }
    out << s.name << ' ' << s.outputs.size() << ' ' << width << '\n';
    for (const std::string& o : s.outputs) {
      out << o;
      // With width 0 each output ends in a NUL, so an output that contains a NUL would be split
      // when read back.
      if (width == 0) out << '\0';
    }
  }
}

bool Read(std::istream& in, std::vector<Series>* all, std::string* error) {
  std::string line;
  if (!std::getline(in, line) || line + '\n' != kMagic) {
    *error = "not a level reference table";
    return false;
  }
  all->clear();
  while (std::getline(in, line)) {
    // The name may hold spaces; count and width are the last two fields.
    const auto second = line.rfind(' ');
    // The name may itself contain spaces, so the header is split at the last two spaces.
    const auto first = second == std::string::npos ? second : line.rfind(' ', second - 1);
    std::size_t count = 0;
    std::size_t width = 0;
    // substr(first) keeps the leading space; >> skips it before reading count and width.
    if (first == std::string::npos || !(std::istringstream(line.substr(first)) >> count >> width)) {
      *error = "bad series header: " + line;
      return false;
    }
    // text is taken from width being 0, so a text series whose texts all have one length reads
    // back with text false.
    Series s{line.substr(0, first), {}, width == 0, {}};
    for (std::size_t i = 0; i < count; ++i) {
      std::string o;
      if (width == 0) {
        std::getline(in, o, '\0');
      } else {
        o.resize(width);
        // Fixed-width outputs have no separator; the next series header follows the last byte
        // directly.
        in.read(o.data(), static_cast<std::streamsize>(width));
      }
      // A short read or a missing data stream fails here instead of storing a partial output.
      if (!in) {
        *error = "truncated series " + s.name;
        return false;
      }
      s.outputs.push_back(std::move(o));
    }
    all->push_back(std::move(s));
  }
  return true;
}

}  // namespace level_reference
