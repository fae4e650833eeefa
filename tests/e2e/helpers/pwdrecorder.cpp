// Stands in for the system's network provider library in one test process:
// its password-change export writes the arguments it was called with, one a
// line (key, owner window as a decimal number, the two reserved values), to
// the file the environment variable PWDRECORDER_LOG names.
#include <windows.h>

#include <cstdio>

extern "C" __declspec(dllexport) DWORD WINAPI PwdChangePasswordA(LPCSTR key, HWND owner, DWORD reserved1,
                                                                 LPVOID reserved2) {
  char path[MAX_PATH] = {};
  if (GetEnvironmentVariableA("PWDRECORDER_LOG", path, sizeof path) == 0) return ERROR_SUCCESS;
  if (FILE* f = std::fopen(path, "w")) {
    std::fprintf(f, "%s\n%lu\n%lu\n%p\n", key ? key : "(null)",
                 static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(owner)), static_cast<unsigned long>(reserved1),
                 reserved2);
    std::fclose(f);
  }
  return ERROR_SUCCESS;
}
