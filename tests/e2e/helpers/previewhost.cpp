// Stands in for the Display Properties' preview window: a 152x112 window
// whose handle goes to argv[1]. After argv[2] seconds it writes what child
// windows it holds (class and size, one a line) to argv[1] + ".children",
// then hides ("hide") or destroys ("destroy") the window as argv[3] says,
// and lives on for argv[4] more seconds (2 when not given).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

static BOOL CALLBACK Child(HWND h, LPARAM out) {
  char cls[128] = {};
  GetClassNameA(h, cls, sizeof cls);
  RECT r;
  GetWindowRect(h, &r);
  std::fprintf(reinterpret_cast<FILE*>(out), "%s %ld %ld %d\n", cls, r.right - r.left, r.bottom - r.top,
               GetParent(h) != nullptr ? 1 : 0);
  return TRUE;
}

static void Pump(DWORD ms) {
  DWORD end = GetTickCount() + ms;
  while (GetTickCount() < end) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  WNDCLASSA wc{};
  wc.lpfnWndProc = Proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "PreviewHost";
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  RegisterClassA(&wc);
  HWND w = CreateWindowExA(WS_EX_TOOLWINDOW, "PreviewHost", "", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 100, 100,
                           152, 112, nullptr, nullptr, wc.hInstance, nullptr);
  FILE* f = std::fopen(argv[1], "w");
  if (!f) return 3;
  std::fprintf(f, "%lu\n", static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(w)));
  std::fclose(f);
  Pump(static_cast<DWORD>(std::atoi(argv[2])) * 1000);
  f = std::fopen((std::string(argv[1]) + ".children").c_str(), "w");
  if (f) {
    EnumChildWindows(w, Child, reinterpret_cast<LPARAM>(f));
    std::fclose(f);
  }
  if (std::strcmp(argv[3], "destroy") == 0)
    DestroyWindow(w);
  else
    ShowWindow(w, SW_HIDE);
  Pump(static_cast<DWORD>(argc > 4 ? std::atoi(argv[4]) : 2) * 1000);
  return 0;
}
