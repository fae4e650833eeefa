/*
 * Small Actions and MovieWriter shortcuts for clip-making scripts: an ExportAssets tag from id and
 * name pairs, a method call on a named variable, a trace of a variable, and storing the stack top
 * into a variable.
 */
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
  // The count and target name go in one push; the caller must make count match the number of
  // pushed args.
  return a.Push({count, target}).Op(avm1::Op::GetVariable).Push({method}).Op(avm1::Op::CallMethod);
}

Actions& TraceVar(Actions& a, const std::string& expr) { return a.Push({expr}).Op(avm1::Op::GetVariable).Op(avm1::Op::Trace); }

Actions& SetVar(Actions& a, const std::string& name) {
  // Swap the value under the name: push name, swap, set.
  return a.Push({name}).Op(avm1::Op::StackSwap).Op(avm1::Op::SetVariable);
}

}  // namespace swf::test
