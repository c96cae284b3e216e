// Why a Windows call failed, told in the words a person meets on Linux for the same failure.
#include <cerrno>
#include <cstdio>

#include "console/win32/host.h"

// The failures we can meet, each with its errno and the C library's text for it as Linux
// has it (Windows' own C library words a few of them otherwise).
static const struct failure {
  DWORD err;
  int no;
  const char *why;
} failures[] = {
    {ERROR_FILE_NOT_FOUND, ENOENT, "No such file or directory"},
    {ERROR_PATH_NOT_FOUND, ENOENT, "No such file or directory"},
    {ERROR_ACCESS_DENIED, EACCES, "Permission denied"},
    {ERROR_INVALID_HANDLE, EBADF, "Bad file descriptor"},
    {ERROR_INVALID_FUNCTION, EBADF, "Bad file descriptor"},  // a handle that does not read, or write
    {ERROR_NOT_ENOUGH_MEMORY, ENOMEM, "Cannot allocate memory"},
    {ERROR_OUTOFMEMORY, ENOMEM, "Cannot allocate memory"},
    {ERROR_WRITE_PROTECT, EROFS, "Read-only file system"},
    {ERROR_NOT_READY, EIO, "Input/output error"},
    {ERROR_CRC, EIO, "Input/output error"},
    {ERROR_WRITE_FAULT, EIO, "Input/output error"},
    {ERROR_READ_FAULT, EIO, "Input/output error"},
    {ERROR_GEN_FAILURE, EIO, "Input/output error"},
    {ERROR_IO_DEVICE, EIO, "Input/output error"},
    {ERROR_SHARING_VIOLATION, EBUSY, "Device or resource busy"},
    {ERROR_LOCK_VIOLATION, EBUSY, "Device or resource busy"},
    {ERROR_HANDLE_DISK_FULL, ENOSPC, "No space left on device"},
    {ERROR_DISK_FULL, ENOSPC, "No space left on device"},
    {ERROR_INVALID_PARAMETER, EINVAL, "Invalid argument"},
    {ERROR_BROKEN_PIPE, EPIPE, "Broken pipe"},
    {ERROR_NO_DATA, EPIPE, "Broken pipe"},
    {ERROR_FILE_TOO_LARGE, EFBIG, "File too large"},
};

static const failure *find(DWORD err) {
  for (const failure &f : failures)
    if (f.err == err) return &f;
  return nullptr;
}

int errnoof(DWORD err) {
  const failure *f = find(err);
  return f ? f->no : EIO;
}

const char *why(DWORD err, char (&words)[160]) {
  if (const failure *f = find(err)) return f->why;
  // One we never met: Windows' own words for it, in English where it has them.
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, err,
                           MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT), words, sizeof words, nullptr);
  while (n > 0 && (words[n - 1] == '\n' || words[n - 1] == '\r' || words[n - 1] == '.')) words[--n] = '\0';
  if (n == 0) std::snprintf(words, sizeof words, "Windows error %lu", err);  // a DWORD is an unsigned long
  return words;
}
