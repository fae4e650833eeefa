// The registry through the wide functions; strings are UTF-8 inside.
#include "platform/win32/WinApi.h"

#include <cstring>

#include "platform/win32/Utf.h"
#include "platform/win32/Win32Services.h"

namespace platform::win32 {

namespace {

// Every root other than CurrentUser maps to the local machine key.
HKEY RootKey(RegRoot r) { return r == RegRoot::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE; }

// A leading backslash names the path from the root, which it is anyway.
std::wstring KeyPath(const std::string& key) {
  std::wstring w = Widen(key);
  // Strips every leading backslash, so "\\Software\\X" opens "Software\\X"; an empty or
  // all-backslash key becomes the empty path.
  size_t skip = w.find_first_not_of(L'\\');
  return skip == std::wstring::npos ? std::wstring() : w.substr(skip);
}

bool IsText(RegType t) { return t == RegType::String || t == RegType::ExpandString || t == RegType::MultiString; }

class ScopedKey {
 public:
  ScopedKey(RegRoot root, const std::string& key, REGSAM access, bool create) {
    // Opens or creates with the given access; get() is the only success test, and the key is
    // closed in the destructor.
    LONG r = create ? ::RegCreateKeyExW(RootKey(root), KeyPath(key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                        access, nullptr, &k_, nullptr)
                    : ::RegOpenKeyExW(RootKey(root), KeyPath(key).c_str(), 0, access, &k_);
    // Reset on failure so a partly written output never reaches get() or RegCloseKey.
    if (r != ERROR_SUCCESS) k_ = nullptr;
  }
  ~ScopedKey() {
    if (k_) ::RegCloseKey(k_);
  }
  ScopedKey(const ScopedKey&) = delete;
  ScopedKey& operator=(const ScopedKey&) = delete;
  HKEY get() const { return k_; }

 private:
  HKEY k_ = nullptr;
};

class Win32Registry : public platform::Registry {
 public:
  bool RegKeyExists(RegRoot root, const std::string& key) override {
    // A key that exists but cannot be opened for reading also reports false.
    return ScopedKey(root, key, KEY_READ, false).get() != nullptr;
  }

  std::optional<RegValue> RegRead(RegRoot root, const std::string& key, const std::string& name) override {
    ScopedKey k(root, key, KEY_READ, false);
    if (!k.get()) return std::nullopt;
    const std::wstring wname = Widen(name);
    DWORD type = 0, size = 0;
    // First pass with no buffer only asks for the size.
    if (::RegQueryValueExW(k.get(), wname.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
      return std::nullopt;
    std::string data(size, '\0');
    if (::RegQueryValueExW(k.get(), wname.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
        ERROR_SUCCESS)
      return std::nullopt;
    // Shrinks to the size the second call reports; if the value grew between the calls, the second
    // call fails and nothing is returned.
    data.resize(size);
    RegValue v{static_cast<RegType>(type), data};
    if (IsText(v.type)) {
      // Text values are stored as UTF-16: an odd trailing byte is dropped, trailing zeros are
      // stripped and the rest is turned to UTF-8. A multi-string "a\0b\0\0" comes back as "a\0b",
      // the inner zero kept as separator.
      std::wstring w(data.size() / 2, L'\0');
      std::memcpy(w.data(), data.data(), w.size() * 2);
      while (!w.empty() && w.back() == L'\0') w.pop_back();
      v.data = Narrow(w);
    }
    return v;
  }

  bool RegCreateKey(RegRoot root, const std::string& key) override {
    return ScopedKey(root, key, KEY_WRITE, true).get() != nullptr;
  }

  bool RegWrite(RegRoot root, const std::string& key, const std::string& name, const RegValue& value) override {
    // Opens without creating, so a missing key makes the write fail; call RegCreateKey first.
    ScopedKey k(root, key, KEY_WRITE, false);
    if (!k.get()) return false;
    std::string bytes = value.data;
    if (IsText(value.type)) {
      std::wstring w = Widen(value.data);
      w.push_back(L'\0');
      // Adds the terminator, plus the second one a multi-string needs, undoing RegRead's
      // stripping: "a\0b" is stored as "a\0b\0\0".
      if (value.type == RegType::MultiString) w.push_back(L'\0');
      bytes.assign(reinterpret_cast<const char*>(w.data()), w.size() * sizeof(wchar_t));
    }
    // RegType is passed on as the raw registry type number, so its values must equal the system's
    // type codes.
    return ::RegSetValueExW(k.get(), Widen(name).c_str(), 0, static_cast<DWORD>(value.type),
                            reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size())) ==
           ERROR_SUCCESS;
  }

  bool RegDeleteValue(RegRoot root, const std::string& key, const std::string& name) override {
    ScopedKey k(root, key, KEY_WRITE, false);
    return k.get() && ::RegDeleteValueW(k.get(), Widen(name).c_str()) == ERROR_SUCCESS;
  }

  bool RegDeleteKey(RegRoot root, const std::string& key) override {
    // The system deletes only a key without subkeys; a key with subkeys makes this return false.
    return ::RegDeleteKeyW(RootKey(root), KeyPath(key).c_str()) == ERROR_SUCCESS;
  }
};

}  // namespace

std::unique_ptr<platform::Registry> MakeRegistry() { return std::make_unique<Win32Registry>(); }

}  // namespace platform::win32
