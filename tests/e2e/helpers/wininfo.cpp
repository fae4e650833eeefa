// Prints the visible top-level windows of a class (or all with no argument)
// as "class|title|left,top,right,bottom|topmost", one a line.
#include <windows.h>

#include <cstdio>
#include <cstring>

static const char* wanted = nullptr;

static BOOL CALLBACK Each(HWND h, LPARAM) {
  if (!IsWindowVisible(h)) return TRUE;
  char cls[256] = {}, title[256] = {};
  GetClassNameA(h, cls, sizeof cls);
  GetWindowTextA(h, title, sizeof title);
  if (wanted && _stricmp(wanted, cls) != 0) return TRUE;
  RECT r;
  GetWindowRect(h, &r);
  bool top = (GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  std::printf("%s|%s|%ld,%ld,%ld,%ld|%d\n", cls, title, r.left, r.top, r.right, r.bottom, top ? 1 : 0);
  return TRUE;
}

int main(int argc, char** argv) {
  if (argc > 1) wanted = argv[1];
  EnumWindows(Each, 0);
  std::fflush(stdout);
  return 0;
}
