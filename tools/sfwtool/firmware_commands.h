#pragma once

// pack and inspect: firmware texts in and out of the container, with the
// program's own firmware key, and the same checks the update makes.

#include <string>
#include <vector>

int RunPack(const std::vector<std::string>& args);
int RunInspect(const std::vector<std::string>& args);
