#pragma once

// Runs the built sfwtool in a child process, bounded in time, and takes
// snapshots of folders to show that a failed run changed nothing.

#include <sys/resource.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "test_support.h"

struct RunOptions {
  // RLIMIT_FSIZE of the run: writes beyond it fail with EFBIG, the way a
  // disk that fills up mid-file makes them fail.
  rlim_t fileSizeLimit = RLIM_INFINITY;
  // Run as the user nobody (only possible for root): lets permission cases
  // be checked where the tests run as root, as in CI.
  bool asNobody = false;
  // Standard input is a pipe holding these bytes, its writer closed.
  std::optional<Bytes> stdinPipe;
};

struct RunResult {
  bool finished = false;  // false: killed, e.g. after the time limit
  std::string how;        // why it did not finish
  int status = -1;        // exit status when finished
  std::string out;
  std::string err;
  bool couldNotRunAsNobody = false;  // no switch of user, or no access to the tool
};

inline constexpr unsigned kRunTimeoutSeconds = 30;

RunResult RunSfwtool(const std::vector<std::string>& args, const RunOptions& options = {});

// Everything under dir, by relative path: kind, permissions, size and
// content (size and modification time only for large files), link targets.
// Links are not followed.
using FolderSnapshot = std::map<std::string, std::string>;
FolderSnapshot Snapshot(const std::filesystem::path& dir);
