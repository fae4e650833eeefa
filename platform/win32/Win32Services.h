/*
 * Bundles one Windows implementation of each service behind the Services interface. The
 * constructor calls each Make factory once and stores the result. Each accessor hands out a
 * reference to that stored object, so references stay valid as long as the Win32Services object
 * does. The factories are declared here and each is defined in its own service file.
 */
#pragma once
// The platform services on the real Windows API.
#include <memory>

#include "platform/Services.h"

namespace platform::win32 {

class Win32Services : public Services {
 public:
  Win32Services();
  // Defined in the source file, where every service type is complete.
  ~Win32Services() override;
  // Each accessor dereferences its pointer unchecked, so every factory must return a non-null
  // object.
  platform::Files& Files() override { return *files_; }
  platform::Profile& Profile() override { return *profile_; }
  platform::Registry& Registry() override { return *registry_; }
  platform::Shell& Shell() override { return *shell_; }
  platform::Desktop& Desktop() override { return *desktop_; }
  platform::Display& Display() override { return *display_; }
  platform::Sync& Sync() override { return *sync_; }
  platform::SystemInfo& SystemInfo() override { return *systemInfo_; }
  platform::Libraries& Libraries() override { return *libraries_; }
  platform::Mixer& Mixer() override { return *mixer_; }
  platform::Dialogs& Dialogs() override { return *dialogs_; }

 private:
  // Declaration order is construction order, and destruction runs in reverse.
  std::unique_ptr<platform::Files> files_;
  std::unique_ptr<platform::Profile> profile_;
  std::unique_ptr<platform::Registry> registry_;
  std::unique_ptr<platform::Shell> shell_;
  std::unique_ptr<platform::Desktop> desktop_;
  std::unique_ptr<platform::Display> display_;
  std::unique_ptr<platform::Sync> sync_;
  std::unique_ptr<platform::SystemInfo> systemInfo_;
  std::unique_ptr<platform::Libraries> libraries_;
  std::unique_ptr<platform::Mixer> mixer_;
  std::unique_ptr<platform::Dialogs> dialogs_;
};

// One per service, each in its own file.
std::unique_ptr<platform::Files> MakeFiles();
std::unique_ptr<platform::Profile> MakeProfile();
std::unique_ptr<platform::Registry> MakeRegistry();
std::unique_ptr<platform::Shell> MakeShell();
std::unique_ptr<platform::Desktop> MakeDesktop();
std::unique_ptr<platform::Display> MakeDisplay();
std::unique_ptr<platform::Sync> MakeSync();
std::unique_ptr<platform::SystemInfo> MakeSystemInfo();
std::unique_ptr<platform::Libraries> MakeLibraries();
std::unique_ptr<platform::Mixer> MakeMixer();
std::unique_ptr<platform::Dialogs> MakeDialogs();

}  // namespace platform::win32
