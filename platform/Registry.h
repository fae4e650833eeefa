#pragma once
// The registry under the current user's and the local machine's roots. Key
// paths are relative to the root; a leading "\" is allowed and ignored.
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

enum class RegRoot { CurrentUser, LocalMachine };
enum class RegType : std::uint32_t { None = 0, String = 1, ExpandString = 2, Binary = 3, Dword = 4, MultiString = 7 };

// Strings travel as UTF-8 without their terminating zero (a multi-string
// keeps the zeros between its items); other types as raw bytes.
struct RegValue {
  RegType type = RegType::None;
  std::string data;
};

class Registry {
 public:
  virtual ~Registry() = default;
  virtual bool RegKeyExists(RegRoot root, const std::string& key) = 0;
  // nullopt when the key cannot be opened or the value is missing.
  virtual std::optional<RegValue> RegRead(RegRoot root, const std::string& key, const std::string& name) = 0;
  // Opens the key, creating it and its missing parents; true when it exists afterwards.
  virtual bool RegCreateKey(RegRoot root, const std::string& key) = 0;
  // Writes into an existing key only (the key is not created).
  virtual bool RegWrite(RegRoot root, const std::string& key, const std::string& name, const RegValue& value) = 0;
  virtual bool RegDeleteValue(RegRoot root, const std::string& key, const std::string& name) = 0;
  // Deletes a key that has no subkeys.
  virtual bool RegDeleteKey(RegRoot root, const std::string& key) = 0;
};

inline RegValue RegString(const std::string& text) { return RegValue{RegType::String, text}; }

}  // namespace platform
