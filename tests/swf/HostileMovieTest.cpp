// Small movies that push the player's limits: each must end the offending
// script or frame, stay within a stated memory bound, and let the next
// frame play. Memory is measured by counting this binary's allocations.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include <zlib.h>

#include "swf/Limits.h"
#include "swf/Player.h"
#include "swf/format/Movie.h"
#include "tests/support/SwfActionsExtra.h"
#include "tests/support/SwfMediaExtra.h"
#include "tests/support/SwfButtonText.h"
#include "tests/support/SwfWriter.h"

// ---- allocation counter for the whole test binary ----
namespace {
std::atomic<std::size_t> gLive{0}, gPeak{0};
// Allocations fail past this many live bytes (0: never), as under a memory limit.
std::atomic<std::size_t> gCeiling{0};
constexpr std::size_t kHeader = 16;  // keeps the block 16-byte aligned

void* CountedNew(std::size_t n) {
  const std::size_t ceiling = gCeiling.load(std::memory_order_relaxed);
  if (ceiling && gLive.load(std::memory_order_relaxed) + n > ceiling) return nullptr;
  auto* p = static_cast<unsigned char*>(std::malloc(n + kHeader));
  if (!p) return nullptr;
  *reinterpret_cast<std::size_t*>(p) = n;
  const std::size_t live = gLive.fetch_add(n, std::memory_order_relaxed) + n;
  std::size_t peak = gPeak.load(std::memory_order_relaxed);
  while (live > peak && !gPeak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
  }
  return p + kHeader;
}
void CountedDelete(void* q) noexcept {
  if (!q) return;
  auto* p = static_cast<unsigned char*>(q) - kHeader;
  gLive.fetch_sub(*reinterpret_cast<std::size_t*>(p), std::memory_order_relaxed);
  std::free(p);
}
}  // namespace

void* operator new(std::size_t n) {
  if (void* p = CountedNew(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return CountedNew(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return CountedNew(n); }
void operator delete(void* p) noexcept { CountedDelete(p); }
void operator delete[](void* p) noexcept { CountedDelete(p); }
void operator delete(void* p, std::size_t) noexcept { CountedDelete(p); }
void operator delete[](void* p, std::size_t) noexcept { CountedDelete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { CountedDelete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { CountedDelete(p); }

namespace swf {
namespace {

using namespace swf::test;
using Lines = std::vector<std::string>;
constexpr std::size_t kMB = 1u << 20;

// Peak bytes allocated above the level when it was made.
class PeakMeter {
 public:
  PeakMeter() : base_(gLive.load()) { gPeak.store(base_); }
  std::size_t Peak() const { return gPeak.load() - base_; }
  // Kept in the test's XML record (--gtest_output=xml) for the notes.
  ~PeakMeter() { ::testing::Test::RecordProperty("peak_bytes", std::to_string(Peak())); }

 private:
  std::size_t base_;
};

std::string Report(Limit l) { return std::string("[player] stopped: ") + LimitReport::Describe(l); }

// A movie whose first frame runs `hostile`, then a script tracing "after";
// the second frame traces "next frame". A limit ends only the script that reached it.
std::vector<std::uint8_t> ScriptMovie(const Actions& hostile, bool compressed = false) {
  MovieWriter m(7, 100, 100);
  m.DoAction(hostile).DoAction(Actions().Trace("after")).ShowFrame();
  m.DoAction(Actions().Trace("next frame").Stop()).ShowFrame();
  return m.Bytes(compressed);
}

// ~20,000 ActionTry records, each block reaching past the next: nested
// 20,000 deep as written.
Actions NestedTries(int n) {
  Actions a;
  const std::uint8_t record[] = {0, 0xFF, 0xFF, 0, 0, 0, 0, 0};  // flags, try/catch/finally sizes, ""
  for (int i = 0; i < n; ++i) a.Record(0x8F, record);
  a.Trace("innermost");
  return a;
}

// function f() { try { f(); } } f();
Actions RecursionThroughTry() {
  Actions call;
  call.Push({0, "f"}).Op(op::CallFunction).Op(op::Pop);
  Actions body;
  test::Try(body, call, "", nullptr, nullptr);
  Actions a;
  test::DefineFunction(a, "f", {}, body);
  a.Push({0, "f"}).Op(op::CallFunction).Op(op::Pop);
  return a;
}

struct NestingCase {
  const char* name;
  Actions (*code)();
  Limit limit;
};

const NestingCase kNesting[] = {
    {"TwentyThousandNestedTries", [] { return NestedTries(20000); }, Limit::BlockNesting},
    {"RecursionThroughTryBlocks", RecursionThroughTry, Limit::ScriptDepth},
};

class Nesting : public ::testing::TestWithParam<NestingCase> {};

TEST_P(Nesting, EndsTheScriptWithoutOverflowingTheStack) {
  const NestingCase& c = GetParam();
  std::vector<std::uint8_t> movie = ScriptMovie(c.code());
  PeakMeter meter;
  Lines lines = PlayMovie(movie, 2);
  EXPECT_EQ(lines, (Lines{Report(c.limit), "after", "next frame"}));
  EXPECT_LT(meter.Peak(), 32 * kMB);
}

INSTANTIATE_TEST_SUITE_P(Limits, Nesting, ::testing::ValuesIn(kNesting),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Limits, SpriteHoldingItselfStopsAtTheNestingCap) {
  MovieWriter m(6, 100, 100);
  TimelineWriter sprite;
  sprite.PlaceNew(1, 1).ShowFrame();
  m.DefineSprite(1, sprite);
  m.PlaceNew(1, 1).ShowFrame();
  m.DoAction(Actions().Trace("next frame").Stop()).ShowFrame();
  PeakMeter meter;
  EXPECT_EQ(PlayMovie(m.Bytes(), 2), (Lines{Report(Limit::Nesting), "next frame"}));
  EXPECT_LT(meter.Peak(), 4 * kMB);
}

// s = "x" doubled to 8 MB, then copies made from it until something stops the loop.
Actions StringFlood(bool distinct) {
  Actions a;
  a.Push({"s", "x"}).Op(op::SetVariable);
  for (int i = 0; i < 23; ++i)
    a.Push({"s", "s"}).Op(op::GetVariable).Push({"s"}).Op(op::GetVariable).Op(op::Add2).Op(op::SetVariable);
  a.Push({"arr", 0}).Op(op::InitArray).Op(op::SetVariable);
  auto top = a.NewLabel();
  a.Bind(top);
  a.Push({"s"}).Op(op::GetVariable);
  if (distinct) a.Push({"!"}).Op(op::Add2);  // a new 8 MB string each time
  a.Push({1, "arr"}).Op(op::GetVariable).Push({"push"}).Op(op::CallMethod).Op(op::Pop);
  a.Jump(top);
  return a;
}

TEST(Limits, DistinctLargeStringsStopAtTheScriptHeap) {
  std::vector<std::uint8_t> movie = ScriptMovie(StringFlood(true), true);
  EXPECT_LT(movie.size(), 400u);
  PeakMeter meter;
  Lines lines = PlayMovie(movie, 2);
  EXPECT_EQ(lines, (Lines{Report(Limit::ScriptHeap), "after", "next frame"}));
  // The heap cap, one string being made, and their copies while concatenating.
  EXPECT_LT(meter.Peak(), limits::kMaxScriptHeapBytes + 48 * kMB);
}

TEST(Limits, CopiesOfOneStringShareItsText) {
  // Before strings were shared every element held its own 8 MB copy.
  PeakMeter meter;
  Player p;
  Lines lines = PlayMovie(ScriptMovie(StringFlood(false)), 2, &p);
  EXPECT_EQ(lines, (Lines{Report(Limit::ActionBudget), "next frame"}));
  EXPECT_LT(meter.Peak(), 64 * kMB);
}

TEST(Limits, AllocationFailureEndsTheScriptNotThePlayer) {
  // A process memory limit below the script heap cap: the allocator fails first.
  std::vector<std::uint8_t> movie = ScriptMovie(StringFlood(true));
  Player p;
  Lines lines;
  p.onTrace = [&](const std::string& t) { lines.push_back(t); };
  p.Load(movie);
  gCeiling.store(gLive.load() + 64 * kMB);
  EXPECT_NO_THROW(p.Advance());
  gCeiling.store(0);
  EXPECT_NO_THROW(p.Advance());
  EXPECT_EQ(lines, (Lines{Report(Limit::Memory), "after", "next frame"}));
}

// ---- drawing ----

constexpr int W = 1920, H = 1080;
constexpr std::uint16_t kStageShape = 1, kRedShape = 2, kManyShapes = 3, kTile = 4;

void DefineRect(MovieWriter& m, std::uint16_t id, Rgba c) {
  ShapeBuilder b(3);
  b.Rectangle(0, 0, 640 * kTwips, 360 * kTwips, b.AddSolidFill(c));
  m.DefineShape(b.Build(id));
}

PlaceObject Mask(std::uint16_t depth, std::uint16_t clipDepth) {
  PlaceObject p;
  p.depth = depth;
  p.characterId = kStageShape;
  p.clipDepth = clipDepth;
  return p;
}

// Frame 2 clears the stage and shows a red rectangle over all of it.
void RedFrame(MovieWriter& m, int depths) {
  for (int d = 1; d <= depths; ++d) m.Remove(static_cast<std::uint16_t>(d));
  m.PlaceNew(static_cast<std::uint16_t>(depths + 1), kRedShape).ShowFrame();
}

std::vector<std::uint8_t> NestedMasks(int n) {
  MovieWriter m(8, 640, 360);
  DefineRect(m, kStageShape, {0, 0, 255, 255});
  DefineRect(m, kRedShape, {255, 0, 0, 255});
  // Every mask reaches over all the others: n layers open at once.
  for (int d = 1; d <= n; ++d) m.Place(Mask(static_cast<std::uint16_t>(d), static_cast<std::uint16_t>(n + 1)));
  m.PlaceNew(static_cast<std::uint16_t>(n + 1), kStageShape).ShowFrame();
  RedFrame(m, n + 1);
  return m.Bytes(true);
}

std::vector<std::uint8_t> SiblingMasks(int n) {
  MovieWriter m(8, 640, 360);
  DefineRect(m, kStageShape, {0, 0, 255, 255});
  DefineRect(m, kRedShape, {255, 0, 0, 255});
  ShapeBuilder tile(3);  // 20 px square at the centre of the stage
  tile.Rectangle(310 * kTwips, 170 * kTwips, 20 * kTwips, 20 * kTwips, tile.AddSolidFill({0, 0, 0, 255}));
  m.DefineShape(tile.Build(kTile));
  // Each mask covers only the object after it: one layer at a time.
  for (int i = 0; i < n; ++i) {
    auto d = static_cast<std::uint16_t>(2 * i + 1);
    PlaceObject mask = Mask(d, static_cast<std::uint16_t>(d + 1));
    mask.characterId = kTile;
    m.Place(mask);
    m.PlaceNew(static_cast<std::uint16_t>(d + 1), kStageShape);
  }
  m.ShowFrame();
  RedFrame(m, 2 * n);
  return m.Bytes(true);
}

// A sprite of 200 stage-sized rectangles placed 200 times: 40,000
// full-screen fills, tens of seconds of drawing.
std::vector<std::uint8_t> Overdraw() {
  MovieWriter m(8, 640, 360);
  DefineRect(m, kStageShape, {0, 0, 255, 255});
  DefineRect(m, kRedShape, {255, 0, 0, 255});
  TimelineWriter sprite;
  for (int d = 1; d <= 200; ++d) sprite.PlaceNew(static_cast<std::uint16_t>(d), kStageShape);
  sprite.ShowFrame();
  m.DefineSprite(kManyShapes, sprite);
  for (int d = 1; d <= 200; ++d) m.PlaceNew(static_cast<std::uint16_t>(d), kManyShapes);
  m.ShowFrame();
  RedFrame(m, 200);
  return m.Bytes(true);
}

// A narrow shape of 40,000 zig-zag edges, placed 200 times: few pixels, many edges.
std::vector<std::uint8_t> ManyEdges() {
  MovieWriter m(8, 640, 360);
  ShapeBuilder b(3);
  std::uint32_t fill = b.AddSolidFill({0, 0, 255, 255});
  b.Styles(0, fill, 0).MoveTo(0, 0);
  for (int i = 0; i < 20000; ++i) {
    b.LineTo(32 * kTwips, (i % 360) * kTwips);
    b.LineTo(0, (i % 360) * kTwips + kTwips);
  }
  m.DefineShape(b.Build(kStageShape));
  DefineRect(m, kRedShape, {255, 0, 0, 255});
  for (int d = 1; d <= 200; ++d) m.PlaceNew(static_cast<std::uint16_t>(d), kStageShape);
  m.ShowFrame();
  RedFrame(m, 200);
  return m.Bytes(true);
}

struct DrawCase {
  const char* name;
  std::vector<std::uint8_t> (*movie)();
  bool limited;  // the first frame reaches a limit
  Limit limit;
  std::size_t maxPeakMB;  // beside the 8 MB canvas
};

const DrawCase kDraw[] = {
    {"ThreeHundredNestedMasks", [] { return NestedMasks(300); }, true, Limit::Layers,
     limits::kMaxLayerPixels * 4 / kMB + 16},
    {"ThreeHundredSiblingMasks", [] { return SiblingMasks(300); }, false, Limit::Layers, 32},
    {"FortyThousandFullScreenFills", Overdraw, true, Limit::DrawPixels, 32},
    {"ShapesOfManyEdges", ManyEdges, true, Limit::DrawEdges, 64},
};

class Drawing : public ::testing::TestWithParam<DrawCase> {};

TEST_P(Drawing, FrameEndsWithinItsBudgetAndTheNextOneDraws) {
  const DrawCase& c = GetParam();
  std::vector<std::uint8_t> movie = c.movie();
  EXPECT_LT(movie.size(), 8000u);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(W) * H);
  raster::Canvas canvas(pixels.data(), W, H, W);
  Player p;
  Lines lines;
  p.onTrace = [&](const std::string& t) { lines.push_back(t); };
  PeakMeter meter;
  p.Load(movie);
  p.Advance();
  p.Render(canvas);
  EXPECT_LT(meter.Peak(), c.maxPeakMB * kMB);
  if (c.limited) {
    EXPECT_EQ(lines, (Lines{Report(c.limit)}));
  } else {
    EXPECT_EQ(lines, Lines{});
    EXPECT_EQ(pixels[static_cast<std::size_t>(H / 2) * W + W / 2], 0xFF0000FFu);  // blue shown through its mask
  }
  p.Advance();
  p.Render(canvas);
  EXPECT_EQ(pixels[static_cast<std::size_t>(H / 2) * W + W / 2], 0xFFFF0000u);  // the red frame
  EXPECT_EQ(lines.size(), c.limited ? 1u : 0u);  // reported once
}

INSTANTIATE_TEST_SUITE_P(Limits, Drawing, ::testing::ValuesIn(kDraw),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- bitmaps ----

using Bytes = std::vector<std::uint8_t>;

// zlib data of n zero bytes, made once per size.
const Bytes& Zeros(std::size_t n) {
  static std::map<std::size_t, Bytes> made;
  auto it = made.find(n);
  if (it == made.end()) it = made.emplace(n, Zlib(Bytes(n, 0))).first;
  return it->second;
}

// A movie whose one shape fills the stage with bitmap `id`.
void FillWithBitmap(MovieWriter& m, std::uint16_t id) {
  ShapeBuilder b(3);
  b.Rectangle(0, 0, 200 * kTwips, 200 * kTwips, b.AddFill(BitmapFill(id, Matrix{kTwips, 0, 0, kTwips, 0, 0})));
  m.DefineShape(b.Build(500));
  m.PlaceNew(1, 500).ShowFrame();
}

void LosslessTag(MovieWriter& m, std::uint16_t id, int w, int h, const Bytes& zlibData) {
  BitWriter body;
  body.U16(id);
  body.U8(5);
  body.U16(static_cast<std::uint16_t>(w));
  body.U16(static_cast<std::uint16_t>(h));
  body.Bytes(zlibData);
  m.Tag(36, body.Take(), true);
}

// Claims 8192 x 8192 pixels (past the one-bitmap limit) in a few bytes.
Bytes HugeLossless() {
  MovieWriter m(8, 200, 200);
  LosslessTag(m, 1, 8192, 8192, Zeros(1 << 20));
  FillWithBitmap(m, 1);
  return m.Bytes(true);
}

// Six 4096 x 2048 bitmaps of compressed zeros: four fill the movie's
// bitmap memory, the last two are refused.
Bytes ManyLargeBitmaps() {
  MovieWriter m(8, 200, 200);
  for (std::uint16_t id = 1; id <= 6; ++id) LosslessTag(m, id, 4096, 2048, Zeros(std::size_t{4096} * 2048 * 4));
  FillWithBitmap(m, 6);
  return m.Bytes(true);
}

// A two-entry palette whose pixels all use index 255.
Bytes PaletteIndexesPastTheTable() {
  MovieWriter m(8, 200, 200);
  Bytes raw = {255, 0, 0, 0, 255, 0};
  raw.resize(raw.size() + 64 * 64, 255);
  DefineBitsLossless(m, 1, 1, 3, 64, 64, raw, 1);
  FillWithBitmap(m, 1);
  return m.Bytes(true);
}

// A small JPEG whose frame header claims 60000 x 60000 pixels.
Bytes JpegClaimingHugeSize() {
  Bytes jpeg = EncodeJpeg(8, 8, Bytes(8 * 8 * 3, 128));
  for (std::size_t i = 2; i + 8 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      jpeg[i + 5] = jpeg[i + 7] = 0xEA;  // height and width 0xEA60
      jpeg[i + 6] = jpeg[i + 8] = 0x60;
      break;
    }
  MovieWriter m(8, 200, 200);
  DefineBitsJpeg2(m, 1, jpeg);
  FillWithBitmap(m, 1);
  return m.Bytes(true);
}

void PngChunk(Bytes& png, const char* type, const Bytes& data) {
  const std::uint32_t n = static_cast<std::uint32_t>(data.size());
  png.insert(png.end(), {static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
                         static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)});
  const std::size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  const uLong crc = crc32(0, png.data() + start, static_cast<uInt>(png.size() - start));
  png.insert(png.end(), {static_cast<std::uint8_t>(crc >> 24), static_cast<std::uint8_t>(crc >> 16),
                         static_cast<std::uint8_t>(crc >> 8), static_cast<std::uint8_t>(crc)});
}

// A 16 x 16 PNG whose image data inflates to 64 MB.
Bytes PngBomb() {
  Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  PngChunk(png, "IHDR", {0, 0, 0, 16, 0, 0, 0, 16, 8, 6, 0, 0, 0});
  PngChunk(png, "IDAT", Zeros(std::size_t{64} << 20));
  PngChunk(png, "IEND", {});
  MovieWriter m(8, 200, 200);
  DefineBitsJpeg2(m, 1, png);
  FillWithBitmap(m, 1);
  return m.Bytes(true);
}

// A JPEG with an alpha plane that inflates to 64 MB: only the picture's
// 64 bytes of it are read.
Bytes AlphaBomb() {
  MovieWriter m(8, 200, 200);
  Bytes tagBody;
  {
    BitWriter w;
    const Bytes jpeg = EncodeJpeg(8, 8, Bytes(8 * 8 * 3, 128));
    w.U16(2);
    w.U32(static_cast<std::uint32_t>(jpeg.size()));
    w.Bytes(jpeg);
    w.Bytes(Zeros(std::size_t{64} << 20));
    tagBody = w.Take();
  }
  m.Tag(35, tagBody, true);
  FillWithBitmap(m, 2);
  return m.Bytes(true);
}

struct BitmapCase {
  const char* name;
  Bytes (*movie)();
  std::size_t refused;    // bitmaps left without pixels, each with a warning
  std::size_t maxPeakMB;  // beside the canvas
  std::uint32_t centre;   // the stage's centre after the fill: nothing it may show
};

const BitmapCase kBitmaps[] = {
    {"HugeLossless", HugeLossless, 1, 8, 0xFFFFFFFF},
    // The kept bitmaps, and one being decoded beside its inflated data.
    {"ManyLargeBitmaps", ManyLargeBitmaps, 2, limits::kMaxMovieBitmapPixels * 4 / kMB + 80, 0xFFFFFFFF},
    {"PaletteIndexesPastTheTable", PaletteIndexesPastTheTable, 0, 8, 0xFFFFFFFF},  // transparent
    {"JpegClaimingHugeSize", JpegClaimingHugeSize, 1, 8, 0xFFFFFFFF},
    {"PngBomb", PngBomb, 1, 8, 0xFFFFFFFF},
    {"AlphaBomb", AlphaBomb, 0, 8, 0xFFFFFFFF},  // decoded: the alpha plane is zeros
};

class HostileBitmaps : public ::testing::TestWithParam<BitmapCase> {};

TEST_P(HostileBitmaps, RefusedOrDecodedWithinTheirMemory) {
  const BitmapCase& c = GetParam();
  const Bytes movie = c.movie();
  {
    PeakMeter meter;
    const Movie parsed = ParseMovie(movie);
    EXPECT_EQ(parsed.warnings.size(), c.refused);
    std::size_t withoutPixels = 0;
    for (const auto& [id, ch] : parsed.characters)
      withoutPixels += ch.kind == Character::Kind::Bitmap && !ch.bitmap;
    EXPECT_EQ(withoutPixels, c.refused);
    EXPECT_LT(meter.Peak(), c.maxPeakMB * kMB + movie.size() * 2);
  }
  std::vector<std::uint32_t> pixels(200 * 200, 0xFFFFFFFF);
  raster::Canvas canvas(pixels.data(), 200, 200, 200);
  Player p;
  p.SetBackgroundColor(0xFFFFFF);
  p.Load(movie);
  p.Advance();
  p.Render(canvas);
  EXPECT_EQ(pixels[100 * 200 + 100], c.centre);
}

INSTANTIATE_TEST_SUITE_P(Limits, HostileBitmaps, ::testing::ValuesIn(kBitmaps),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- texts: glyph indexes, HTML nesting, huge fonts ----

constexpr std::uint16_t kFont = 10, kField = 11, kText = 12;

std::vector<std::uint8_t> TextMovie(const std::function<void(test::MovieWriter&)>& body) {
  test::MovieWriter m(8, 640, 360);
  DefineRect(m, kRedShape, {255, 0, 0, 255});
  test::DefineFont(m, test::BoxFont(kFont, 3, u"AB "));
  body(m);
  m.ShowFrame();
  RedFrame(m, 2);
  return m.Bytes(true);
}

EditText HostileField(const std::string& text, bool html) {
  EditText e;
  e.id = kField;
  e.bounds = {0, 400 * 20, 0, 300 * 20};
  e.fontId = kFont;
  e.useOutlines = true;
  e.wordWrap = e.multiline = true;
  e.html = html;
  e.initialText = text;
  return e;
}

struct TextCase {
  const char* name;
  std::vector<std::uint8_t> (*movie)();
};

const TextCase kTexts[] = {
    {"GlyphIndexesPastTheFont",
     [] {
       return TextMovie([](test::MovieWriter& m) {
         StaticText t;
         t.id = kText;
         t.bounds = {0, 8000, 0, 6000};
         TextRecord r;
         r.fontId = kFont;
         r.height = 400;
         r.glyphs = {{0xFFFF, 100}, {2, 100}, {3, -100}, {1000000, 0}};
         TextRecord missing;
         missing.fontId = 77;  // no such font
         missing.height = 400;
         missing.glyphs = {{0, 100}};
         t.records = {r, missing};
         test::DefineText(m, t);
         m.PlaceNew(1, kText);
       });
     }},
    {"HtmlOfAHundredThousandNestedTags",
     [] {
       return TextMovie([](test::MovieWriter& m) {
         std::string html;
         for (int i = 0; i < 20000; ++i) html += "<p><font size='+9'><b><i><u>A";
         test::DefineEditText(m, HostileField(html, true));
         m.PlaceNew(1, kField);
       });
     }},
    {"HugeFontSizes",
     [] {
       return TextMovie([](test::MovieWriter& m) {
         EditText e = HostileField("<font size='99999999'>AB AB</font>", true);
         e.height = 0xFFFF;
         test::DefineEditText(m, e);
         StaticText t;
         t.id = kText;
         TextRecord r;
         r.fontId = kFont;
         r.height = 0xFFFF;
         r.glyphs = {{0, 0x7FFF}, {1, -0x7FFF}};
         t.records = {r};
         t.matrix = test::ScaleRotate(1000, 1000, 0, 0, 0);
         test::DefineText(m, t);
         m.PlaceNew(1, kField).PlaceNew(2, kText);
       });
     }},
    {"ScriptSetsAMegabyteOfText",
     [] {
       return TextMovie([](test::MovieWriter& m) {
         test::DefineEditText(m, HostileField("A", false));
         m.PlaceNew(1, kField, {}, "f");
         // t = "AB "; repeated doubling to 3 MB, then f.text = t.
         test::Actions a;
         a.Push({"t", "AB "}).Op(avm1::Op::SetVariable);
         for (int i = 0; i < 20; ++i)
           a.Push({"t", "t"}).Op(avm1::Op::GetVariable).Push({"t"}).Op(avm1::Op::GetVariable)
               .Op(avm1::Op::Add2).Op(avm1::Op::SetVariable);
         a.Push({"f"}).Op(avm1::Op::GetVariable).Push({"text", "t"}).Op(avm1::Op::GetVariable)
             .Op(avm1::Op::SetMember);
         m.DoAction(a);
       });
     }},
};

class Texts : public ::testing::TestWithParam<TextCase> {};

TEST_P(Texts, PlayWithinBoundsAndTheNextFrameDraws) {
  std::vector<std::uint8_t> movie = GetParam().movie();
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(W) * H);
  raster::Canvas canvas(pixels.data(), W, H, W);
  Player p;
  PeakMeter meter;
  p.Load(movie);
  p.Advance();
  p.Render(canvas);
  EXPECT_LT(meter.Peak(), 256 * kMB);
  p.Advance();
  p.Render(canvas);
  EXPECT_EQ(pixels[static_cast<std::size_t>(H / 2) * W + W / 2], 0xFFFF0000u);  // the red frame
}

INSTANTIATE_TEST_SUITE_P(Limits, Texts, ::testing::ValuesIn(kTexts),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace swf
