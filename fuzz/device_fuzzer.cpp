// An adapter that answers anything, in any order, fails when it likes and
// goes silent when the input ends: attach, the poll, Read, Write, Default
// and the firmware update must end without a fault (see device_session.h).

#include <cstdint>

#include "device_session.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  PrepareFirmwareFiles();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteSource source(data, size);
  const SessionChoices choices = SessionChoices::FromByte(source.Next());
  FuzzBackend backend(source, ProductFor(choices));
  RunSession(backend, choices);
  return 0;
}
