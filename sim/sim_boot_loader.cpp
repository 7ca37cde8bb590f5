#include "sim/sim_boot_loader.h"

#include "sim/report_layout.h"

Report SimBootLoader::Answer(const Report& /*command*/) {
  return MakeAnswer(sim_report::kStatusRefused, sim_report::kErrorNone);
}
