// Actions on frames, targets, clips and navigation.
#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <stdexcept>

#include "swf/avm1/Decode.h"
#include "swf/avm1/InterpreterDetail.h"
#include "swf/format/Reader.h"

namespace swf {

namespace {
constexpr int kFrameLimit = 16001;  // frames the player keeps at most, plus one
}  // namespace

void Interpreter::SetTargetPath(const std::string& path) {
  if (path.empty()) {
    target_ = original_;
    return;
  }
  Clip* base = Original();
  Value found;
  Clip* c = nullptr;
  if (base && ResolvePath(MakeClip(*base), path, false, false, found) && found.kind == Kind::Clip)
    c = ClipOf(found);
  // A target that names no clip leaves the timeline actions nowhere to go;
  // names then resolve on the root.
  target_ = c ? c->serial : 0;
}

void Interpreter::TimelineOp(Op op, Reader& r) {
  // WaitForFrame's branch: the next n actions are passed over.
  auto SkipActions = [&](int n) {
    for (int i = 0; i < n && pc_ < size_; ++i) pc_ = avm1::DecodeAction(code_, size_, pc_).next;
  };
  switch (op) {
    case Op::NextFrame: if (Clip* c = Target()) s_.Goto(*c, c->currentFrame + 1, false); break;
    case Op::PreviousFrame: if (Clip* c = Target()) s_.Goto(*c, c->currentFrame - 1, false); break;
    case Op::Play: if (Clip* c = Target()) s_.SetPlaying(*c, true); break;
    case Op::Stop: if (Clip* c = Target()) s_.SetPlaying(*c, false); break;
    case Op::StopSounds: s_.StopAllSounds(); break;
    case Op::ToggleQuality:  // toggle quality
    case Op::EndDrag:  // end drag
      break;
    case Op::SetTarget2: {  // SetTarget2
      Value t = Pop();
      if (t.kind == Kind::Clip) {
        Clip* c = ClipOf(t);
        target_ = c ? c->serial : 0;
      } else {
        SetTargetPath(t.kind == Kind::Undefined ? std::string() : Str(t));
      }
      break;
    }
    case Op::GetProperty: {
      double idx = PopNum();
      Value t = Pop();
      Clip* c = Str(t).empty() ? Target() : ClipOf(t);
      Push(std::isfinite(idx) ? GetProperty(c, ClampInt(idx)) : Value::Undef());
      break;
    }
    case Op::SetProperty: {
      Value v = Pop();
      double idx = PopNum();
      Value t = Pop();
      Clip* c = Str(t).empty() ? Target() : ClipOf(t);
      if (!std::isfinite(idx)) break;
      const int prop = ClampInt(idx);
      if (c) {
        SetProperty(c, prop, v);
      } else if (prop == 13 || prop == 19) {
        Str(v);  // a missing target still converts the value, as the property takes it
      } else if (prop >= 0 && prop <= 21 && prop != 11 && prop != 14 && prop != 15) {
        Num(v);  // the text properties a script cannot set take nothing
      }
      break;
    }
    case Op::CloneSprite: {  // CloneSprite: the depth comes with the timeline offset added
      double depth = PopNum();
      std::string name = PopStr();
      Value src = Pop();
      Clip* c = src.kind == Kind::Clip ? ClipOf(src) : s_.ResolveTarget(Scope(), Str(src));
      DuplicateClip(c, name, depth - Stage::kDepthOffset, Value::Undef());
      break;
    }
    case Op::RemoveSprite: {  // RemoveSprite
      Value t = Pop();
      Clip* c = t.kind == Kind::Clip ? ClipOf(t) : s_.ResolveTarget(Scope(), Str(t));
      if (c) s_.RemoveClip(*c);
      break;
    }
    case Op::StartDrag: {  // startDrag: its operands are converted and consumed
      Str(Pop());
      Num(Pop());  // lock to centre: a number
      // The rectangle follows only a constrain flag of 1, the value
      // compilers write; other values (7) take none.
      double constrain = Num(Pop());
      if (constrain == 1)
        for (int i = 0; i < 4; ++i) PopNum();
      break;
    }
    case Op::TargetPath: {
      Value v = Pop();
      Clip* c = v.kind == Kind::Clip ? ClipOf(v) : nullptr;
      Push(c ? MakeStr(s_.TargetPath(*c)) : Value::Undef());
      break;
    }
    case Op::GotoFrame: if (Clip* c = Target()) s_.Goto(*c, r.U16() + 1, false); break;
    case Op::GetUrl: {
      std::string url = r.String();
      std::string target = r.String();
      GetUrl(url, target);
      break;
    }
    // The whole movie is loaded before it plays; only frames past the
    // player's frame limit never are.
    case Op::WaitForFrame: {
      int frame = r.U16();
      int skip = r.U8();
      if (frame >= kFrameLimit) SkipActions(skip);
      break;
    }
    case Op::WaitForFrame2: {
      int skip = r.U8();
      Value v = Pop();
      if (v.kind == Kind::Object) v = MakeStr(Str(v));  // a frame or a label
      double n = v.kind == Kind::Number ? v.num : v.kind == Kind::String ? avm1::StringToNumber(v.str(), version_) : NAN;
      // Frame numbers count from 1 and wrap as 32-bit integers; other values wait for nothing.
      if (std::isfinite(n) && n == std::trunc(n) &&
          static_cast<std::int32_t>(static_cast<std::uint32_t>(avm1::ToInt32(n)) - 1u) >= kFrameLimit)
        SkipActions(skip);
      break;
    }
    case Op::SetTarget: {
      SetTargetPath(r.String());
      break;
    }
    case Op::GotoLabel: {
      std::string label = r.String();
      if (Clip* c = Target())
        if (auto idx = c->timeline.FindLabel(label)) s_.Goto(*c, *idx + 1, false);
      break;
    }
    case Op::GetUrl2: {
      std::uint8_t flags = r.U8();
      std::string target = PopStr();
      std::string url = PopStr();
      // Bits 6 and 7 make it loadMovie or loadVariables: those are not
      // navigation. The low two bits say how the variables go.
      if (!(flags & 0xC0)) GetUrl(url, target, flags & 3);
      break;
    }
    case Op::Call: CallFrame(Pop()); break;
    case Op::GotoFrame2: {
      std::uint8_t flags = r.U8();
      int bias = (flags & 2) ? r.U16() : 0;
      // The action reads a number or an object as text too: 4.5 names no frame.
      Value frame = Pop();
      if (frame.kind == Kind::Number || frame.kind == Kind::Object) frame = MakeStr(Str(frame));
      GotoValue(Target(), frame, flags & 1, bias);
      break;
    }
    default: break;
  }
}

}  // namespace swf
