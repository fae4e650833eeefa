// Stands in for the Display Properties' preview window: a 152x112 child of
// a top-level frame, as in the real dialog; its handle goes to argv[1].
// After argv[2] seconds it writes what child windows it holds (class and
// size, one a line) to argv[1] + ".children", then hides ("hide") or
// destroys ("destroy") the preview window as argv[3] says, and lives on for
// argv[4] more seconds (2 when not given). Meanwhile a second thread watches
// the windows of the screen saver programs (".scr") that existed at that
// moment and writes to argv[1] + ".gone" "N MS" and then "class:ms" for
// each: how many there were and how many milliseconds after the hide or
// destroy the last one (each one) went (-1 when it outlived the watch).
// Windows go before the process does, so this times the preview's own end,
// not Wine's clean-up of the process.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

static bool IsSaverProcess(DWORD pid) {
  HANDLE p = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!p) return false;
  char path[MAX_PATH] = {};
  DWORD n = sizeof path;
  bool saver = QueryFullProcessImageNameA(p, 0, path, &n) && n > 4 && _stricmp(path + n - 4, ".scr") == 0;
  CloseHandle(p);
  return saver;
}

static std::vector<HWND> saverWindows;

// Every window of a saver, top-level or anywhere below one.
static BOOL CALLBACK CollectOne(HWND h, LPARAM) {
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  if (pid != GetCurrentProcessId() && IsSaverProcess(pid)) saverWindows.push_back(h);
  return TRUE;
}
static BOOL CALLBACK Collect(HWND h, LPARAM) {
  CollectOne(h, 0);
  EnumChildWindows(h, CollectOne, 0);
  return TRUE;
}

static std::vector<long> wentAt;
static DWORD start;
static volatile LONG watchUntil = 10000;

// Notes when each saver window goes, until all have or the watch ends.
static DWORD WINAPI Watch(LPVOID) {
  for (;;) {
    bool all = true;
    for (size_t i = 0; i < saverWindows.size(); ++i) {
      if (wentAt[i] < 0 && !IsWindow(saverWindows[i])) wentAt[i] = static_cast<long>(GetTickCount() - start);
      all = all && wentAt[i] >= 0;
    }
    if (all || GetTickCount() - start >= static_cast<DWORD>(watchUntil)) return 0;
    Sleep(2);
  }
}

static void Pump(DWORD ms) {
  DWORD end = GetTickCount() + ms;
  while (GetTickCount() < end) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, ms < 20 ? ms : 20, QS_ALLINPUT);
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
  // Only the frame is a top-level window: hiding or destroying the preview
  // window then waits for no window manager, as under Windows.
  HWND frame = CreateWindowExA(WS_EX_TOOLWINDOW, "PreviewHost", "", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 90, 90,
                               172, 132, nullptr, nullptr, wc.hInstance, nullptr);
  HWND w = CreateWindowExA(0, "PreviewHost", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 10, 10,
                           152, 112, frame, nullptr, wc.hInstance, nullptr);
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
  EnumWindows(Collect, 0);
  wentAt.assign(saverWindows.size(), -1);
  std::vector<std::string> classes;
  for (HWND h : saverWindows) {
    char cls[128] = {};
    GetClassNameA(h, cls, sizeof cls);
    classes.push_back(cls);
  }
  // A second thread watches, so that nothing this one does (answering the
  // saver's messages among them) delays the timing.
  const DWORD live = static_cast<DWORD>(argc > 4 ? std::atoi(argv[4]) : 2) * 1000;
  watchUntil = static_cast<LONG>(live);
  start = GetTickCount();
  HANDLE watcher = CreateThread(nullptr, 0, Watch, nullptr, 0, nullptr);
  if (std::strcmp(argv[3], "destroy") == 0)
    DestroyWindow(w);
  else
    ShowWindow(w, SW_HIDE);
  while (WaitForSingleObject(watcher, 0) == WAIT_TIMEOUT) Pump(5);
  CloseHandle(watcher);
  long last = 0;
  bool all = true;
  for (long t : wentAt) {
    all = all && t >= 0;
    if (t > last) last = t;
  }
  // "N MS" then each window as class:ms (-1: outlived the watch).
  f = std::fopen((std::string(argv[1]) + ".gone").c_str(), "w");
  if (f) {
    std::fprintf(f, "%u %ld", static_cast<unsigned>(saverWindows.size()), all ? last : -1L);
    for (size_t i = 0; i < saverWindows.size(); ++i) std::fprintf(f, " %s:%ld", classes[i].c_str(), wentAt[i]);
    std::fprintf(f, "\n");
    std::fclose(f);
  }
  const DWORD spent = GetTickCount() - start;
  if (spent < live) Pump(live - spent);
  return 0;
}
