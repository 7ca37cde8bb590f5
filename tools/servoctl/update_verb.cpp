#include "invocation.h"
#include "output.h"

int RunUpdate(const Invocation&) { return Fail("update: not built yet"); }
