// Functions, objects, arrays and built-ins of the script interpreter, each
// case a small movie whose trace output is checked.
#include <gtest/gtest.h>

#include <functional>

#include "swf/Player.h"
#include "swf/display/Stage.h"
#include "tests/support/SwfActionsExtra.h"
#include "tests/support/SwfWriter.h"

namespace swf {
namespace {

using test::Actions;
using test::MovieWriter;
namespace op = test::op;
using Lines = std::vector<std::string>;
using test::PlayMovie;

// Builds a one-frame movie around the script and plays one frame, returning the trace lines.
Lines RunScript(int version, const Actions& a) {
  MovieWriter m(version, 100, 100);
  m.DoAction(a).ShowFrame();
  return PlayMovie(m.Bytes(), 1);
}

// trace(name(args...)) with args given first to last.
Actions& CallTrace(Actions& a, const std::string& fn, std::initializer_list<Actions::PushValue> reversedArgs,
                   int count) {
  // The list is pushed in order, so its last value sits just below the count and name; the
  // interpreter takes the first argument from there, so {3, 2} passes 2 then 3.
  a.Push(reversedArgs).Push({count, fn}).Op(op::CallFunction).Trace();
  return a;
}
// trace(obj.method(args...)); obj is a variable name.
Actions& MethodTrace(Actions& a, const std::string& obj, const std::string& method,
                     std::initializer_list<Actions::PushValue> reversedArgs, int count) {
  // Same argument order as CallTrace; the object is read by name, then CallMethod pops method
  // name, object, count and arguments.
  a.Push(reversedArgs).Push({count, obj}).Op(op::GetVariable).Push({method}).Op(op::CallMethod).Trace();
  return a;
}

struct ScriptCase {
  const char* name;
  int version;
  std::function<Actions()> code;
  Lines expected;
};

// Each case runs as the sole frame script of a movie of its version, and every trace line is
// compared in order.
const ScriptCase kCases[] = {
    {"FunctionArgumentsAndReturn", 6,
     [] {
       Actions a;
       Actions body;
       // Returns a + b with Add2, so add(2, 3) traces "5".
       body.Push({"a"}).Op(op::GetVariable).Push({"b"}).Op(op::GetVariable).Op(op::Add2).Op(op::Return);
       test::DefineFunction(a, "add", {"a", "b"}, body);
       CallTrace(a, "add", {3, 2}, 2);
       CallTrace(a, "add", {"x"}, 1);  // missing argument is undefined
       // arguments.length
       Actions args;
       args.Push({"arguments"}).Op(op::GetVariable).Push({"length"}).Op(op::GetMember).Op(op::Return);
       test::DefineFunction(a, "count", {}, args);
       // Three arguments to a function that declares none still give arguments.length 3.
       CallTrace(a, "count", {1, 2, 3}, 3);
       return a;
     },
     {"5", "x", "3"}},
    {"ClosuresKeepTheirOwnLocals", 7,
     [] {
       // function mk() { var n = 0; return function () { n++; return n; }; }
       Actions inner;
       // n is found through the closure's scope, so the increment updates the n local to the mk
       // call that made it.
       inner.Push({"n", "n"}).Op(op::GetVariable).Op(op::Increment).Op(op::SetVariable);
       inner.Push({"n"}).Op(op::GetVariable).Op(op::Return);
       Actions mk;
       // DefineLocal makes n fresh for each mk call, so f counts 1, 2 while g starts again at 1.
       mk.Push({"n", 0}).Op(op::DefineLocal);
       test::DefineFunction(mk, "", {}, inner);
       // Returns the anonymous function left on the stack by the definition just above.
       mk.Op(op::Return);
       Actions a;
       test::DefineFunction(a, "mk", {}, mk);
       a.Push({"f", 0, "mk"}).Op(op::CallFunction).Op(op::SetVariable);
       a.Push({"g", 0, "mk"}).Op(op::CallFunction).Op(op::SetVariable);
       CallTrace(a, "f", {}, 0);
       CallTrace(a, "f", {}, 0);
       CallTrace(a, "g", {}, 0);
       // Traces the literal string "n", not the variable.
       a.Trace(Actions::PushValue{"n"});
       a.Push({"n"}).Op(op::GetVariable).Trace();  // no leak into the timeline
       return a;
     },
     {"1", "2", "1", "n", "undefined"}},
    {"Function2RegistersAndThis", 7,
     [] {
       // function2 (r2 = x) with this preloaded into r1: return this.base + x
       Actions body;
       // r1 holds the preloaded this and r2 the argument x, so this.base + x gives 10 + 5 = 15.
       body.Push({Actions::Register{1}, "base"}).Op(op::GetMember).Push({Actions::Register{2}}).Op(op::Add2);
       body.Op(op::Return);
       Actions a;
       // InitObject takes the pair count, then name/value pairs, building {base: 10}.
       a.Push({"o", "base", 10, 1}).Op(op::InitObject).Op(op::SetVariable);
       a.Push({"o"}).Op(op::GetVariable).Push({"f"});
       test::DefineFunction2(a, "", 3, 0x01, {{2, "x"}}, body);
       a.Op(op::SetMember);
       MethodTrace(a, "o", "f", {5}, 1);
       // `this` by name: the object unless preloaded (0x01) or suppressed (0x02)
       Actions byName;
       byName.Push({"this"}).Op(op::GetVariable).Push({"base"}).Op(op::GetMember).Op(op::Return);
       // 0x00 lets `this` by name reach o (10); 0x01 puts it in a register only and 0x02
       // suppresses it, so both trace undefined.
       for (std::uint16_t flags : {0x00, 0x01, 0x02}) {
         a.Push({"o"}).Op(op::GetVariable).Push({"g"});
         test::DefineFunction2(a, "", 2, flags, {}, byName);
         a.Op(op::SetMember);
         MethodTrace(a, "o", "g", {}, 0);
       }
       return a;
     },
     {"15", "10", "undefined", "undefined"}},
    {"BareCallsRunOnTheScopeThatHoldsTheFunction", 6,
     [] {
       // function f() { trace(this.tag); }
       Actions f;
       f.Push({"this"}).Op(op::GetVariable).Push({"tag"}).Op(op::GetMember).Trace();
       Actions a;
       test::DefineFunction(a, "f", {}, f);
       a.Push({"tag", "root"}).Op(op::SetVariable);
       // A bare call from the timeline runs with the timeline as this, tracing "root".
       a.Push({0, "f"}).Op(op::CallFunction).Op(op::Pop);  // the timeline
       // with (o) f(); where o has its own f
       a.Push({"o", "tag", "obj", 1}).Op(op::InitObject).Op(op::SetVariable);
       // o gets its own f, the same function, so the call inside with(o) finds it there and runs
       // with o as this: "obj".
       a.Push({"o"}).Op(op::GetVariable).Push({"f", "f"}).Op(op::GetVariable).Op(op::SetMember);
       Actions inWith;
       inWith.Push({0, "f"}).Op(op::CallFunction).Op(op::Pop);
       a.Push({"o"}).Op(op::GetVariable);
       test::With(a, inWith);
       // function outer() { var tag = "local"; var g = f; g(); f(); }
       Actions outer;
       outer.Push({"tag", "local"}).Op(op::DefineLocal);
       outer.Push({"g", "f"}).Op(op::GetVariable).Op(op::DefineLocal);
       // g is a local of outer, so calling it runs on outer's activation, where tag is "local".
       outer.Push({0, "g"}).Op(op::CallFunction).Op(op::Pop);
       outer.Push({0, "f"}).Op(op::CallFunction).Op(op::Pop);  // f is the timeline's
       test::DefineFunction(a, "outer", {}, outer);
       a.Push({0, "outer"}).Op(op::CallFunction).Op(op::Pop);
       return a;
     },
     {"root", "obj", "local", "root"}},
    {"InterfacesReachThroughSubclassesAndOtherInterfaces", 7,
     [] {
       Actions a, empty;
       // Empty functions stand as the constructors and interfaces.
       for (const char* f : {"I", "J", "C", "D"}) test::DefineFunction(a, f, {}, empty);
       auto get = [&a](const char* name) { a.Push({name}).Op(op::GetVariable); };
       // J implements I (an interface extending another); C implements J; D extends C
       get("I");
       a.Push({1});
       get("J");
       // ImplementsOp takes the constructor, the interface count and the interfaces: J implements
       // I.
       a.Op(op::ImplementsOp);
       get("J");
       a.Push({1});
       get("C");
       a.Op(op::ImplementsOp);
       get("D");
       get("C");
       // Extends takes the superclass from the top and the subclass below: D extends C.
       a.Op(op::Extends);
       a.Push({"x", 0, "D"}).Op(op::NewObject).Op(op::SetVariable);
       for (const char* type : {"I", "J", "C"}) {
         get("x");
         get(type);
         a.Op(op::InstanceOf).Trace();
       }
       // the list is the player's own: no property of the prototype
       get("C");
       // The implemented list is not a prototype property, so reading it traces undefined.
       a.Push({"prototype"}).Op(op::GetMember).Push({"__implements__"}).Op(op::GetMember).Trace();
       a.Push({"__implements__", 1});
       get("C");
       // hasOwnProperty("__implements__") on C.prototype traces "false".
       a.Push({"prototype"}).Op(op::GetMember).Push({"hasOwnProperty"}).Op(op::CallMethod).Trace();
       return a;
     },
     {"true", "true", "true", "undefined", "false"}},
    {"ObjectsArraysAndEnumeration", 7,
     [] {
       Actions a;
       // Count 2 on top, then pairs: o = {a: 1, b: 2}.
       a.Push({"o", "b", 2, "a", 1, 2}).Op(op::InitObject).Op(op::SetVariable);
       a.Push({"o"}).Op(op::GetVariable).Push({"c", "three"}).Op(op::SetMember);
       a.Push({"o"}).Op(op::GetVariable).Push({"a"}).Op(op::GetMember).Trace();
       // for (k in o) trace(k): newest first
       a.Push({"o"}).Op(op::GetVariable).Op(op::Enumerate2);
       auto loop = a.NewLabel(), done = a.NewLabel();
       // StoreRegister keeps the name in r0 while Equals2 consumes the stack copy.
       a.Bind(loop).StoreRegister(0).Push({Actions::Null{}}).Op(op::Equals2).If(done);
       a.Push({Actions::Register{0}}).Trace().Jump(loop);
       a.Bind(done).Op(op::Pop);
       // Delete and typeof
       a.Push({"o"}).Op(op::GetVariable).Push({"a"}).Op(op::Delete).Trace();
       a.Push({"o"}).Op(op::GetVariable).Push({"a"}).Op(op::GetMember).Op(op::TypeOf).Trace();
       // arrays: [1, "two", 3]
       a.Push({"arr", 3, "two", 1, 3}).Op(op::InitArray).Op(op::SetVariable);
       a.Push({"arr"}).Op(op::GetVariable).Push({"length"}).Op(op::GetMember).Trace();
       a.Push({"arr"}).Op(op::GetVariable).Push({1}).Op(op::GetMember).Trace();
       // Setting index "5" grows length to 6; the holes at 3 and 4 print as "undefined" in the
       // join.
       a.Push({"arr"}).Op(op::GetVariable).Push({"5", "x"}).Op(op::SetMember);
       a.Push({"arr"}).Op(op::GetVariable).Trace();
       a.Push({"arr"}).Op(op::GetVariable).Op(op::TypeOf).Trace();
       return a;
     },
     {"1", "c", "b", "a", "true", "undefined", "3", "two", "1,two,3,undefined,undefined,x", "object"}},
    {"ArrayMethods", 6,
     [] {
       Actions a;
       // Count 4, then elements from the top: arr = [4, 33, 2, 10]. Trace: push gives length 5;
       // sort as strings "10,2,33,4,5"; pop returns 2 leaving [33, 10, 5, 4]; slice(1, -1) "10,5";
       // splice(1, 2, "x") leaves "33,x,4".
       a.Push({"arr", 10, 2, 33, 4, 4}).Op(op::InitArray).Op(op::SetVariable);
       MethodTrace(a, "arr", "push", {5}, 1);
       MethodTrace(a, "arr", "join", {"-"}, 1);
       MethodTrace(a, "arr", "sort", {}, 0);  // as strings
       MethodTrace(a, "arr", "sort", {16}, 1);  // Array.NUMERIC
       MethodTrace(a, "arr", "reverse", {}, 0);
       MethodTrace(a, "arr", "pop", {}, 0);
       MethodTrace(a, "arr", "slice", {-1, 1}, 2);
       MethodTrace(a, "arr", "splice", {"x", 2, 1}, 3);
       a.Push({"arr"}).Op(op::GetVariable).Trace();
       // concat(4, "y") returns a new array; arr itself stays "33,x,4".
       MethodTrace(a, "arr", "concat", {"y", 4}, 2);
       return a;
     },
     {"5", "4-33-2-10-5", "10,2,33,4,5", "2,4,5,10,33", "33,10,5,4,2", "2", "10,5", "10,5", "33,x,4", "33,x,4,4,y"}},
    {"SortWithScriptComparator", 7,
     [] {
       // descending through a compare function
       Actions cmp;
       cmp.Push({"b"}).Op(op::GetVariable).Push({"a"}).Op(op::GetVariable).Op(0x0B).Op(op::Return);
       Actions a;
       // Elements are taken from the top, so arr = [2, 1, 3], and the comparator's sort gives
       // "3,2,1".
       a.Push({"arr", 3, 1, 2, 3}).Op(op::InitArray).Op(op::SetVariable);
       a.Push({1});
       test::DefineFunction(a, "", {"a", "b"}, cmp);
       // The count 1 passes the comparator function left on the stack by the definition above.
       a.Push({1, "arr"}).Op(op::GetVariable).Push({"sort"}).Op(op::CallMethod).Trace();
       return a;
     },
     {"3,2,1"}},
    {"StringMethods", 6,
     [] {
       Actions a;
       a.Push({"s", "Hello, World"}).Op(op::SetVariable);
       a.Push({"s"}).Op(op::GetVariable).Push({"length"}).Op(op::GetMember).Trace();
       MethodTrace(a, "s", "toUpperCase", {}, 0);
       MethodTrace(a, "s", "indexOf", {"o"}, 1);
       MethodTrace(a, "s", "lastIndexOf", {"o"}, 1);
       // Arguments arrive last-listed first: substr(-5, 5) on "Hello, World" gives "World".
       MethodTrace(a, "s", "substr", {5, -5}, 2);
       MethodTrace(a, "s", "substring", {0, 5}, 2);
       MethodTrace(a, "s", "charCodeAt", {0}, 1);
       // split returns an array, traced joined with commas as "Hello,World".
       MethodTrace(a, "s", "split", {", "}, 1);
       a.Push({72, 1, "String"}).Op(op::GetVariable).Push({"fromCharCode"}).Op(op::CallMethod).Trace();
       return a;
     },
     {"12", "HELLO, WORLD", "4", "8", "World", "Hello", "72", "Hello,World", "H"}},
    {"MathAndGlobals", 7,
     [] {
       Actions a;
       // Count 2 with arguments 3 and 7 gives max 7; the same layout gives floor(-1.5) = -2.
       a.Push({7, 3, 2, "Math"}).Op(op::GetVariable).Push({"max"}).Op(op::CallMethod).Trace();
       a.Push({-1.5, 1, "Math"}).Op(op::GetVariable).Push({"floor"}).Op(op::CallMethod).Trace();
       // Math.min with one argument traces NaN.
       a.Push({1, 1, "Math"}).Op(op::GetVariable).Push({"min"}).Op(op::CallMethod).Trace();
       // PI traces with 15 significant digits.
       a.Push({"Math"}).Op(op::GetVariable).Push({"PI"}).Op(op::GetMember).Trace();
       CallTrace(a, "parseInt", {"0x1F"}, 1);
       CallTrace(a, "parseInt", {"12px"}, 1);
       // parseFloat stops at the first character that cannot continue the number, so "3.5e1abc"
       // gives 35.
       CallTrace(a, "parseFloat", {"3.5e1abc"}, 1);
       CallTrace(a, "isNaN", {"abc"}, 1);
       a.Push({255}).Op(0x4B).Trace();
       return a;
     },
     {"7", "-2", "NaN", "3.14159265358979", "31", "12", "35", "true", "255"}},
    {"ConstructorsPrototypesAndInstanceOf", 7,
     [] {
       // function P(x) { this.x = x } ; P.prototype.get = function () { return this.x * 2 }
       Actions ctor;
       // Stores the argument x as this.x, so new P(4) holds x = 4 and get traces 8.
       ctor.Push({"this"}).Op(op::GetVariable).Push({"x", "x"}).Op(op::GetVariable).Op(op::SetMember);
       Actions get;
       get.Push({"this"}).Op(op::GetVariable).Push({"x"}).Op(op::GetMember).Push({2}).Op(0x0C).Op(op::Return);
       Actions a;
       test::DefineFunction(a, "P", {"x"}, ctor);
       a.Push({"P"}).Op(op::GetVariable).Push({"prototype"}).Op(op::GetMember).Push({"get"});
       test::DefineFunction(a, "", {}, get);
       a.Op(op::SetMember);
       // NewObject takes the constructor name, count and arguments: o = new P(4).
       a.Push({"o", 4, 1, "P"}).Op(op::NewObject).Op(op::SetVariable);
       MethodTrace(a, "o", "get", {}, 0);
       a.Push({"o"}).Op(op::GetVariable).Push({"P"}).Op(op::GetVariable).Op(op::InstanceOf).Trace();
       a.Push({"o"}).Op(op::GetVariable).Push({"Array"}).Op(op::GetVariable).Op(op::InstanceOf).Trace();
       // class Q extends P: Q's instances find get() through the chain
       Actions q;
       test::DefineFunction(a, "Q", {}, q);
       // Extends links Q's prototype to P's without running P, so x is set directly on q below.
       a.Push({"Q"}).Op(op::GetVariable).Push({"P"}).Op(op::GetVariable).Op(op::Extends);
       a.Push({"q", 0, "Q"}).Op(op::NewObject).Op(op::SetVariable);
       a.Push({"q"}).Op(op::GetVariable).Push({"x", 21}).Op(op::SetMember);
       // q finds get through the chain; x = 21 gives "42".
       MethodTrace(a, "q", "get", {}, 0);
       a.Push({"q"}).Op(op::GetVariable).Push({"P"}).Op(op::GetVariable).Op(op::InstanceOf).Trace();
       a.Push({"P"}).Op(op::GetVariable).Op(op::TypeOf).Trace();
       return a;
     },
     {"8", "true", "false", "42", "true", "function"}},
    {"TryCatchFinallyAndThrowThroughCalls", 7,
     [] {
       Actions thrower;
       thrower.Push({"boom"}).Op(op::Throw);
       Actions body;
       body.Trace(Actions::PushValue{"try"});
       body.Push({0, "thrower"}).Op(op::CallFunction).Op(op::Pop);
       body.Trace(Actions::PushValue{"not reached"});
       Actions handler;
       handler.Push({"e"}).Op(op::GetVariable).Trace();
       Actions fin;
       fin.Trace(Actions::PushValue{"finally"});
       Actions a;
       test::DefineFunction(a, "thrower", {}, thrower);
       // Catch variable "e" receives the thrown "boom"; finally runs before "after".
       test::Try(a, body, "e", &handler, &fin);
       a.Trace(Actions::PushValue{"after"});
       // uncaught: the rest of the script is skipped
       a.Push({0, "thrower"}).Op(op::CallFunction);
       a.Trace(Actions::PushValue{"skipped"});
       return a;
     },
     {"try", "boom", "finally", "after"}},
    {"WithScopesNamesToTheObject", 6,
     [] {
       Actions body;
       body.Push({"a"}).Op(op::GetVariable).Trace();
       body.Push({"a", 5}).Op(op::SetVariable);  // existing member: written to the object
       body.Push({"z", 1}).Op(op::SetVariable);  // unknown name: the timeline
       Actions a;
       // The timeline's a stays "outer" after the with block, while o.a becomes 5 and z lands on
       // the timeline.
       a.Push({"a", "outer"}).Op(op::SetVariable);
       a.Push({"o", "a", "inner", 1}).Op(op::InitObject).Op(op::SetVariable);
       a.Push({"o"}).Op(op::GetVariable);
       test::With(a, body);
       a.Push({"a"}).Op(op::GetVariable).Trace();
       a.Push({"o"}).Op(op::GetVariable).Push({"a"}).Op(op::GetMember).Trace();
       a.Push({"z"}).Op(op::GetVariable).Trace();
       return a;
     },
     {"inner", "outer", "5", "1"}},
    {"NamesIgnoreCaseBeforeSwf7", 6,
     [] {
       Actions a;
       // In SWF 6 names ignore case, so O.KEY finds o.Key.
       a.Push({"o", "Key", 1, 1}).Op(op::InitObject).Op(op::SetVariable);
       a.Push({"O"}).Op(op::GetVariable).Push({"KEY"}).Op(op::GetMember).Trace();
       return a;
     },
     {"1"}},
    {"NamesKeepCaseFromSwf7", 7,
     [] {
       Actions a;
       a.Push({"o", "Key", 1, 1}).Op(op::InitObject).Op(op::SetVariable);
       // From SWF 7 "KEY" misses and only "Key" finds the value.
       a.Push({"o"}).Op(op::GetVariable).Push({"KEY"}).Op(op::GetMember).Trace();
       a.Push({"o"}).Op(op::GetVariable).Push({"Key"}).Op(op::GetMember).Trace();
       return a;
     },
     {"undefined", "1"}},
    {"ClipMethodsAndPropertiesAsMembers", 6,
     [] {
       Actions a;
       a.Push({"_root"}).Op(op::GetVariable).Push({"_x", 12}).Op(op::SetMember);
       a.Push({"_root"}).Op(op::GetVariable).Push({"_x"}).Op(op::GetMember).Trace();
       // A one-frame movie reports _totalframes 1.
       a.Push({"_root"}).Op(op::GetVariable).Push({"_totalframes"}).Op(op::GetMember).Trace();
       a.Push({"_root"}).Op(op::GetVariable).Op(op::TypeOf).Trace();
       return a;
     },
     {"12", "1", "movieclip"}},
    {"ThisIsAssignableAndPlainCallsSeeTheTimeline", 8,
     [] {
       Actions a;
       Actions body;
       // Inside f this starts as the clip; assigning it makes a local of the call, and
       // arguments.caller is null when called from the timeline.
       body.Push({"this"}).Op(op::GetVariable).Trace();
       body.Push({"this", 5}).Op(op::SetVariable);  // a local of this call only
       body.Push({"this"}).Op(op::GetVariable).Trace();
       body.Push({"arguments"}).Op(op::GetVariable).Push({"caller"}).Op(op::GetMember).Trace();
       test::DefineFunction(a, "f", {}, body);
       a.Push({"this"}).Op(op::GetVariable).Trace();
       a.Push({0, "f"}).Op(op::CallFunction).Op(op::Pop);
       a.Push({"this", "t"}).Op(op::SetVariable);  // a timeline variable shadows the clip
       a.Push({"this"}).Op(op::GetVariable).Trace();
       // The second call still sees the clip as this, not the timeline's shadowing "t" variable.
       a.Push({0, "f"}).Op(op::CallFunction).Op(op::Pop);
       a.Push({"THIS"}).Op(op::GetVariable).Trace();  // case counts from SWF 7
       return a;
     },
     {"_level0", "_level0", "5", "null", "t", "_level0", "5", "null", "undefined"}},
    {"FunctionCalledAsAFunction", 8,
     [] {
       Actions a;
       // Function(true) gives back its argument, tracing "true".
       a.Push({true, 1, "Function"}).Op(op::CallFunction).Trace();  // answers its argument
       a.Push({0, "Function"}).Op(op::CallFunction).Trace();        // a bare object
       // The bare object Function() returns has no __proto__, tracing undefined.
       a.Push({0, "Function"}).Op(op::CallFunction).Push({"__proto__"}).Op(op::GetMember).Trace();
       return a;
     },
     {"true", "[type Object]", "undefined"}},
    {"GettersSettersAndWithOnPrimitives", 8,
     [] {
       Actions a;
       Actions get, set;
       get.Push({"got"}).Op(op::Return);
       set.Push({"v"}).Op(op::GetVariable).Trace();
       test::DefineFunction(a, "g", {}, get);
       test::DefineFunction(a, "s", {"v"}, set);
       a.Push({"o", 0}).Op(op::InitObject).Op(op::SetVariable);
       // Arguments arrive as "p", g, s: addProperty("p", getter, setter), which traces "true".
       a.Push({"s"}).Op(op::GetVariable).Push({"g"}).Op(op::GetVariable).Push({"p", 3, "o"}).Op(op::GetVariable);
       a.Push({"addProperty"}).Op(op::CallMethod).Trace();
       a.Push({"o"}).Op(op::GetVariable).Push({"p"}).Op(op::GetMember).Trace();
       // The write calls the setter, which traces "put"; the getter still answers "got".
       a.Push({"o"}).Op(op::GetVariable).Push({"p", "put"}).Op(op::SetMember);  // the setter traces it
       a.Push({"o"}).Op(op::GetVariable).Push({"p"}).Op(op::GetMember).Trace();
       Actions len;
       len.Push({"length"}).Op(op::GetVariable).Trace();
       a.Push({"abcd"});
       // The with block finds length on the string's wrapper, tracing 4.
       test::With(a, len);  // a string scopes as its wrapper
       a.Push({Actions::Undefined{}});
       test::With(a, len);  // with(undefined) skips its block
       return a;
     },
     {"true", "got", "put", "got", "4"}},
    {"WatchpointsSeeAssignmentsAndChooseTheValue", 7,
     [] {
       Actions a;
       // w(p, old, now, data): traces "p:old>now:data" and stores now * 10.
       Actions w;
       w.Push({"p"}).Op(op::GetVariable).Push({":"}).Op(op::Add2).Push({"old"}).Op(op::GetVariable).Op(op::Add2);
       w.Push({">"}).Op(op::Add2).Push({"now"}).Op(op::GetVariable).Op(op::Add2).Push({":"}).Op(op::Add2);
       w.Push({"data"}).Op(op::GetVariable).Op(op::Add2).Trace();
       w.Push({"now"}).Op(op::GetVariable).Push({10}).Op(op::Multiply).Op(op::Return);
       test::DefineFunction(a, "w", {"p", "old", "now", "data"}, w);
       auto set = [&](const std::string& obj, const std::string& prop, Actions::PushValue v) {
         a.Push({obj}).Op(op::GetVariable).Push({prop, v}).Op(op::SetMember);
       };
       auto show = [&](const std::string& obj, const std::string& prop) {
         a.Push({obj}).Op(op::GetVariable).Push({prop}).Op(op::GetMember).Trace();
       };
       a.Push({"o", "x", 1, 1}).Op(op::InitObject).Op(op::SetVariable);
       // o.watch("x", w, "D"); it returns true. Setting 2 traces "x:1>2:D" and stores 20.
       a.Push({"D", "w"}).Op(op::GetVariable).Push({"x", 3, "o"}).Op(op::GetVariable);
       a.Push({"watch"}).Op(op::CallMethod).Trace();
       set("o", "x", 2);
       show("o", "x");
       // A delete keeps the watchpoint.
       a.Push({"o"}).Op(op::GetVariable).Push({"x"}).Op(op::Delete).Op(op::Pop);
       set("o", "x", 3);
       show("o", "x");
       MethodTrace(a, "o", "unwatch", {"x"}, 1);
       // The second unwatch finds nothing and traces "false"; the next set of 4 is stored
       // unchanged.
       MethodTrace(a, "o", "unwatch", {"x"}, 1);
       set("o", "x", 4);
       show("o", "x");
       MethodTrace(a, "o", "watch", {5, "x"}, 2);  // not a function
       // The callback's own assignment goes straight through, once.
       Actions r;
       // r writes this.y = now + 1 directly, which does not call r again, and traces 11; its
       // return of now + 2 gives the final 12.
       r.Push({"this"}).Op(op::GetVariable).Push({"y", "now"}).Op(op::GetVariable).Push({1}).Op(op::Add2);
       r.Op(op::SetMember);
       r.Push({"this"}).Op(op::GetVariable).Push({"y"}).Op(op::GetMember).Trace();
       r.Push({"now"}).Op(op::GetVariable).Push({2}).Op(op::Add2).Op(op::Return);
       test::DefineFunction(a, "r", {"p", "old", "now"}, r);
       a.Push({"r"}).Op(op::GetVariable).Push({"y", 2, "o"}).Op(op::GetVariable);
       a.Push({"watch"}).Op(op::CallMethod).Op(op::Pop);
       set("o", "y", 10);
       show("o", "y");
       // A getter/setter property cannot be watched.
       Actions get;
       get.Push({"g"}).Op(op::Return);
       test::DefineFunction(a, "get", {}, get);
       // z gets a getter and a null setter, so the watch below traces "false".
       a.Push({Actions::Null{}, "get"}).Op(op::GetVariable).Push({"z", 3, "o"}).Op(op::GetVariable);
       a.Push({"addProperty"}).Op(op::CallMethod).Op(op::Pop);
       a.Push({"w"}).Op(op::GetVariable).Push({"z", 2, "o"}).Op(op::GetVariable);
       a.Push({"watch"}).Op(op::CallMethod).Trace();
       // A timeline variable of the clip.
       a.Push({"R", "w"}).Op(op::GetVariable).Push({"score", 3, "_root"}).Op(op::GetVariable);
       a.Push({"watch"}).Op(op::CallMethod).Op(op::Pop);
       a.Push({"score", 5}).Op(op::SetVariable);
       a.Push({"score"}).Op(op::GetVariable).Trace();
       return a;
     },
     {"true", "x:1>2:D", "20", "x:undefined>3:D", "30", "true", "false", "4", "false", "11", "12", "false",
      "score:undefined>5:R", "50"}},
    {"OwnEnumerableAndPrototypeChecks", 7,
     [] {
       Actions a;
       a.Push({"o", "a", 1, 1}).Op(op::InitObject).Op(op::SetVariable);
       // Count 1: arr = [7]; index "0" is enumerable, "1" is not.
       a.Push({"arr", 7, 1}).Op(op::InitArray).Op(op::SetVariable);
       MethodTrace(a, "o", "isPropertyEnumerable", {"a"}, 1);
       MethodTrace(a, "o", "isPropertyEnumerable", {"toString"}, 1);  // inherited, hidden
       MethodTrace(a, "arr", "isPropertyEnumerable", {"0"}, 1);
       MethodTrace(a, "arr", "isPropertyEnumerable", {"1"}, 1);
       a.Push({"h", 2, 1, "Array"}).Op(op::NewObject).Op(op::SetVariable);
       // new Array(2) has holes, so index "0" is not enumerable.
       MethodTrace(a, "h", "isPropertyEnumerable", {"0"}, 1);  // a hole
       a.Push({"op", "Object"}).Op(op::GetVariable).Push({"prototype"}).Op(op::GetMember).Op(op::SetVariable);
       // Calls op.isPrototypeOf(o), true; the reverse call below is false.
       a.Push({"o"}).Op(op::GetVariable).Push({1, "op"}).Op(op::GetVariable).Push({"isPrototypeOf"});
       a.Op(op::CallMethod).Trace();
       a.Push({"op"}).Op(op::GetVariable).Push({1, "o"}).Op(op::GetVariable).Push({"isPrototypeOf"});
       a.Op(op::CallMethod).Trace();
       // MovieClip.prototype.isPrototypeOf(_root) traces "true".
       a.Push({"_root"}).Op(op::GetVariable).Push({1, "MovieClip"}).Op(op::GetVariable);
       a.Push({"prototype"}).Op(op::GetMember).Push({"isPrototypeOf"}).Op(op::CallMethod).Trace();
       return a;
     },
     {"true", "false", "true", "false", "false", "true", "false", "true"}},
};

class Script : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(Script, TracesExpectedOutput) {
  const ScriptCase& c = GetParam();
  // Each case's code is built fresh and played for one frame under its version.
  EXPECT_EQ(RunScript(c.version, c.code()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Interpreter, Script, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// r calls itself forever; the player stops that script at its depth limit, reports one line, skips
// "not reached", and the next frame's script still runs.
TEST(ScriptLimits, RunawayRecursionStopsOnlyThatScript) {
  Actions rec;
  rec.Push({0, "r"}).Op(op::CallFunction).Op(op::Return);
  Actions a;
  test::DefineFunction(a, "r", {}, rec);
  a.Push({0, "r"}).Op(op::CallFunction).Op(op::Pop);
  a.Trace(Actions::PushValue{"not reached"});
  MovieWriter m(7, 100, 100);
  m.DoAction(a).ShowFrame();
  m.DoAction(Actions().Trace("next frame").Stop()).ShowFrame();
  EXPECT_EQ(PlayMovie(m.Bytes(), 3),
            (Lines{std::string("[player] stopped: ") + LimitReport::Describe(Limit::ScriptDepth), "next frame"}));
}

TEST(ScriptLimits, ObjectsFromEveryFrameAreCollected) {
  // Each frame builds a linked cycle of objects and drops the previous one.
  Actions a;
  a.Push({"o", 0}).Op(op::InitObject).Op(op::SetVariable);
  // o.self = o makes a cycle, so only collection can free it once the next run replaces o.
  a.Push({"o"}).Op(op::GetVariable).Push({"self", "o"}).Op(op::GetVariable).Op(op::SetMember);
  a.Push({"list", 0, 0, 0, 0, 4}).Op(op::InitArray).Op(op::SetVariable);
  MovieWriter m(7, 100, 100);
  m.DoAction(a).ShowFrame();
  m.ShowFrame();
  Player p;
  PlayMovie(m.Bytes(), 1, &p);
  std::size_t early = p.GetStage()->ScriptObjectCount();
  // Two frames without a stop: 6000 advances run frame 1 about 3000 times, each making at least o
  // and list, so staying under early + 3000 needs the dropped objects collected.
  for (int i = 0; i < 6000; ++i) p.Advance();
  EXPECT_LT(p.GetStage()->ScriptObjectCount(), early + 3000);
}

TEST(ScriptRegisters, EachFrameScriptStartsWithEmptyRegisters) {
  // Frame 1 traces r0, stores 42 in it and traces it; frame 2 traces r0 again.
  Actions first;
  first.Push({Actions::Register{0}}).Trace();
  first.Push({42}).StoreRegister(0).Op(op::Pop);
  first.Push({Actions::Register{0}}).Trace();
  Actions second;
  second.Push({Actions::Register{0}}).Trace();
  second.Stop();
  MovieWriter m(7, 100, 100);
  m.DoAction(first).ShowFrame().DoAction(second).ShowFrame();
  // r0 is undefined at start, 42 after the store, and undefined again in frame 2's script.
  EXPECT_EQ(PlayMovie(m.Bytes(), 2), (Lines{"undefined", "42", "undefined"}));
}

// The scripts of one frame share the stack: a value one leaves, the next
// may take, across script blocks and timelines; a function call neither
// sees nor leaves the caller's, and the next frame starts empty.
TEST(ScriptStack, FrameScriptsShareTheStack) {
  auto block = [](const char* label, const char* leave) {
    Actions a;
    // Trace with no argument traces the stack top: what the previous script left, or undefined.
    a.Trace(label).Trace();  // what the script before left, or undefined
    return a.Push({leave});
  };
  Actions callee;  // pops nothing it did not push
  // The callee traces undefined although "from 1b" is on the caller's stack, so a call starts with
  // a stack of its own.
  callee.Trace();
  MovieWriter m(7, 100, 100);
  m.DoAction(block("1a", "from 1a"));
  Actions withCall = block("1b", "from 1b");
  test::DefineFunction(withCall, "f", {}, callee);
  // f's return is popped, leaving "from 1b"; frame 2 still traces undefined because each frame
  // starts empty.
  withCall.Push({0, "f"}).Op(op::CallFunction).Op(op::Pop);
  m.DoAction(withCall);
  m.ShowFrame();
  m.DoAction(block("2", "from 2").Stop()).ShowFrame();
  // Expected: "1a", undefined, "1b", "from 1a", the callee's undefined, then "2" and undefined.
  EXPECT_EQ(PlayMovie(m.Bytes(), 2),
            (Lines{"1a", "undefined", "1b", "from 1a", "undefined", "2", "undefined"}));
}

TEST(ScriptLimits, IntervalsCallBackUntilCleared) {
  // id = setInterval(tick, 1); function tick() { n++; trace(n); if (n == 3) clearInterval(id) }
  Actions tick;
  tick.Push({"n", "n"}).Op(op::GetVariable).Op(op::Increment).Op(op::SetVariable);
  tick.Push({"n"}).Op(op::GetVariable).Trace();
  auto end = tick.NewLabel();
  tick.Push({"n"}).Op(op::GetVariable).Push({3}).Op(op::Equals2).Op(0x12).If(end);
  // clearInterval(id) runs only when n reaches 3.
  tick.Push({"id"}).Op(op::GetVariable).Push({1, "clearInterval"}).Op(op::CallFunction).Op(op::Pop);
  tick.Bind(end);
  Actions a;
  a.Push({"n", 0}).Op(op::SetVariable);
  test::DefineFunction(a, "tick", {}, tick);
  // Arguments arrive as tick, 1: setInterval(tick, 1), its id stored in id.
  a.Push({"id", 1, "tick"}).Op(op::GetVariable).Push({2, "setInterval"}).Op(op::CallFunction).Op(op::SetVariable);
  a.Stop();
  MovieWriter m(7, 100, 100);
  m.DoAction(a).ShowFrame();
  // Ten frames yield exactly three lines, so no tick runs after the clear.
  EXPECT_EQ(PlayMovie(m.Bytes(), 10), (Lines{"1", "2", "3"}));
}

}  // namespace
}  // namespace swf
