// A folder of a test's own: fresh and empty when made, gone with everything in it after.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <filesystem>
#include <string>
#include <system_error>

#include "tests/common.h"

class Scratch {
 public:
  Scratch() {
#ifdef _WIN32
    const unsigned long self = GetCurrentProcessId();
#else
    const long self = getpid();
#endif
    // A name no earlier run left behind: made anew, never emptied, so nothing of another stays.
    for (;;) {
      path = std::filesystem::temp_directory_path() /
             ("palaver-test-" + std::to_string(self) + "-" + std::to_string(++count));
      std::error_code e;
      if (std::filesystem::create_directory(path, e)) break;
      if (e) throw std::filesystem::filesystem_error("cannot make a scratch folder", path, e);
    }
  }
  ~Scratch() {
    std::error_code e;
    std::filesystem::remove_all(path, e);  // what cannot go stays in the temporary folder
  }
  Scratch(const Scratch &) = delete;
  Scratch &operator=(const Scratch &) = delete;
  std::string read(const char *name) const { return slurp(path / name); }
  std::filesystem::path path;

 private:
  static inline int count = 0;
};

// A scratch folder that is the current one while this lives.
class Within {
 public:
  Within() : home(std::filesystem::current_path()) { std::filesystem::current_path(dir.path); }
  ~Within() { std::filesystem::current_path(home); }
  Within(const Within &) = delete;
  Within &operator=(const Within &) = delete;
  const Scratch &scratch() const { return dir; }

 private:
  Scratch dir;  // made before we go in, and removed after we have left
  std::filesystem::path home;
};
