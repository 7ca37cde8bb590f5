#pragma once

// Windows: files opened so that others may still delete them. A file made
// to vanish when its last handle closes (FILE_FLAG_DELETE_ON_CLOSE) can be
// opened again only with delete sharing, and a file that is removed while
// we read or write it must not be kept alive by us: the plain C runtime
// opens (fopen, fstream) share neither.

#if defined(_WIN32)

#include <cstdio>

// As std::fopen with a binary mode ("rb", "r+b", "wb", "w+b"), by the UTF-8
// name, the file shared for reading, writing and deleting. nullptr with
// errno set when it cannot be opened.
std::FILE* OpenSharedFile(const char* path, const char* mode);

#endif
