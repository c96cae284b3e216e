// What several kinds of test need alike: the banner, a file read whole, UTF-8 written out,
// standard error caught, and the answers in what the program wrote counted.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

// What palaver writes first, before its first prompt.
inline const std::string banner =
    "\nPALAVER\r\n\r\n\r\nEnter 'x' to exit.\r\n\r\n\r\n\r\n\r\nCOMPUTER:  Talk to me.\r\n\r\n";

// The whole of a file, byte for byte; empty when there is none.
inline std::string slurp(const std::filesystem::path &path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// One code point as UTF-8.
inline std::string utf8(uint32_t c) {
  if (c < 0x80) return std::string(1, static_cast<char>(c));
  int more = c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;  // the bytes after the first
  static const unsigned char lead[] = {0, 0xc0, 0xe0, 0xf0};
  std::string s(1, static_cast<char>(lead[more] | c >> (6 * more)));
  for (int i = more - 1; i >= 0; --i) s += static_cast<char>(0x80 | (c >> (6 * i) & 0x3f));
  return s;
}

#ifdef _WIN32
// Runs f with standard error going to a file of its own, gone when it is closed; answers
// what reached it. The Windows console writes to the standard error handle, not to the C
// library's descriptor 2.
inline std::string witherr(const std::function<void()> &f) {
  wchar_t dir[MAX_PATH + 1], name[MAX_PATH + 1];
  if (!GetTempPathW(MAX_PATH + 1, dir) || !GetTempFileNameW(dir, L"err", 0, name)) return "(standard error not caught: no file for it)";
  HANDLE caught = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (caught == INVALID_HANDLE_VALUE) return "(standard error not caught: no file for it)";
  HANDLE saved = GetStdHandle(STD_ERROR_HANDLE);
  SetStdHandle(STD_ERROR_HANDLE, caught);
  f();
  SetStdHandle(STD_ERROR_HANDLE, saved);
  std::string err;
  char buf[4096];
  SetFilePointer(caught, 0, nullptr, FILE_BEGIN);
  for (DWORD n; ReadFile(caught, buf, sizeof buf, &n, nullptr) && n > 0;) err.append(buf, n);
  CloseHandle(caught);
  return err;
}
#else
// Runs f with standard error going to a file of its own; answers what reached it.
inline std::string witherr(const std::function<void()> &f) {
  std::fflush(stderr);
  int caught = memfd_create("stderr", MFD_CLOEXEC);
  int saved = dup(2);
  dup2(caught, 2);
  f();
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::string err;
  char buf[4096];
  for (ssize_t n; (n = pread(caught, buf, sizeof buf, static_cast<off_t>(err.size()))) > 0;)
    err.append(buf, static_cast<size_t>(n));
  close(caught);
  return err;
}
#endif

// How often what stands in s, none of them overlapping.
inline size_t count(const std::string &s, const std::string &what) {
  size_t n = 0;
  for (size_t at = 0; (at = s.find(what, at)) != std::string::npos; at += what.size()) ++n;
  return n;
}

// How many typed lines were answered, in what palaver wrote to a pipe: each answer follows
// its prompt at once, the typing being no part of the output.
inline size_t answers(const std::string &out) { return count(out, "YOU:  \nCOMPUTER:  "); }
