// The POSIX call the shared tests make that mingw's C library lacks, in Windows' terms;
// put before every file of a test program built for Windows.
#pragma once

#include <cstdlib>

inline int setenv(const char *name, const char *value, int overwrite) {
  if (!overwrite && std::getenv(name)) return 0;
  return _putenv_s(name, value);
}
