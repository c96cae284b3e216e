// trans.txt as Windows keeps text files: every LF written as CR LF; only a plain file on a
// disk, of one link, in this folder and not elsewhere, marked against a second palaver by a
// name the system holds while we do.
#include <cstring>
#include <cwchar>
#include <iterator>

#include "console/device.h"
#include "console/win32/host.h"

static const wchar_t trxname[] = L"trans.txt";  // in the current directory

// Opened as itself if it is a link or any other reparse point, so that it is seen and
// refused rather than followed. Every other opener may read and write it as well. A handle
// that does not share deletion holds the file's names still: while it is open none of them
// can be removed or changed, since that takes a handle with the right to delete, so a file
// of one link seen through it has no name but trans.txt here, and no link planted in our
// place and taken away again can send the words elsewhere. Only the handle we hold between
// texts shares deletion too, so that the person can still move the file aside or remove it
// while we talk.
static const DWORD stillnames = FILE_SHARE_READ | FILE_SHARE_WRITE, anyone = stillnames | FILE_SHARE_DELETE;
static const DWORD asitself = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;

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

// trans.txt as it stands, or made where there is none, in h; answers why not, or null. It
// is made only where the name is free: wine follows a symbolic link that leads nowhere, and
// opening one with leave to make the file would make a file elsewhere. A name that cannot be
// opened and yet is there when it is made, again and again, is such a link.
static const char *trxopen(devfile &f, DWORD access, HANDLE &h) {
  for (int tries = 0; tries < 3; ++tries) {
    h = CreateFileW(trxname, access, stillnames, nullptr, OPEN_EXISTING, asitself, nullptr);
    if (h != INVALID_HANDLE_VALUE) return nullptr;
    if (GetLastError() != ERROR_FILE_NOT_FOUND) return openfailed(f, GetLastError());
    h = CreateFileW(trxname, access, stillnames, nullptr, CREATE_NEW, asitself, nullptr);
    if (h != INVALID_HANDLE_VALUE) return nullptr;
    if (GetLastError() != ERROR_FILE_EXISTS) return openfailed(f, GetLastError());
  }
  return "a symbolic link";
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

static const DWORD longest = sizeof(devfile::place) / sizeof(wchar_t);  // a whole name's characters and its end

// Where h stands, as the system resolves it, links and all, in path (of n characters);
// answers 0 or why not.
static DWORD finalpath(HANDLE h, wchar_t *path, DWORD n) {
  DWORD got = GetFinalPathNameByHandleW(h, path, n, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (got == 0) return GetLastError();
  return got < n ? 0 : ERROR_FILENAME_EXCED_RANGE;
}

// The whole name of the folder's own trans.txt, where the conversation starts, in place;
// answers why it cannot be had, or null.
static const char *placeof(devfile &f) {
  const DWORD n = longest - static_cast<DWORD>(std::size(trxname));
  HANDLE dir = CreateFileW(L".", FILE_READ_ATTRIBUTES, anyone, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (dir == INVALID_HANDLE_VALUE) return why(GetLastError(), f.words);
  DWORD err = finalpath(dir, f.place, n);
  CloseHandle(dir);
  if (err) return why(err, f.words);
  size_t len = std::wcslen(f.place);
  if (len == 0 || f.place[len - 1] != L'\\') f.place[len++] = L'\\';  // a drive's root has its own
  std::wcscpy(f.place + len, trxname);
  return nullptr;
}

// Why the file h holds is not the folder's own trans.txt, or null. Wine shows a Unix
// symbolic link as the file it leads to, a plain file of one link: only where the file
// really stands tells it, as the system resolves it.
static const char *elsewhere(devfile &f, HANDLE h) {
  wchar_t path[longest];
  if (DWORD err = finalpath(h, path, longest)) return why(err, f.words);
  bool here = CompareStringOrdinal(path, -1, f.place, -1, TRUE) == CSTR_EQUAL;
  return here ? nullptr : "a symbolic link";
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
// of one link, in this folder, will, since a link planted in our place, symbolic or hard,
// would send the words into someone else's.
static const char *unfit(devfile &f, HANDLE h, fileid &id) {
  if (GetFileType(h) != FILE_TYPE_DISK) return kind(h);
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) return why(GetLastError(), f.words);
  id = idof(info);
  if (symlinked(h)) return "a symbolic link";
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) return "a device";
  if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) return "not a regular file";
  if (info.nNumberOfLinks != 1) return "has another name";  // whichever of its names Windows shows
  return elsewhere(f, h);
}

// v in sixteen hex digits at at; answers where they end.
static wchar_t *hex(wchar_t *at, unsigned long long v) {
  for (int shift = 60; shift >= 0; shift -= 4) *at++ = L"0123456789abcdef"[(v >> shift) & 15];
  return at;
}

// The mark: a name the system keeps for as long as a handle to it is open, one for each
// file (its volume and index), made by the palaver that takes the file, so that a second
// one finds it taken. Not a lock on the file: wine keeps every handle closed on a locked
// file open in its server until the last one closes (closing one would drop the lock), and
// a handle opened and closed for each text would pile up there. In m; answers why it
// cannot be had, or null.
static const char *mark(devfile &f, const fileid &id, HANDLE &m) {
  static const wchar_t prefix[] = L"Global\\palaver trans.txt ";
  wchar_t name[std::size(prefix) + 33];
  wchar_t *at = std::wcscpy(name, prefix) + std::size(prefix) - 1;
  at = hex(at, id.vol);
  *at++ = L' ';
  *hex(at, id.index) = L'\0';
  m = CreateMutexW(nullptr, FALSE, name);
  DWORD err = GetLastError();
  if (m && err != ERROR_ALREADY_EXISTS) return nullptr;
  if (m) CloseHandle(m);  // another palaver's: it is theirs to keep
  m = nullptr;
  return err == ERROR_ALREADY_EXISTS || err == ERROR_ACCESS_DENIED ? "in use by another palaver" : why(err, f.words);
}

// The file that h holds (id) is ours from now on: marked, and held by a handle of its own
// that shares deletion, which keeps its index from being given to another file while we
// talk. Answers why it cannot be had, or null.
static const char *takeon(devfile &claimed, HANDLE h, const fileid &id) {
  HANDLE m;
  if (const char *reason = mark(claimed, id, m)) return reason;
  HANDLE keep = ReOpenFile(h, GENERIC_READ, anyone, 0);
  if (keep == INVALID_HANDLE_VALUE) {
    DWORD err = GetLastError();
    CloseHandle(m);
    return why(err, claimed.words);
  }
  devtrxclose(claimed);
  claimed.h = keep;
  claimed.mark = m;
  claimed.vol = id.vol;
  claimed.index = id.index;
  return nullptr;
}

// Whether the file was removed, and lingers only as long as someone holds it open.
static bool removed(HANDLE h) {
  FILE_STANDARD_INFO st;
  return GetFileInformationByHandleEx(h, FileStandardInfo, &st, sizeof st) && st.DeletePending;
}

// A trans.txt that is not the one we hold (ours was moved or removed, and this one made in
// its place, by our own append or by someone else) is ours from now on, once it is marked:
// the mark moves to it, so that a second palaver stays off this one too. Ours, removed while
// we hold it, lingers as long as it is held: we let go of it first, so that a new one is
// made in its place, as where a removed name is gone at once.
const char *devtrxappend(devfile &claimed, const char *s, size_t n) {
  if (claimed.h && removed(claimed.h)) devtrxclose(claimed);
  HANDLE h;
  if (const char *reason = trxopen(claimed, GENERIC_READ | FILE_APPEND_DATA, h)) return reason;
  fileid id;
  const char *reason = unfit(claimed, h, id);
  if (!reason && (id.vol != claimed.vol || id.index != claimed.index)) reason = takeon(claimed, h, id);
  if (!reason) {
    if (DWORD err = textwrite(h, s, n)) reason = why(err, claimed.words);
  }
  CloseHandle(h);  // what was written is the system's now; a failed close loses nothing
  return reason;
}

// The mark comes before the emptying, or a second palaver would empty the first one's
// transcript before it found it taken.
const char *devtrxclaim(devfile &claimed) {
  if (const char *reason = placeof(claimed)) return reason;
  HANDLE h;
  if (const char *reason = trxopen(claimed, GENERIC_READ | GENERIC_WRITE, h)) return reason;
  fileid id;
  const char *reason = unfit(claimed, h, id);
  if (!reason) reason = takeon(claimed, h, id);
  LARGE_INTEGER start = {};
  if (!reason && !(SetFilePointerEx(h, start, nullptr, FILE_BEGIN) && SetEndOfFile(h))) reason = why(GetLastError(), claimed.words);
  CloseHandle(h);  // nothing was written through it but the emptying, which is the system's now
  if (reason) devtrxclose(claimed);
  return reason;
}

// The folder's place stays: it is the conversation's.
void devtrxclose(devfile &claimed) {
  if (claimed.h) CloseHandle(claimed.h);
  if (claimed.mark) CloseHandle(claimed.mark);
  claimed.h = claimed.mark = nullptr;
  claimed.vol = claimed.index = 0;
}
