/*
 * Allocates script objects and reclaims them with a mark-and-sweep collector. NewObject counts
 * each object against the object-count and byte limits before creating it. WantsCollect compares
 * the heap with its size after the last collection. Collect marks everything reachable from the
 * runtime's roots and the caller's extra roots, compacts the heap vector, then resets the byte
 * estimate from MeasureHeap.
 */
#include "swf/avm1/Runtime.h"

#include "swf/display/BitmapSurface.h"

namespace swf::avm1 {

Object* Runtime::NewObject(Object* proto) {
  // Both limit checks come before the allocation, so a halt, which throws ScriptHalt, leaves no
  // half-made object in the heap.
  if (heap.size() >= limits::kMaxScriptObjects) Halt(Limit::ScriptObjects);
  ChargeHeap(kObjectCost);
  auto o = std::make_unique<Object>();
  o->proto = proto;
  // The object takes the movie's case rule here, because IndexKey reads it whenever a removal
  // rebuilds the index.
  o->caseSensitive = caseSensitive_;
  heap.push_back(std::move(o));
  return heap.back().get();
}

bool Runtime::WantsCollect() const {
  // The fixed slack keeps small heaps from collecting often: after a collection that kept 500
  // objects and B bytes, the next one is wanted above 2024 objects or above 2B plus 4 MiB.
  return heap.size() > 2 * heapAfterCollect_ + 1024 || objectBytes_ > 2 * objectBytesAfterCollect_ + (4u << 20);
}

void Runtime::Collect(const std::function<void(const Visitor&)>& moreRoots, std::size_t moreBytes) {
  // With an empty heap the counters are left as they are.
  if (heap.empty()) return;
  // An explicit work list replaces recursion, so long proto or scope chains cannot exhaust the
  // machine stack; the marked flag makes markObject push each object only once.
  std::vector<Object*> work;
  auto markObject = [&](Object* o) {
    if (o && !o->marked) {
      o->marked = true;
      work.push_back(o);
    }
  };
  auto markValue = [&](const Value& v) { markObject(v.obj); };
  markObject(global);
  for (Object* p : {protos.object, protos.function, protos.array, protos.string, protos.number, protos.boolean,
                    protos.movieClip, protos.textField, protos.textFormat, protos.xmlNode})
    markObject(p);
  moreRoots(markValue);
  for (const Value& v : registers) markValue(v);
  for (const Value& v : stack) markValue(v);
  for (const auto& so : sharedObjects) markObject(so.second);
  for (const Interval& i : intervals) {
    markValue(i.target);
    for (const Value& v : i.args) markValue(v);
  }
  while (!work.empty()) {
    Object* o = work.back();
    work.pop_back();
    markObject(o->proto);
    markObject(o->scopeParent);
    markValue(o->primitive);
    for (const Property& p : o->props) {
      markValue(p.value);
      markObject(p.getter);
      markObject(p.setter);
    }
    for (const Value& v : o->elems) markValue(v);
    if (o->fn) markObject(o->fn->scope);
    for (Object* i : o->interfaces) markObject(i);
    if (o->watches)
      for (const auto& [k, w] : *o->watches) markValue(w.callback), markValue(w.data);
  }
  // Survivors slide down in their old order and lose their mark, ready for the next collection; an
  // unmarked object is destroyed when a survivor is assigned over its slot or when the final
  // resize drops it.
  std::size_t keep = 0;
  for (std::size_t i = 0; i < heap.size(); ++i) {
    if (!heap[i]->marked) continue;
    heap[i]->marked = false;
    if (keep != i) heap[keep] = std::move(heap[i]);
    ++keep;
  }
  heap.resize(keep);
  heapAfterCollect_ = keep;
  // Resetting both counters to the measured total makes the estimate exact and restarts the
  // doubling test in WantsCollect.
  objectBytes_ = objectBytesAfterCollect_ = MeasureHeap() + moreBytes;
}

std::size_t Runtime::MeasureHeap() const {
  std::size_t n = 0;
  for (const auto& o : heap) {
    n += kObjectCost + o->elems.size() * sizeof(Value);
    // Each property costs a fixed entry plus twice the length of its name.
    for (const Property& p : o->props) n += kEntryCost + 2 * p.name.size();
    if (o->watches)
      for (const auto& [k, w] : *o->watches) n += kEntryCost + 2 * w.name.size();
    if (o->fn) n += o->fn->params.size() * kEntryCost;
    if (o->bitmap) n += o->bitmap->Bytes();
  }
  // Interval arguments are counted as well, though they sit outside the heap, because Collect
  // keeps alive what they reach.
  for (const Interval& i : intervals) n += i.args.size() * sizeof(Value);
  return n;
}

}  // namespace swf::avm1
