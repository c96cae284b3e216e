// trans.txt: opened and closed around every text, so the file is whole if we are killed,
// and kept as Windows keeps text files: every LF written as CR LF.
#include <cstring>

#include "console/platform.h"
#include "console/win32/host.h"

static const wchar_t trxname[] = L"trans.txt";  // in the current directory

// on: "/t" started it. gone: the person has been told that it is lost, and nothing more
// goes there, so that it never resumes with a hole in it. lock: the file we write, held
// open while we live for the lock that keeps a second palaver out, and which file it is.
static struct transcript {
  bool on, gone;
  HANDLE lock;
  BY_HANDLE_FILE_INFORMATION file;
} trx = {false, false, INVALID_HANDLE_VALUE, {}};

void freshtranscript() {
  if (trx.lock != INVALID_HANDLE_VALUE) CloseHandle(trx.lock);  // a conversation before this one, in the tests
  trx = {false, false, INVALID_HANDLE_VALUE, {}};
}

bool trxon() { return trx.on; }

static void trxlost(const char *reason) {
  if (trx.gone) return;
  trx.gone = true;
  tell("write trans.txt", reason, "; the conversation goes on without it");
}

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

// A directory cannot be opened as a file at all: said as Linux says it.
static const char *openfailed(DWORD err) {
  DWORD attrs = GetFileAttributesW(trxname);
  if (err == ERROR_ACCESS_DENIED && attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY))
    return "Is a directory";
  return why(err);
}

static bool symlinked(HANDLE h) {
  FILE_ATTRIBUTE_TAG_INFO tag;
  return GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag) &&
         (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && tag.ReparseTag == IO_REPARSE_TAG_SYMLINK;
}

// Why the opened file will not do, or null: only a plain file on a disk, of one link,
// will, since a link planted in our place, symbolic or hard, would send the words into
// someone else's.
static const char *unfit(HANDLE h, BY_HANDLE_FILE_INFORMATION &info) {
  if (GetFileType(h) != FILE_TYPE_DISK) return "not a regular file";
  if (!GetFileInformationByHandle(h, &info)) return why(GetLastError());
  if (symlinked(h)) return "a symbolic link";
  const DWORD odd = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
  return (info.dwFileAttributes & odd) == 0 && info.nNumberOfLinks == 1 ? nullptr : "not a regular file";
}

static bool same(const BY_HANDLE_FILE_INFORMATION &a, const BY_HANDLE_FILE_INFORMATION &b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

// The lock: one byte far past the end of any transcript, so that our own appends through
// other handles never meet it, while a second palaver's lock of the same byte fails.
static const DWORD lockhigh = 0x7fffffff, locklow = 0xfffffff0;

static const char *locked(HANDLE h) {
  OVERLAPPED at = {};
  at.Offset = locklow;
  at.OffsetHigh = lockhigh;
  if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) return nullptr;
  DWORD err = GetLastError();
  return err == ERROR_LOCK_VIOLATION || err == ERROR_IO_PENDING ? "in use by another palaver" : why(err);
}

// The lock's handle on the file that h holds still, which it is, being opened by its one
// name meanwhile; answers why it cannot be had, or null, with lock then the handle.
// Looked at again all the same, for where another's removal is no business of the
// handles' (wine's, beside a Linux program).
static const char *lockon(const BY_HANDLE_FILE_INFORMATION &info, HANDLE &lock) {
  lock = trxopen(GENERIC_READ, anyone);
  if (lock == INVALID_HANDLE_VALUE) return openfailed(GetLastError());
  BY_HANDLE_FILE_INFORMATION again;
  const char *reason = nullptr;
  if (!GetFileInformationByHandle(lock, &again)) reason = why(GetLastError());
  if (!reason && !same(again, info)) reason = "changed as it was opened";
  if (!reason) reason = locked(lock);
  if (reason) {
    CloseHandle(lock);
    lock = INVALID_HANDLE_VALUE;
  }
  return reason;
}

// A trans.txt that is not the one we hold (ours was moved or removed, and this one made in
// its place, by our own append or by someone else) is ours from now on, once it is locked:
// the lock moves to it, so that a second palaver stays off this one too. Answers why it
// cannot be had, or null.
static const char *adopt(const BY_HANDLE_FILE_INFORMATION &info) {
  HANDLE lock;
  if (const char *reason = lockon(info, lock)) return reason;
  if (trx.lock != INVALID_HANDLE_VALUE) CloseHandle(trx.lock);
  trx.lock = lock;
  trx.file = info;
  return nullptr;
}

// Whether the file was removed, and lingers only as long as someone holds it open.
static bool removed(HANDLE h) {
  FILE_STANDARD_INFO st;
  return GetFileInformationByHandleEx(h, FileStandardInfo, &st, sizeof st) && st.DeletePending;
}

// Opens trans.txt to append a text: answers why it will not do, or null; h is to be closed
// either way, if it is not INVALID. Ours, removed while we hold it, lingers as long as it
// is held: we let go of it first, so that a new one is made in its place, as where a
// removed name is gone at once.
static const char *trxappend(HANDLE &h, BY_HANDLE_FILE_INFORMATION &info) {
  if (trx.lock != INVALID_HANDLE_VALUE && removed(trx.lock)) {
    CloseHandle(trx.lock);
    trx.lock = INVALID_HANDLE_VALUE;
  }
  h = trxopen(GENERIC_READ | FILE_APPEND_DATA, stillnames);
  if (h == INVALID_HANDLE_VALUE) return openfailed(GetLastError());
  return unfit(h, info);
}

void of(const char *s) {
  if (trx.gone) return;
  HANDLE h;
  BY_HANDLE_FILE_INFORMATION info;
  const char *reason = trxappend(h, info);
  if (!reason && !same(info, trx.file)) reason = adopt(info);
  if (!reason) {
    if (DWORD err = textwrite(h, s, std::strlen(s))) reason = why(err);
  }
  if (reason) trxlost(reason);
  // What was written is the system's now; a failed close loses nothing.
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
}

// Takes the opened trans.txt for this conversation and empties it: answers why it cannot be
// had, or null. The lock comes before the emptying, or a second palaver would empty the
// first one's transcript before it found it taken.
static const char *claim(HANDLE h) {
  if (const char *reason = unfit(h, trx.file)) return reason;
  if (const char *reason = lockon(trx.file, trx.lock)) return reason;
  LARGE_INTEGER start = {};
  if (SetFilePointerEx(h, start, nullptr, FILE_BEGIN) && SetEndOfFile(h)) return nullptr;
  return why(GetLastError());
}

void trxstart() {
  freshtranscript();
  trx.on = true;
  HANDLE h = trxopen(GENERIC_READ | GENERIC_WRITE, stillnames);
  if (h == INVALID_HANDLE_VALUE) {
    trxlost(openfailed(GetLastError()));
    return;
  }
  const char *reason = claim(h);
  CloseHandle(h);  // nothing was written through it but the emptying, which is the system's now
  if (reason) {
    trxlost(reason);
    if (trx.lock != INVALID_HANDLE_VALUE) CloseHandle(trx.lock);
    trx.lock = INVALID_HANDLE_VALUE;
    return;
  }
  of("\n");
}
