// Shows a plain top-level window of the class and title given (a stand-in
// for the taskbar, for instance) for argv[3] seconds.
#include <windows.h>

#include <cstdlib>

static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  WNDCLASSA wc{};
  wc.lpfnWndProc = Proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = argv[1];
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  RegisterClassA(&wc);
  CreateWindowExA(WS_EX_TOOLWINDOW, argv[1], argv[2], WS_POPUP | WS_VISIBLE, 0, 740, 300, 28, nullptr, nullptr,
                  wc.hInstance, nullptr);
  DWORD end = GetTickCount() + static_cast<DWORD>(std::atoi(argv[3])) * 1000;
  while (GetTickCount() < end) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  return 0;
}
