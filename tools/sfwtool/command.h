#pragma once

// The subcommands of sfwtool. main.cpp dispatches through a table of these,
// so a new subcommand is one more row and one more function.

#include <string>
#include <vector>

struct Command {
  const char* name;
  const char* arguments;  // shown after the name in the usage text
  const char* summary;
  // Runs with the arguments that follow the subcommand's name and returns
  // the exit status. Failures are reported before returning.
  int (*run)(const std::vector<std::string>& args);
};

int RunEncrypt(const std::vector<std::string>& args);
int RunDecrypt(const std::vector<std::string>& args);
