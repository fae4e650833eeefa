#pragma once
// The built-in classes and global functions, one file per class; what
// they share.
#include <string>
#include <vector>

#include "swf/Error.h"
#include "swf/avm1/Interpreter.h"

namespace swf::globals {

using avm1::Object;
using avm1::Value;
using Kind = avm1::Value::Kind;
using Class = avm1::Object::Class;
using Args = std::vector<Value>;

inline Value Arg(const Args& a, std::size_t i) { return i < a.size() ? a[i] : Value::Undef(); }
// A property the scripts do not enumerate.
void Define(Interpreter& in, Object* o, const std::string& name, Value v);
void Method(Interpreter& in, Object* o, const std::string& name, avm1::NativeFn f);
// A constructor on `global` with its prototype.
Object* DefineClass(Interpreter& in, Object* global, const char* name, avm1::NativeFn ctor, Object* proto);

// Shared between classes.
Value ObjectCtor(Interpreter& in, const Value& self, Args& a);
Value ObjectValueOf(Interpreter& in, const Value& self, Args&);
// Relative index as slice/splice take it, clamped to [0, len].
std::size_t RelIndex(Interpreter& in, const Value& v, std::size_t len, std::size_t dflt);

// Each adds its class to the global object, in this order.
void InstallObject(Interpreter& in);
void InstallFunction(Interpreter& in);
void InstallArray(Interpreter& in);
void InstallString(Interpreter& in);
void InstallNumber(Interpreter& in);
void InstallBoolean(Interpreter& in);
void InstallMath(Interpreter& in);
void InstallMovieClip(Interpreter& in);
// MovieClip's drawing and geometry methods, on its prototype.
void InstallMovieClipDrawing(Interpreter& in, Object* proto);
void InstallMovieClipGeometry(Interpreter& in, Object* proto);
void InstallGlobal(Interpreter& in);
void InstallSound(Interpreter& in);
void InstallFilters(Interpreter& in);
void InstallBitmapData(Interpreter& in);
void InstallSelection(Interpreter& in);
void InstallTextField(Interpreter& in);

}  // namespace swf::globals

namespace swf::globals {

// flash.geom and Color, shared by their classes and MovieClip.
// A package object such as "flash.geom" under _global, made when missing.
Object* Package(Interpreter& in, const std::string& dotted);
double NumMember(Interpreter& in, const Value& o, const char* name);
// New instances of the flash.geom classes; undefined if a script removed the class.
Value NewGeom(Interpreter& in, const char* cls, Args args);
Value NewPoint(Interpreter& in, double x, double y);
Value NewRectangle(Interpreter& in, double x, double y, double w, double h);
// Matrices in pixels for tx and ty, as scripts see them.
Value NewMatrix(Interpreter& in, const Matrix& twips);
Matrix MatrixOf(Interpreter& in, const Value& m);
Value NewColorTransform(Interpreter& in, const CxForm& cx);
CxForm CxFormOf(Interpreter& in, const Value& ct);
// A clip's transform object (MovieClip.transform), and setting one.
Value TransformOf(Interpreter& in, Clip* c);
void SetTransform(Interpreter& in, Clip* c, const Value& t);
// Members text fields answer from their layout (textWidth, length, autoSize);
// false for other names and for clips that are not fields.
bool GetFieldMember(Interpreter& in, Clip& c, const std::string& name, Value& out);
bool SetFieldMember(Interpreter& in, Clip& c, const std::string& name, const Value& v);

// A property read (and written) through native functions.
void Accessor(Interpreter& in, Object* proto, const char* name, avm1::NativeFn get, avm1::NativeFn set);
void InstallGeom(Interpreter& in);
void InstallColor(Interpreter& in);
void InstallDate(Interpreter& in);
void InstallAsBroadcaster(Interpreter& in);
void InstallKey(Interpreter& in);
void InstallMouse(Interpreter& in);
void InstallStage(Interpreter& in);
void InstallSystem(Interpreter& in);
void InstallSharedObject(Interpreter& in);
// URL encoding as escape and unescape do it.
std::string EscapeText(const std::string& s);
std::string UnescapeText(const std::string& s);
// Writes every shared object opened to the host's store, if it has one.
void SaveSharedObjects(Interpreter& in);
// Makes `o` a broadcaster: the three methods and an empty listener list.
void InitializeBroadcaster(Interpreter& in, Object* o);

// XML, XMLNode and LoadVars, and the loading of text files they share.
void InstallXml(Interpreter& in);
void InstallLoadVars(Interpreter& in);
// load(url) of XML and LoadVars, and the size of what it loaded.
Value LoadText(Interpreter& in, const Value& self, Args& a);
Value BytesLoaded(Interpreter& in, const Value& self, Args& a);
Value BytesTotal(Interpreter& in, const Value& self, Args& a);
// onData(undefined) for `target` after the frame's scripts.
void QueueFailedLoad(Interpreter& in, const Value& target);

}  // namespace swf::globals
