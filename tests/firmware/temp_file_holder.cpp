// Windows: makes the decrypted firmware's temporary file, holds it open the
// way the loader does at one of its steps, says its path on standard output
// and waits to be ended from outside.
//   temp_file_holder write   the cipher's output stream is open on it
//   temp_file_holder read    the text is written and open for the read-back
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "cipher/shared_file.h"
#include "firmware/private_temp_file.h"

int main(int argc, char** argv) {
  const bool reading = argc > 1 && std::strcmp(argv[1], "read") == 0;
  const auto temp = PrivateTempFile::Create();
  if (!temp) return 90;
  std::FILE* out = OpenSharedFile(temp->Path().c_str(), "w+b");
  if (out == nullptr) return 91;
  if (std::fputs("@3301SIM K3\r\ndecrypted firmware\r\n", out) < 0 || std::fflush(out) != 0)
    return 92;
  std::FILE* in = nullptr;
  if (reading) {
    if (std::fclose(out) != 0) return 93;
    in = OpenSharedFile(temp->Path().c_str(), "rb");
    if (in == nullptr || std::fgetc(in) != '@') return 94;
  }
  std::printf("%s\n", temp->Path().c_str());
  std::fflush(stdout);
  Sleep(INFINITE);
  return 0;
}
