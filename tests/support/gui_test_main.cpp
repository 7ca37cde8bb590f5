// Entry point of the widget tests: the program's own application object on
// the offscreen platform, so exceptions and styles behave as in the program.
#include <gtest/gtest.h>

#include "app/servo_application.h"

// Qt keeps process-wide caches, and an exception unwinding through its event
// delivery (which the error dialog tests do on purpose) drops a few of its
// allocations; LeakSanitizer would report both. Leak checking stays on for
// the plain C++ tests.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // CTest sets the platform for the runs; test discovery runs without it.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ServoApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
