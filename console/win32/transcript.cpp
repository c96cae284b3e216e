// trans.txt as Windows keeps text files: every LF written as CR LF; only a plain file on a
// disk, of one link, locked by a byte far past its end.
#include <cstring>

#include "console/device.h"
#include "console/win32/host.h"

static const wchar_t trxname[] = L"trans.txt";  // in the current directory

// Made when it is missing. Every other opener may read, write, rename or remove it as
// well: a second palaver is kept off by the lock, not by the sharing, and the person can
// still move the file aside while we talk. A link or any other reparse point is opened as
// itself, so that it is seen and refused rather than followed.
static HANDLE trxopen(DWORD access) {
  return CreateFileW(trxname, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// A directory cannot be opened as a file at all: said as Linux says it.
static const char *openfailed(devfile &f, DWORD err) {
  DWORD attrs = GetFileAttributesW(trxname);
  if (err == ERROR_ACCESS_DENIED && attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY))
    return "Is a directory";
  return why(err, f.words);
}

// Why the opened file will not do, or null: only a plain file on a disk, of one link,
// will, since a link planted in our place, symbolic or hard, would send the words into
// someone else's.
static const char *unfit(devfile &f) {
  if (GetFileType(f.h) != FILE_TYPE_DISK) return "not a regular file";
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(f.h, &info)) return why(GetLastError(), f.words);
  f.vol = info.dwVolumeSerialNumber;
  f.index = static_cast<unsigned long long>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
  const DWORD odd = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
  return (info.dwFileAttributes & odd) == 0 && info.nNumberOfLinks == 1 ? nullptr : "not a regular file";
}

// Whether the file was removed, and lingers only as long as someone holds it open.
static bool removed(HANDLE h) {
  FILE_STANDARD_INFO st;
  return GetFileInformationByHandleEx(h, FileStandardInfo, &st, sizeof st) && st.DeletePending;
}

// To append a text, trans.txt is opened to read too, for a lock it may have to take. Ours,
// removed while we hold it, lingers as long as it is held: we let go of it first, so that
// a new one is made in its place, as where a removed name is gone at once.
const char *devtrxopen(devfile &f, devfile &held, bool append) {
  if (append && held.h && removed(held.h)) (void)devtrxclose(held);
  HANDLE h = trxopen(append ? GENERIC_READ | FILE_APPEND_DATA : GENERIC_READ | GENERIC_WRITE);
  if (h == INVALID_HANDLE_VALUE) return openfailed(f, GetLastError());
  f.h = h;
  return unfit(f);
}

// The lock: one byte far past the end of any transcript, so that our own appends through
// other handles never meet it, while a second palaver's lock of the same byte fails.
static const DWORD lockhigh = 0x7fffffff, locklow = 0xfffffff0;

const char *devtrxlock(devfile &f) {
  OVERLAPPED at = {};
  at.Offset = locklow;
  at.OffsetHigh = lockhigh;
  if (LockFileEx(f.h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) return nullptr;
  DWORD err = GetLastError();
  return err == ERROR_LOCK_VIOLATION || err == ERROR_IO_PENDING ? "in use by another palaver" : why(err, f.words);
}

const char *devtrxappend(devfile &f, const char *s, size_t n) {
  DWORD err = textwrite(f.h, s, n);
  return err ? why(err, f.words) : nullptr;
}

const char *devtrxempty(devfile &f) {
  LARGE_INTEGER start = {};
  if (SetFilePointerEx(f.h, start, nullptr, FILE_BEGIN) && SetEndOfFile(f.h)) return nullptr;
  return why(GetLastError(), f.words);
}

// What was written is the system's now; a failed close loses nothing.
const char *devtrxclose(devfile &f) {
  if (f.h) CloseHandle(f.h);
  f.h = nullptr;
  f.vol = f.index = 0;
  return nullptr;
}
