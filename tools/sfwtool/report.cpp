/*
 * Writes sfwtool's one-line failure messages to standard error and returns exit status 1, or 2 for
 * bad usage.
 */
#include "report.h"

#include <iostream>

int Fail(const std::string& reason) {
  std::cerr << "sfwtool: " << reason << '\n';
  return kExitFailure;
}

int FailUsage(const std::string& detail) {
  Fail("bad usage: " + detail + " (see sfwtool --help)");
  return kExitUsage;
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }
