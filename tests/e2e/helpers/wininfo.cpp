// Prints the visible top-level windows of a class (or all with no argument)
// as "class|title|left,top,right,bottom|topmost", one a line. With --client
// first, each line ends in "|width,height" of the client area: Wine draws
// the frame itself when no window manager runs, so the window rectangle
// alone does not tell the size the program asked for.
#include <windows.h>

#include <cstdio>
#include <cstring>

static const char* wanted = nullptr;
static bool client = false;

static BOOL CALLBACK Each(HWND h, LPARAM) {
  if (!IsWindowVisible(h)) return TRUE;
  char cls[256] = {}, title[256] = {};
  GetClassNameA(h, cls, sizeof cls);
  GetWindowTextA(h, title, sizeof title);
  if (wanted && _stricmp(wanted, cls) != 0) return TRUE;
  RECT r;
  GetWindowRect(h, &r);
  bool top = (GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  std::printf("%s|%s|%ld,%ld,%ld,%ld|%d", cls, title, r.left, r.top, r.right, r.bottom, top ? 1 : 0);
  RECT c{};
  if (client && GetClientRect(h, &c)) std::printf("|%ld,%ld", c.right - c.left, c.bottom - c.top);
  std::printf("\n");
  return TRUE;
}

int main(int argc, char** argv) {
  int first = 1;
  if (argc > 1 && std::strcmp(argv[1], "--client") == 0) {
    client = true;
    first = 2;
  }
  if (argc > first) wanted = argv[first];
  EnumWindows(Each, 0);
  std::fflush(stdout);
  return 0;
}
