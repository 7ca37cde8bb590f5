// Another program that holds an adapter: takes the lock for PATH in FOLDER,
// says "held" (or why not) on standard output and waits to be killed.
#include <unistd.h>

#include <cstdio>

#include "link/adapter_lock.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: adapter_lock_holder FOLDER PATH\n");
    return 2;
  }
  AdapterLock lock(argv[1]);
  const AdapterLock::Result result = lock.Take(argv[2]);
  std::printf("%s\n", result == AdapterLock::Result::Taken           ? "held"
                      : result == AdapterLock::Result::HeldElsewhere ? "busy"
                                                                     : lock.Error().c_str());
  std::fflush(stdout);
  if (result != AdapterLock::Result::Taken) return 1;
  for (;;) pause();
}
