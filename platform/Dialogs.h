#pragma once
// The system's own dialogs.
#include <optional>
#include <string>

#include "platform/Types.h"

namespace platform {

struct FolderPickOptions {
  bool allowTyped = false;     // a folder name may be typed that does not exist yet
  bool createTyped = false;    // such a folder is created on confirmation
  bool confirmCreate = false;  // after asking the user
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // The folder picker, opened at startFolder; nullopt when cancelled.
  virtual std::optional<std::string> PickFolder(WindowHandle owner, const std::string& title,
                                                const std::string& startFolder, const FolderPickOptions& options) = 0;
};

}  // namespace platform
