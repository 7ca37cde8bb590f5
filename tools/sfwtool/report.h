#pragma once

// Failure reports: one line on standard error that names the file, what was
// being done and the system's reason; exit status 1, or 2 for bad usage.

#include <string>

inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// "sfwtool: <reason>"; returns kExitFailure.
int Fail(const std::string& reason);
// "sfwtool: bad usage: <detail> (see sfwtool --help)"; returns kExitUsage.
int FailUsage(const std::string& detail);
// A path quoted for a message.
std::string Quoted(const std::string& path);
