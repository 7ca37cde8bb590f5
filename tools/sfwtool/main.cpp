// sfwtool: encrypts files into the firmware container and decrypts them back.

#include <array>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "command.h"
#include "firmware_commands.h"
#include "report.h"
#include "utf8_command_line.h"

namespace {

// Commands are listed only in this table. main dispatches on these names and PrintUsage prints
// them, so an entry added here becomes both runnable and listed in the help.
constexpr std::array kCommands = {
    Command{"encrypt", "[--key HEX] IN OUT", "write the container of IN to OUT", RunEncrypt},
    Command{"decrypt", "[--key HEX] IN OUT", "write the plain content of container IN to OUT",
            RunDecrypt},
    Command{"pack", "TEXT OUT", "write the container of firmware text TEXT to OUT (firmware key)",
            RunPack},
    Command{"inspect", "FILE",
            "show the firmware in container FILE and every line an update would refuse", RunInspect},
};

// Writes to standard output and runs only on an explicit help request; errors go through FailUsage
// to standard error instead.
void PrintUsage() {
  std::cout << "usage: sfwtool COMMAND ARGUMENTS\n"
               "       sfwtool --help\n\ncommands:\n";
  for (const Command& command : kCommands) {
    std::cout << "  sfwtool " << command.name << ' ' << command.arguments << "\n      "
              << command.summary << '\n';
  }
  std::cout << "\nHEX is a key of 32, 48 or 64 hexadecimal digits (a 16-, 24- or 32-byte\n"
               "key). Without --key the program's firmware key is used.\n"
               "\nIN must be a regular file. OUT is replaced only when the command succeeds;\n"
               "a symbolic link OUT is replaced, not followed. Exit status: 0 done, 1 failed\n"
               "(one line on standard error), 2 bad usage.\n";
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = Utf8Arguments(argc, argv);
  // With fewer than two arguments only the program name is present, and bad usage exits with
  // status 2.
  if (arguments.size() < 2) return FailUsage("no command given");
  const std::string_view name = arguments[1];
  if (name == "--help" || name == "-h" || name == "help") {
    PrintUsage();
    return 0;
  }
  for (const Command& command : kCommands) {
    // For "sfwtool encrypt a b" the run function receives {"a", "b"}, because the program name and
    // the command are dropped.
    if (name == command.name)
      return command.run(std::vector<std::string>(arguments.begin() + 2, arguments.end()));
  }
  // Names compare exactly, case included, so "Encrypt" ends up here.
  return FailUsage("unknown command '" + std::string(name) + "'");
}
