#include "report.h"

#include <iostream>

int Fail(const std::string& reason) {
  std::cerr << "sfwtool: " << reason << '\n';
  return kExitFailure;
}

int FailUsage(const std::string& detail) {
  return Fail("bad usage: " + detail + " (see sfwtool --help)");
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }
