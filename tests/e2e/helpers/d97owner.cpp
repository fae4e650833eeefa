// Puts up an owner window and a "TD97" window titled "D97" that it owns,
// makes another window of its own the foreground one, then writes
// "owner-foreground" to the file named by argv[1] once the owner is brought
// to the front. Ends after argv[2] seconds (default 30).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

static HWND owner = nullptr;
static bool ownerActivated = false;

// Activation may be handed back at once, so the owner remembers having had it.
static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (h == owner && m == WM_ACTIVATE && LOWORD(w) != WA_INACTIVE) ownerActivated = true;
  return DefWindowProcA(h, m, w, l);
}

static HWND Make(const char* cls, const char* title, HWND owner, int x) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = Proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = cls;
  wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
  RegisterClassA(&wc);
  HWND h = CreateWindowExA(0, cls, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, 10, 200, 100, owner, nullptr,
                           wc.hInstance, nullptr);
  return h;
}

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  int seconds = argc > 2 ? std::atoi(argv[2]) : 30;
  bool withOwner = argc <= 3 || std::strcmp(argv[3], "noowner") != 0;
  owner = Make("E2EOwner", "Owner", nullptr, 10);
  Make("TD97", "D97", withOwner ? owner : nullptr, 250);
  HWND other = Make("E2EOther", "Other", nullptr, 500);
  SetForegroundWindow(other);
  for (int i = 0; i < 10; ++i) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    Sleep(20);
  }
  ownerActivated = false;
  DWORD end = GetTickCount() + seconds * 1000;
  bool reported = false;
  std::FILE* ready = std::fopen((std::string(argv[1]) + ".ready").c_str(), "w");
  if (ready) std::fclose(ready);
  while (GetTickCount() < end) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    if (!reported && (ownerActivated || GetForegroundWindow() == owner)) {
      if (std::FILE* f = std::fopen(argv[1], "w")) {
        std::fputs("owner-foreground\n", f);
        std::fclose(f);
      }
      reported = true;
    }
    Sleep(20);
  }
  return 0;
}
