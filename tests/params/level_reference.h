#pragma once

// Every conversion of the parameter core whose result depends on the width of
// its intermediate products, run over fixed inputs: all block bytes and words,
// every one-decimal level from -1000.0 to 1000.0, edge values, and seeded
// random floats, doubles and track bar positions. The stored table
// (data/level_reference.bin) holds what the x86-64 80-bit long double code
// gave for each; the test compares today's results against it on any platform.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace level_reference {

// One conversion over one input set. Outputs are raw little-endian bytes
// (floats and doubles as their bit patterns) or the text itself.
struct Series {
  std::string name;
  std::vector<std::string> outputs;
  bool text = false;  // outputs are texts, not raw bytes
  // The input behind each output (positions and words are exact as doubles);
  // empty for a series read from the table.
  std::vector<double> inputs;
};

std::vector<Series> ComputeAll();

// File layout: a magic line, then per series a line "name count width" and
// its outputs, each `width` bytes, or NUL-terminated when width is 0.
void Write(std::ostream& out, const std::vector<Series>& all);
// Names and outputs only; false with a reason if the stream is malformed.
bool Read(std::istream& in, std::vector<Series>* all, std::string* error);

}  // namespace level_reference
