// A configuration file opened into the editor: any bytes, any length, read
// into a block that already holds something, shown as kind-3 and kind-4
// values and written back as Write would.
//
// Showing what a write left must give the same values again, and a second
// write of them must change no byte: otherwise Write after Open would drift
// a servo's settings a little on every round.

#include <QString>
#include <cstdint>
#include <cstdlib>

#include "params/config_file.h"
#include "params/editor_values.h"
#include "params/value_fields.h"
#include "scratch_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = ScratchPath("settings.svo");
  WriteScratchFile(path, data, size);

  ParameterBlock block;
  block.fill(0x5C);
  LoadConfigFile(QString::fromStdString(path), block);
  for (std::size_t i = size; i < block.size(); ++i)
    if (block[i] != 0x5C) std::abort();

  const Kind3Values values3 = BlockToValues3(block);
  (void)DescribeKind3(values3);
  ParameterBlock written3 = block;
  ValuesToBlock3(values3, written3);
  const Kind3Values again3 = BlockToValues3(written3);
  ParameterBlock rewritten3 = written3;
  ValuesToBlock3(again3, rewritten3);
  if (rewritten3 != written3) std::abort();
  (void)DiffFields(DescribeKind3(values3), DescribeKind3(again3));

  const Kind4Values values4 = BlockToValues4(block);
  (void)DescribeKind4(values4);
  ParameterBlock written4 = block;
  ValuesToBlock4(values4, written4);
  ParameterBlock rewritten4 = written4;
  ValuesToBlock4(BlockToValues4(written4), rewritten4);
  if (rewritten4 != written4) std::abort();
  return 0;
}
