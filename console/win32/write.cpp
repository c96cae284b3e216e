// Writes to a Windows handle, as they stand or as a text stream: the console's and trans.txt's.
#include "console/win32/host.h"

DWORD rawwrite(HANDLE h, const char *s, size_t n) {
  while (n > 0) {
    DWORD chunk = n > 0x10000 ? 0x10000 : static_cast<DWORD>(n), done = 0;
    if (!WriteFile(h, s, chunk, &done, nullptr)) return GetLastError();
    if (done == 0) return ERROR_DISK_FULL;
    s += done;
    n -= done;
  }
  return 0;
}

DWORD textwrite(HANDLE h, const char *s, size_t n) {
  char out[4096];
  size_t k = 0;
  for (size_t i = 0; i < n; ++i) {
    if (k + 2 > sizeof out) {
      if (DWORD err = rawwrite(h, out, k)) return err;
      k = 0;
    }
    if (s[i] == '\n') out[k++] = '\r';
    out[k++] = s[i];
  }
  return rawwrite(h, out, k);
}
