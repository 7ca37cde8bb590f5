// Another program that holds an adapter: takes the lock for PATH in FOLDER,
// says "held" (or why not) on standard output and waits to be killed. With
// --as-nobody (run as root) it first becomes the user nobody.
#include <grp.h>
#include <unistd.h>

#include <string>

#include <cstdio>

#include "link/adapter_lock.h"

int main(int argc, char** argv) {
  const bool asNobody = argc == 4 && std::string(argv[3]) == "--as-nobody";
  if (argc != 3 && !asNobody) {
    std::fprintf(stderr, "usage: adapter_lock_holder FOLDER PATH [--as-nobody]\n");
    return 2;
  }
  constexpr uid_t kNobody = 65534;
  if (asNobody && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
    std::printf("cannot become nobody\n");
    return 1;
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
