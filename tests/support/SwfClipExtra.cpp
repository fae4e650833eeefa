#include "tests/support/SwfClipExtra.h"

namespace swf::test {

MovieWriter& ExportAssets(MovieWriter& m, std::initializer_list<std::pair<std::uint16_t, std::string>> names) {
  BitWriter w;
  w.U16(static_cast<std::uint16_t>(names.size()));
  for (const auto& [id, name] : names) {
    w.U16(id);
    w.String(name);
  }
  m.Tag(56, w.Data());
  return m;
}

Actions& CallOn(Actions& a, const std::string& target, const std::string& method,
                std::initializer_list<Actions::PushValue> reversedArgs, int count) {
  if (reversedArgs.size()) a.Push(reversedArgs);
  return a.Push({count, target}).Op(0x1C).Push({method}).Op(0x52);
}

Actions& TraceVar(Actions& a, const std::string& expr) { return a.Push({expr}).Op(0x1C).Op(0x26); }

Actions& SetVar(Actions& a, const std::string& name) {
  // Swap the value under the name: push name, swap, set.
  return a.Push({name}).Op(0x4D).Op(0x1D);
}

}  // namespace swf::test
