#pragma once
#include <stdexcept>
#include <string>

namespace common {

// Errors that carry the text the user sees in the standard error box.
struct Error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A text that is not a valid number.
struct ConvertError : Error {
  using Error::Error;
};

// A file that cannot be opened, read or written.
struct FileError : Error {
  using Error::Error;
};

}  // namespace common
