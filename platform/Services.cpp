#include "platform/Services.h"

#include <cstdlib>
#include <exception>

#include "common/FileSource.h"
#include "platform/Files.h"

namespace platform {
namespace {
Services* current = nullptr;
}

Services& Get() {
  if (!current) std::abort();  // a program or test forgot to install one
  return *current;
}

void Install(Services* services) { current = services; }

namespace {
// A download that was over before it was handed out.
class DoneDownload : public Download {
 public:
  explicit DoneDownload(std::string bytes) : bytes_(std::move(bytes)) {}
  explicit DoneDownload(std::exception_ptr failure) : failure_(std::move(failure)) {}
  bool Finished() override { return true; }
  std::string Take() override {
    if (failure_) std::rethrow_exception(failure_);
    return std::move(bytes_);
  }

 private:
  std::string bytes_;
  std::exception_ptr failure_;
};
}  // namespace

std::unique_ptr<Download> Files::StartDownload(const std::string& url) {
  try {
    return std::make_unique<DoneDownload>(DownloadUrl(url));
  } catch (...) {
    return std::make_unique<DoneDownload>(std::current_exception());
  }
}

}  // namespace platform
