// Performs a file copy, profile writes, a registry write and a shell link into
// a folder named beyond the ANSI code page, through the programs' own
// platform services, and reads each back. Results go, as "key value" lines in
// UTF-8, to C:\unicodeops.txt for the end-to-end test.
//   unicodeops make <base folder>    does the work and reads it back
//   unicodeops check <base folder>   reads it back again in a new process
#include "platform/win32/WinApi.h"

#include <objbase.h>
#include <objidl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "common/SideFiles.h"
#include "platform/win32/Utf.h"
#include "platform/win32/Win32Services.h"

namespace {

using platform::win32::Narrow;
using platform::win32::NarrowZ;
using platform::win32::Widen;

const std::string kResultFile = "C:\\unicodeops.txt";
const std::string kName = "Ünïcødé 名前";
const std::string kRegKey = "Software\\GlintrexE2E\\" + kName;

std::string results;
void Put(const std::string& key, const std::string& value) { results += key + " " + value + "\n"; }

// Reads a link back through the system's link object.
void ReadLink(const std::string& path) {
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IShellLinkW* sl = nullptr;
  IPersistFile* pf = nullptr;
  if (SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&sl))) &&
      SUCCEEDED(sl->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&pf))) &&
      SUCCEEDED(pf->Load(Widen(path).c_str(), STGM_READ))) {
    wchar_t buf[MAX_PATH] = {};
    // Wine answers GetPath from the link's ANSI path ("??" beyond the code
    // page); the item list, which the shell follows, holds the full name.
    if (SUCCEEDED(sl->GetPath(buf, MAX_PATH, nullptr, SLGP_RAWPATH))) Put("link-path", NarrowZ(buf));
    PIDLIST_ABSOLUTE pidl = nullptr;
    buf[0] = 0;
    if (SUCCEEDED(sl->GetIDList(&pidl)) && pidl && ::SHGetPathFromIDListW(pidl, buf)) Put("link-target", NarrowZ(buf));
    if (pidl) ::CoTaskMemFree(pidl);
    buf[0] = 0;
    if (SUCCEEDED(sl->GetWorkingDirectory(buf, MAX_PATH))) Put("link-workdir", NarrowZ(buf));
    buf[0] = 0;
    if (SUCCEEDED(sl->GetDescription(buf, MAX_PATH))) Put("link-description", NarrowZ(buf));
  } else {
    Put("link-read", "failed");
  }
  if (pf) pf->Release();
  if (sl) sl->Release();
  ::CoUninitialize();
}

void Check(platform::Services& p, const std::string& folder) {
  auto& files = p.Files();
  const std::string copy = folder + "\\Dätä 名前.txt";
  Put("copy-exists", files.FileExists(copy) ? "1" : "0");
  Put("copy-bytes", files.FileExists(copy) ? files.ReadFileBytes(copy) : "");
  for (const auto& name : files.ListFiles(folder)) Put("listed", name);
  Put("short-path-empty", files.ShortPath(copy).empty() ? "1" : "0");
  const auto ini = common::SaverIniFromValues(
      p.Profile().ReadProfileString("E2eUnicode.ini", common::kSaverIniSection, common::kSaverIniPathKey, ""), "");
  Put("saver-ini-path", ini.Path);
  Put("log-directory1", p.Profile().ReadProfileString(folder + "\\UNINSTALL.INI", "DIRECTORIES", "DIRECTORY1", "NONE",
                                                      1024));
  auto reg = p.Registry().RegRead(platform::RegRoot::CurrentUser, kRegKey, "Path");
  Put("registry-path", reg ? reg->data : "(missing)");
  ReadLink(folder + "\\Ocean 名前.lnk");
}

void Make(platform::Services& p, const std::string& folder) {
  auto& files = p.Files();
  Put("create-folder", files.CreateFolder(folder + "\\Sub\\..") ? "1" : "0");
  files.WriteFileBytes("C:\\unicodeops-source.txt", "copied through the file service");
  Put("copy", files.CopyFile("C:\\unicodeops-source.txt", folder + "\\Dätä 名前.txt", true) ? "1" : "0");
  Put("copy-no-overwrite", files.CopyFile("C:\\unicodeops-source.txt", folder + "\\Dätä 名前.txt", false) ? "1" : "0");
  Put("profile-write", p.Profile().WriteProfileString("E2eUnicode.ini", common::kSaverIniSection,
                                                      common::kSaverIniPathKey, folder + "\\")
                           ? "1"
                           : "0");
  Put("log-write", p.Profile().WriteProfileString(folder + "\\UNINSTALL.INI", "DIRECTORIES", "DIRECTORY1", folder)
                       ? "1"
                       : "0");
  auto& reg = p.Registry();
  Put("registry-create", reg.RegCreateKey(platform::RegRoot::CurrentUser, "\\" + kRegKey) ? "1" : "0");
  Put("registry-write",
      reg.RegWrite(platform::RegRoot::CurrentUser, kRegKey, "Path", platform::RegString(folder)) ? "1" : "0");
  platform::ShellLink link;
  link.linkPath = folder + "\\Ocean 名前.lnk";
  link.target = folder + "\\Dätä 名前.txt";
  link.workingFolder = folder;
  link.description = "Ocean 名前 screen saver";
  link.iconPath = link.target;
  try {
    p.Shell().WriteShellLink(link);
    Put("link-write", "1");
  } catch (const std::exception& e) {
    Put("link-write", e.what());
  }
  // Text of the ANSI code page reads as UTF-8.
  files.WriteFileBytes("C:\\unicodeops-ansi.txt", "Caf\xE9");
  Put("acp", std::to_string(::GetACP()));
  Put("ansi-text", files.ReadText("C:\\unicodeops-ansi.txt"));
  // A program started and waited for.
  platform::Handle proc = p.Shell().StartProcess("cmd.exe /c exit 7", platform::ShowCommand::Hide);
  if (proc) {
    Put("process-wait", p.Shell().WaitForProcess(proc, 30000) == platform::WaitResult::Signaled ? "1" : "0");
    auto code = p.Shell().ProcessExitCode(proc);
    Put("process-exit", code ? std::to_string(*code) : "none");
    p.Shell().CloseProcess(proc);
  } else {
    Put("process-start", "failed");
  }
  Put("programs-folder", p.Shell().SpecialFolderPath(platform::SpecialFolder::Programs));
  Put("desktop-folder", p.Shell().SpecialFolderPath(platform::SpecialFolder::Desktop));
  // What the system does with a profile file it creates itself.
  const std::wstring raw = L"C:\\unicodeops-raw.ini";
  ::DeleteFileW(raw.c_str());
  ::WritePrivateProfileStringW(L"Data", L"Path", Widen(folder).c_str(), raw.c_str());
  wchar_t buf[512] = {};
  ::GetPrivateProfileStringW(L"Data", L"Path", L"", buf, 512, raw.c_str());
  Put("raw-profile-survives", NarrowZ(buf) == folder ? "1" : "0");
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  if (argc < 3) return 2;
  const std::string mode = Narrow(argv[1]);
  std::string base = Narrow(argv[2]);
  if (!base.empty() && base.back() != '\\') base += '\\';
  const std::string folder = base + kName;
  platform::win32::Win32Services services;
  platform::Install(&services);
  if (mode == "make") Make(services, folder);
  Check(services, folder);
  std::string previous;
  if (mode == "check" && services.Files().FileExists(kResultFile)) previous = services.Files().ReadFileBytes(kResultFile);
  services.Files().WriteFileBytes(kResultFile, previous + "[" + mode + "]\n" + results);
  return 0;
}
