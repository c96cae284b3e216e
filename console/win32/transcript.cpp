// trans.txt as Windows keeps text files: every LF written as CR LF; only a plain file on a
// disk, of one link, locked by a byte far past its end against a second palaver.
#include <cstring>

#include "console/device.h"
#include "console/win32/host.h"

static const wchar_t trxname[] = L"trans.txt";  // in the current directory

// Made when it is missing, and opened as itself if it is a link or any other reparse point,
// so that it is seen and refused rather than followed. Every other opener may read and
// write it as well. A handle that does not share deletion holds the file's names still:
// while it is open none of them can be removed or changed, since that takes a handle with
// the right to delete, so a file of one link seen through it has no name but trans.txt
// here, and no link planted in our place and taken away again can send the words
// elsewhere. Only the lock's handle shares deletion too: a second palaver is kept off by
// the lock, and the person can still move the file aside or remove it while we talk.
static const DWORD stillnames = FILE_SHARE_READ | FILE_SHARE_WRITE, anyone = stillnames | FILE_SHARE_DELETE;
static HANDLE trxopen(DWORD access, DWORD sharing) {
  return CreateFileW(trxname, access, sharing, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                     nullptr);
}

// A directory cannot be opened as a file at all: said as Linux says it. A name no device
// answers (ERROR_NO_SUCH_DEVICE, which mingw's headers lack: a socket, as wine shows one) is
// no file either.
static const DWORD nodevice = 433;
static const char *openfailed(devfile &f, DWORD err) {
  DWORD attrs = GetFileAttributesW(trxname);
  if (err == ERROR_ACCESS_DENIED && attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY))
    return "Is a directory";
  return err == nodevice ? "not a regular file" : why(err, f.words);
}

static bool symlinked(HANDLE h) {
  FILE_ATTRIBUTE_TAG_INFO tag;
  return GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag) &&
         (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && tag.ReparseTag == IO_REPARSE_TAG_SYMLINK;
}

// Which file a handle holds: its volume and its index there.
struct fileid {
  unsigned long long vol, index;
};
static fileid idof(const BY_HANDLE_FILE_INFORMATION &info) {
  return {info.dwVolumeSerialNumber, static_cast<unsigned long long>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
}

// What a handle that is no file on a disk holds, in the person's words: a FIFO is a pipe
// to Windows, as wine shows one.
static const char *kind(HANDLE h) {
  switch (GetFileType(h)) {
    case FILE_TYPE_PIPE: return "a FIFO";
    case FILE_TYPE_CHAR: return "a device";
    default: return "not a regular file";
  }
}

// Why the opened file will not do, or null, with id the file: only a plain file on a disk,
// of one link, will, since a link planted in our place, symbolic or hard, would send the
// words into someone else's.
static const char *unfit(devfile &f, HANDLE h, fileid &id) {
  if (GetFileType(h) != FILE_TYPE_DISK) return kind(h);
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) return why(GetLastError(), f.words);
  id = idof(info);
  if (symlinked(h)) return "a symbolic link";
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) return "a device";
  if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) return "not a regular file";
  return info.nNumberOfLinks == 1 ? nullptr : "has another name";
}

// The lock: one byte far past the end of any transcript, so that our own appends through
// other handles never meet it, while a second palaver's lock of the same byte fails.
static const DWORD lockhigh = 0x7fffffff, locklow = 0xfffffff0;

static const char *locked(devfile &f, HANDLE h) {
  OVERLAPPED at = {};
  at.Offset = locklow;
  at.OffsetHigh = lockhigh;
  if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) return nullptr;
  DWORD err = GetLastError();
  return err == ERROR_LOCK_VIOLATION || err == ERROR_IO_PENDING ? "in use by another palaver" : why(err, f.words);
}

// The lock's handle on the file that h holds still (id), which it is, being opened by its
// one name meanwhile: it is held from now on, the file ours. Answers why it cannot be had,
// or null. Looked at again all the same, for where another's removal is no business of the
// handles' (wine's, beside a Linux program).
static const char *lockon(devfile &held, const fileid &id) {
  HANDLE lock = trxopen(GENERIC_READ, anyone);
  if (lock == INVALID_HANDLE_VALUE) return openfailed(held, GetLastError());
  BY_HANDLE_FILE_INFORMATION again;
  const char *reason = nullptr;
  if (!GetFileInformationByHandle(lock, &again)) reason = why(GetLastError(), held.words);
  if (!reason && (idof(again).vol != id.vol || idof(again).index != id.index)) reason = "changed as it was opened";
  if (!reason) reason = locked(held, lock);
  if (reason) {
    CloseHandle(lock);
    return reason;
  }
  devtrxclose(held);
  held.h = lock;
  held.vol = id.vol;
  held.index = id.index;
  return nullptr;
}

// Whether the file was removed, and lingers only as long as someone holds it open.
static bool removed(HANDLE h) {
  FILE_STANDARD_INFO st;
  return GetFileInformationByHandleEx(h, FileStandardInfo, &st, sizeof st) && st.DeletePending;
}

// A trans.txt that is not the one we hold (ours was moved or removed, and this one made in
// its place, by our own append or by someone else) is ours from now on, once it is locked:
// the lock moves to it, so that a second palaver stays off this one too. Ours, removed while
// we hold it, lingers as long as it is held: we let go of it first, so that a new one is
// made in its place, as where a removed name is gone at once.
const char *devtrxappend(devfile &held, const char *s, size_t n) {
  if (held.h && removed(held.h)) devtrxclose(held);
  HANDLE h = trxopen(GENERIC_READ | FILE_APPEND_DATA, stillnames);
  if (h == INVALID_HANDLE_VALUE) return openfailed(held, GetLastError());
  fileid id;
  const char *reason = unfit(held, h, id);
  if (!reason && (id.vol != held.vol || id.index != held.index)) reason = lockon(held, id);
  if (!reason) {
    if (DWORD err = textwrite(h, s, n)) reason = why(err, held.words);
  }
  CloseHandle(h);  // what was written is the system's now; a failed close loses nothing
  return reason;
}

// The lock comes before the emptying, or a second palaver would empty the first one's
// transcript before it found it taken.
const char *devtrxclaim(devfile &held) {
  HANDLE h = trxopen(GENERIC_READ | GENERIC_WRITE, stillnames);
  if (h == INVALID_HANDLE_VALUE) return openfailed(held, GetLastError());
  fileid id;
  const char *reason = unfit(held, h, id);
  if (!reason) reason = lockon(held, id);
  LARGE_INTEGER start = {};
  if (!reason && !(SetFilePointerEx(h, start, nullptr, FILE_BEGIN) && SetEndOfFile(h))) reason = why(GetLastError(), held.words);
  CloseHandle(h);  // nothing was written through it but the emptying, which is the system's now
  if (reason) devtrxclose(held);
  return reason;
}

void devtrxclose(devfile &held) {
  if (held.h) CloseHandle(held.h);
  held.h = nullptr;
  held.vol = held.index = 0;
}
