// feed HOW PROGRAM [ARGUMENT...]: runs PROGRAM with its standard input from a pipe of
// Windows' own (CreatePipe), as a Windows program that starts another one gives it: what
// feed reads from its own standard input is written there and the writer closed after it
// (pipe), or the writer is closed at once (closed); or from a file of those bytes (file).
// Its output and error are feed's own. feed ends with the program's exit status, or 125 if
// it could not run it.
#include <windows.h>

#include <string>

// Reads standard input to its end.
static std::string slurpin() {
  std::string all;
  char buf[4096];
  DWORD got;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buf, sizeof buf, &got, nullptr) && got > 0) all.append(buf, got);
  return all;
}

static bool writeall(HANDLE h, const std::string &s) {
  for (size_t at = 0; at < s.size();) {
    DWORD put;
    if (!WriteFile(h, s.data() + at, static_cast<DWORD>(s.size() - at), &put, nullptr)) return false;
    at += put;
  }
  return true;
}

// A handle that the program started next takes with it.
static HANDLE inherited(HANDLE h) {
  HANDLE copy = nullptr;
  DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS);
  return copy;
}

// The command line of the program and its arguments, each quoted: none of ours holds a quote.
static std::wstring commandline(int from) {
  int argc;
  wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::wstring line;
  for (int i = from; i < argc; ++i) line += (i > from ? L" \"" : L"\"") + std::wstring(argv[i]) + L"\"";
  LocalFree(argv);
  return line;
}

int main(int argc, char **argv) {
  if (argc < 3) return 125;
  std::string how = argv[1], bytes = slurpin();
  SECURITY_ATTRIBUTES taken = {sizeof taken, nullptr, TRUE};
  HANDLE in = nullptr, writer = nullptr;
  if (how == "file") {
    HANDLE f = CreateFileW(L"input.txt", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, &taken, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    LARGE_INTEGER start = {};
    if (f == INVALID_HANDLE_VALUE || !writeall(f, bytes) || !SetFilePointerEx(f, start, nullptr, FILE_BEGIN)) return 125;
    in = f;
  } else {
    if (!CreatePipe(&in, &writer, &taken, 0)) return 125;
    SetHandleInformation(writer, HANDLE_FLAG_INHERIT, 0);  // the program must not hold its own pipe open
    if (how == "closed") {
      CloseHandle(writer);
      writer = nullptr;
    }
  }
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in;
  si.hStdOutput = inherited(GetStdHandle(STD_OUTPUT_HANDLE));
  si.hStdError = inherited(GetStdHandle(STD_ERROR_HANDLE));
  PROCESS_INFORMATION pi;
  std::wstring line = commandline(2);
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) return 125;
  CloseHandle(in);  // the program's own now: when the writer goes, its reads meet the pipe's end
  if (writer) {
    writeall(writer, bytes);  // a program that stops reading early leaves the rest unwritten
    CloseHandle(writer);
  }
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD status = 125;
  GetExitCodeProcess(pi.hProcess, &status);
  return static_cast<int>(status);
}
