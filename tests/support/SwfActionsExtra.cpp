/*
 * Adds the structured AVM1 records that carry nested code (function definitions, try and with
 * blocks) to an Actions writer, plus shortcuts for common call, path and constructor sequences and
 * a runner that plays a movie and collects its trace output. Each structured builder strips the
 * nested Actions of its final byte with Body, writes the record's header fields into a BitWriter,
 * then has Append emit the record and copy the nested bytes right after it. The header's size
 * fields therefore count the code that follows the record, not bytes inside its payload.
 */
#include "tests/support/SwfActionsExtra.h"

#include <sstream>

namespace swf::test {
namespace {

// Nested code without its end marker.
std::vector<std::uint8_t> Body(const Actions& a) {
  // An empty writer stays empty; otherwise the last byte is dropped because the enclosing record's
  // size field already bounds the nested code.
  std::vector<std::uint8_t> b = a.Bytes();
  if (!b.empty()) b.pop_back();
  return b;
}

// The nested bytes go in one at a time through Op after the record, so they follow its payload in
// the stream rather than being part of it.
void Append(Actions& a, avm1::Op code, BitWriter& w, const std::vector<std::uint8_t>& nested) {
  std::vector<std::uint8_t> payload = w.Take();
  a.Record(code, payload);
  for (std::uint8_t byte : nested) a.Op(byte);
}

}  // namespace

// Layout: name, parameter count, each parameter name, then the body's size, followed by the body
// itself.
Actions& DefineFunction(Actions& a, const std::string& name, const std::vector<std::string>& params,
                        const Actions& body) {
  std::vector<std::uint8_t> code = Body(body);
  BitWriter w;
  w.String(name);
  w.U16(static_cast<std::uint16_t>(params.size()));
  for (const std::string& p : params) w.String(p);
  w.U16(static_cast<std::uint16_t>(code.size()));
  Append(a, avm1::Op::DefineFunction, w, code);
  return a;
}

// Each parameter is written as its register byte followed by its name, after the register count
// and the 16-bit flags.
Actions& DefineFunction2(Actions& a, const std::string& name, std::uint8_t registers, std::uint16_t flags,
                         const std::vector<std::pair<std::uint8_t, std::string>>& params, const Actions& body) {
  std::vector<std::uint8_t> code = Body(body);
  BitWriter w;
  w.String(name);
  w.U16(static_cast<std::uint16_t>(params.size()));
  w.U8(registers);
  w.U16(flags);
  for (const auto& [reg, p] : params) {
    w.U8(reg);
    w.String(p);
  }
  w.U16(static_cast<std::uint16_t>(code.size()));
  Append(a, avm1::Op::DefineFunction2, w, code);
  return a;
}

// Flag bit 1 marks a catch block and bit 2 a finally block, chosen by which pointers are non-null.
// Three sizes and the catch name follow, then the try, catch and finally code back to back, with
// each absent block given size 0.
Actions& Try(Actions& a, const Actions& body, const std::string& catchName, const Actions* handler,
             const Actions* finally) {
  std::vector<std::uint8_t> t = Body(body);
  std::vector<std::uint8_t> c = handler ? Body(*handler) : std::vector<std::uint8_t>{};
  std::vector<std::uint8_t> f = finally ? Body(*finally) : std::vector<std::uint8_t>{};
  BitWriter w;
  w.U8(static_cast<std::uint8_t>((handler ? 1 : 0) | (finally ? 2 : 0)));
  w.U16(static_cast<std::uint16_t>(t.size()));
  w.U16(static_cast<std::uint16_t>(c.size()));
  w.U16(static_cast<std::uint16_t>(f.size()));
  w.String(catchName);
  std::vector<std::uint8_t> all = t;
  all.insert(all.end(), c.begin(), c.end());
  all.insert(all.end(), f.begin(), f.end());
  Append(a, avm1::Op::Try, w, all);
  return a;
}

Actions& With(Actions& a, const Actions& body) {
  std::vector<std::uint8_t> code = Body(body);
  BitWriter w;
  w.U16(static_cast<std::uint16_t>(code.size()));
  Append(a, avm1::Op::With, w, code);
  return a;
}

// For "a.b.c" this pushes "a" and GetVariable, then "b" and GetMember, then "c" and GetMember,
// leaving the final value on the stack. An empty path pushes nothing.
Actions& GetPath(Actions& a, const std::string& path) {
  std::stringstream ss(path);
  std::string part;
  bool first = true;
  while (std::getline(ss, part, '.')) {
    a.Push({part}).Op(first ? op::GetVariable : op::GetMember);
    first = false;
  }
  return a;
}

// For args {1, 2} this pushes 2, then 1, then the count 2, so the first argument ends up just
// under the count.
void PushCallArgs(Actions& a, const std::vector<Actions::PushValue>& args) {
  for (auto it = args.rbegin(); it != args.rend(); ++it) a.Push({*it});
  a.Push({static_cast<int>(args.size())});
}

// The arguments and count go first, then the object from the path, then the method name, which is
// the order CallMethod pops them in reverse.
Actions& CallPath(Actions& a, const std::string& path, const std::string& method,
               const std::vector<Actions::PushValue>& args) {
  PushCallArgs(a, args);
  GetPath(a, path);
  return a.Push({method}).Op(op::CallMethod);
}

Actions& TracePath(Actions& a, const std::string& path, const std::string& method,
                const std::vector<Actions::PushValue>& args) {
  return CallPath(a, path, method, args).Trace();
}

// The variable name is pushed first so it sits under the new object when SetVariable pops the
// value and then the name.
Actions& NewVar(Actions& a, const std::string& var, const std::string& cls, const std::vector<Actions::PushValue>& args) {
  a.Push({var});
  PushCallArgs(a, args);
  return a.Push({cls}).Op(op::NewObject).Op(op::SetVariable);
}

// When out is null, a local player is used and discarded. With a zero or negative tick count the
// movie is only loaded.
std::vector<std::string> PlayMovie(const std::vector<std::uint8_t>& movie, int ticks, Player* out) {
  Player local;
  Player& p = out ? *out : local;
  std::vector<std::string> lines;
  p.onTrace = [&](const std::string& t) { lines.push_back(t); };
  p.Load(movie);
  for (int i = 0; i < ticks; ++i) p.Advance();
  // The trace callback captures the local lines vector by reference; it is cleared so a
  // caller-owned player never calls into it after this returns.
  p.onTrace = nullptr;
  return lines;
}

}  // namespace swf::test

