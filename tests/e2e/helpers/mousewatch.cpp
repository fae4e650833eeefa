// Logs the mouse as the system sees it, to the file named by argv[1], until
// argv[2] seconds have passed: "down X,Y" / "up X,Y" for left-button
// presses and releases (synthetic ones included), and "pos X,Y" whenever the
// pointer position changes.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

static std::FILE* out = nullptr;

static LRESULT CALLBACK Hook(int code, WPARAM w, LPARAM l) {
  if (code == HC_ACTION && out) {
    auto* m = reinterpret_cast<MSLLHOOKSTRUCT*>(l);
    if (w == WM_LBUTTONDOWN) std::fprintf(out, "down %ld,%ld\n", m->pt.x, m->pt.y);
    if (w == WM_LBUTTONUP) std::fprintf(out, "up %ld,%ld\n", m->pt.x, m->pt.y);
    std::fflush(out);
  }
  return CallNextHookEx(nullptr, code, w, l);
}

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  out = std::fopen(argv[1], "w");
  if (!out) return 1;
  HHOOK hook = SetWindowsHookExA(WH_MOUSE_LL, Hook, GetModuleHandleA(nullptr), 0);
  std::fprintf(out, "ready %d\n", hook ? 1 : 0);
  std::fflush(out);
  DWORD end = GetTickCount() + static_cast<DWORD>(std::atoi(argv[2])) * 1000;
  POINT last{-1, -1};
  while (GetTickCount() < end) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    POINT p;
    if (GetCursorPos(&p) && (p.x != last.x || p.y != last.y)) {
      std::fprintf(out, "pos %ld,%ld\n", p.x, p.y);
      std::fflush(out);
      last = p;
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  if (hook) UnhookWindowsHookEx(hook);
  std::fclose(out);
  return 0;
}
