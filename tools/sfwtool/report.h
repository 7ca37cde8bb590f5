#pragma once

// Failure reports: one line on standard error that names the reason, and
// exit status 1.

#include <string>

inline constexpr int kExitFailure = 1;

// "sfwtool: <reason>"; returns kExitFailure.
int Fail(const std::string& reason);
// "sfwtool: bad usage: <detail> (see sfwtool --help)"; returns kExitFailure.
int FailUsage(const std::string& detail);
// A path quoted for a message.
std::string Quoted(const std::string& path);
