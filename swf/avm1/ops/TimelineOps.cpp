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

void Interpreter::TimelineOp(Op op, Reader& r) {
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
      std::string path = t.kind == Kind::Clip ? t.str() : Str(t);
      if (path.empty()) { target_ = original_; break; }
      Clip* c = t.kind == Kind::Clip ? ClipOf(t) : s_.ResolveTarget(Original(), path);
      target_ = c ? c->serial : 0;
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
      if (std::isfinite(idx)) SetProperty(c, ClampInt(idx), v);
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
    case Op::StartDrag: {  // startDrag: consume its operands
      Pop();
      Pop();
      if (Bool(Pop())) for (int i = 0; i < 4; ++i) Pop();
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
    case Op::WaitForFrame: r.U16(); r.U8(); break;  // everything is loaded: never skip
    case Op::WaitForFrame2: r.U8(); Pop(); break;
    case Op::SetTarget: {
      std::string path = r.String();
      if (path.empty()) { target_ = original_; break; }
      Clip* c = s_.ResolveTarget(Original(), path);
      target_ = c ? c->serial : 0;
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
      if (!(flags & 3)) GetUrl(url, target);  // loadMovie/loadVariables are not navigation
      break;
    }
    case Op::Call: CallFrame(Pop()); break;
    case Op::GotoFrame2: {
      std::uint8_t flags = r.U8();
      int bias = (flags & 2) ? r.U16() : 0;
      GotoValue(Target(), Pop(), flags & 1, bias);
      break;
    }
    default: break;
  }
}

}  // namespace swf
