#pragma once
// Every resource cap a movie can push, in one place. Each is counted where
// the work happens; reaching one ends the running script (or the frame's
// drawing) cleanly, is reported once through the trace callback, and the
// next frame plays. The numbers leave room for the largest real movies.
#include <cstddef>
#include <cstdint>

namespace swf::limits {

// ---- the file ----
// Uncompressed movie bytes: the largest real movies are a few MB.
inline constexpr std::size_t kMaxMovieSize = 64u << 20;
// Frames per timeline: an hour of animation at 4 fps.
inline constexpr std::size_t kMaxFrames = 16000;
// Place/remove/action tags of the whole movie: far above any real file.
inline constexpr std::size_t kMaxControlTags = 1u << 20;
// One bitmap: at most 8192 pixels a side and 16M pixels (64 MB decoded),
// beyond any photograph a screen saver shows.
inline constexpr int kMaxBitmapSide = 8192;
inline constexpr std::uint64_t kMaxBitmapPixels = 16u << 20;
// Decoded bitmaps of one movie together: 32M pixels (128 MB), so that a
// small file of compressed bitmaps cannot exhaust a 32-bit process.
inline constexpr std::uint64_t kMaxMovieBitmapPixels = 32u << 20;

// ---- the display list ----
// Clip nesting (sprites in sprites): real movies stay under ten.
inline constexpr int kMaxNesting = 32;
// Display objects on the stage at once: busy particle movies use a few thousand.
inline constexpr std::size_t kMaxDisplayObjects = 50000;

// ---- scripts ----
// Actions and timeline tags per frame tick: a busy frame runs a few thousand.
inline constexpr std::size_t kActionBudget = 200000;
// Values on the script stack.
inline constexpr std::size_t kMaxStack = 100000;
// Live script objects (plain, arrays, functions, scopes).
inline constexpr std::size_t kMaxScriptObjects = 200000;
// Bytes of strings, arrays and objects the scripts hold together: games
// keep a few MB of tables; this stays well inside a 32-bit process.
inline constexpr std::size_t kMaxScriptHeapBytes = 128u << 20;
// One string: a long text field or a joined table.
inline constexpr std::size_t kMaxStringLength = 16u << 20;
// Elements of one array.
inline constexpr std::size_t kMaxArrayLength = 1u << 20;
// Nested script entries of every kind on the machine stack: function and
// native calls, try blocks, call() of frame code. Recursive scripts in
// real movies stop at a few dozen; 256 levels fit a 1 MB thread stack.
inline constexpr int kMaxScriptDepth = 256;
// try and with blocks open at once in one piece of code.
inline constexpr int kMaxBlockNesting = 64;
// Prototype links followed when looking up a member.
inline constexpr int kMaxProtoChain = 256;
// setInterval timers alive at once.
inline constexpr std::size_t kMaxIntervals = 1000;
// Bytes one shared object keeps on disk, as the original's default per site.
inline constexpr std::size_t kMaxSharedObjectBytes = 100u << 10;
// Shared objects one movie opens.
inline constexpr std::size_t kMaxSharedObjects = 64;
// One text file XML or LoadVars loads: as long as a script string may be.
inline constexpr std::size_t kMaxLoadedTextBytes = kMaxStringLength;
// Loads waiting for their onData at once; later ones are dropped.
inline constexpr std::size_t kMaxPendingLoads = 256;

// ---- drawing, per rendered frame ----
// Shape edges handed to the rasterizer (before curves are flattened).
inline constexpr std::size_t kMaxShapeEdgesPerFrame = 4u << 20;
// Rasterizer work: flattened edges times the bands they are swept in.
inline constexpr std::uint64_t kMaxRasterEdgesPerFrame = 32u << 20;
// Pixels covered by fills, strokes, mask and blend layers: about fifty
// full-screen layers at 1920 x 1080, under a second of drawing.
inline constexpr std::uint64_t kMaxPixelsPerFrame = 100u << 20;
// Edges one clip's script drawing may hold; later lines and curves are
// dropped. Each edge is also counted in the script heap.
inline constexpr std::size_t kMaxDrawnEdges = 1u << 18;
// Mask and blend layers open at once (each is canvas-sized).
inline constexpr std::size_t kMaxOpenLayers = 32;
// Their pixels together: 23 layers at 1920 x 1080, 5 at 3840 x 2160 (192 MB).
inline constexpr std::uint64_t kMaxLayerPixels = 48u << 20;

// ---- surface filters, per rendered frame ----
// Box radius of one blur pass, in device pixels: a 255-pixel blur at the
// movie's own size is radius 127. Scaled up further, the blur stays here,
// so a 255-pixel blur at 4K costs no more than at 1080p times the area.
inline constexpr int kMaxBlurRadius = 128;
// Passes of one blur (the quality): the file has room for 31; the
// original offers 1 to 15, and 3 is its highest named quality.
inline constexpr int kMaxBlurPasses = 15;
// How far one object's filters together may reach past it, in device
// pixels: this sizes its offscreen picture (the canvas plus this margin).
inline constexpr int kMaxFilterReach = 512;
// Blur work: pixels swept by one pass along one axis. A full-screen blur
// of quality 3 at 3840 x 2160 takes about 60M; past the budget a blur
// runs fewer passes (at least one) and then none, so no frame stalls.
inline constexpr std::uint64_t kMaxBlurWorkPerFrame = 128u << 20;
// Filtered pictures kept between frames for objects that did not change.
inline constexpr std::uint64_t kMaxCachedFilterPixels = 32u << 20;
// A script's BitmapData.applyFilter: the picture it filters, the bitmap's
// rectangle with the filter's reach around it. Room for a 4096 x 4096
// bitmap under a 255-pixel blur of quality 3 (4858 x 4858).
inline constexpr std::uint64_t kMaxFilterImagePixels = 24u << 20;

// ---- sound ----
// Sounds playing at once (event sounds and streams): the original mixes 32.
inline constexpr std::size_t kMaxVoices = 32;
// Decoded frames a voice holds ahead of the output: about a second.
inline constexpr std::size_t kMaxVoiceBufferFrames = 48000;
// A sound file a script loads: an hour of 128 kbit/s MP3.
inline constexpr std::size_t kMaxLoadedSoundBytes = 64u << 20;
// Sound files loaded and kept at once (each Sound object keeps its last).
inline constexpr std::size_t kMaxLoadedSounds = 64;

}  // namespace swf::limits

#include <functional>
#include <string>

namespace swf {

// Which cap a movie ran into.
enum class Limit : std::uint8_t {
  ActionBudget, ScriptDepth, BlockNesting, ScriptStack, ScriptObjects, ScriptHeap, StringLength,
  Intervals, DisplayObjects, Nesting, DrawEdges, DrawPixels, Layers, Memory, Voices, Count
};

// Tells the host once per movie and kind, through its trace callback.
class LimitReport {
 public:
  explicit LimitReport(std::function<void(const std::string&)> trace = {}) : trace_(std::move(trace)) {}
  void Hit(Limit l);
  bool Seen(Limit l) const { return seen_ & (1u << static_cast<unsigned>(l)); }
  static const char* Describe(Limit l);

 private:
  std::function<void(const std::string&)> trace_;
  std::uint32_t seen_ = 0;
};

}  // namespace swf
