// Stroker: turns each sub-path into outline loops that, filled non-zero,
// give the stroke. An open sub-path becomes one loop: its left offset
// forwards, the end cap, its right offset backwards, the start cap. A closed
// one becomes two loops, one per side, with joins all round.
//
// Joins: on the inside of a turn the offsets meet at the intersection of the
// two offset lines when both segments are long enough to hold it, and
// otherwise are connected through the joint itself; either way every piece
// of the outline winds the same way, so non-zero fills their union. On the
// outside of a turn the join style applies; vertices inside a flattened
// curve always get round joins, and turns so slight that all styles agree
// to within a twentieth of a pixel take the plain intersection point.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "swf/raster/RasterInternal.h"

namespace swf::raster::detail {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kArcTolerance = Path::kTolerance;
constexpr double kSlightTurn = 0.05;  // pixels
constexpr int kMaxArcSteps = 256;

DPoint operator+(DPoint a, DPoint b) { return {a.x + b.x, a.y + b.y}; }
DPoint operator-(DPoint a, DPoint b) { return {a.x - b.x, a.y - b.y}; }
DPoint operator*(DPoint a, double k) { return {a.x * k, a.y * k}; }
double Dot(DPoint a, DPoint b) { return a.x * b.x + a.y * b.y; }
double Cross(DPoint a, DPoint b) { return a.x * b.y - a.y * b.x; }
DPoint Normal(DPoint d) { return {-d.y, d.x}; }

class Stroker {
 public:
  Stroker(const Stroke& stroke, double canvasWidth, double canvasHeight, bool aliased, Path& out)
      : out_(out), canvasW_(canvasWidth), canvasH_(canvasHeight), aliased_(aliased) {
    double w = std::isnan(stroke.width) ? 1.0 : std::clamp(static_cast<double>(stroke.width), 1.0, 1e7);
    h_ = w / 2;
    startCap_ = stroke.startCap;
    endCap_ = stroke.endCap;
    join_ = stroke.join;
    miterLimit_ = std::isnan(stroke.miterLimit) ? 1.0 : std::clamp(static_cast<double>(stroke.miterLimit), 1.0, 1e4);
  }

  void Move(DPoint p) {
    Finish();
    Add(p, false);
  }
  void Line(DPoint, DPoint b) {
    drew_ = true;
    Add(b, false);
  }
  void Quad(DPoint p0, DPoint p1, DPoint p2) {
    drew_ = true;
    const int n = QuadPieces(p0, p1, p2, Path::kTolerance);
    for (int i = 1; i < n; ++i) Add(QuadAt(p0, p1, p2, static_cast<double>(i) / n), true);
    Add(p2, false);
  }

  void Finish() {
    if (drew_ && !pts_.empty() && Visible()) Emit();
    pts_.clear();
    smooth_.clear();
    drew_ = false;
  }

 private:
  void Add(DPoint p, bool smooth) {
    if (!pts_.empty()) {
      const DPoint d = p - pts_.back();
      if (d.x * d.x + d.y * d.y < 1e-12) return;
    }
    pts_.push_back(p);
    smooth_.push_back(smooth);
  }

  // Could any of this sub-path's stroke land on the canvas?
  bool Visible() const {
    if (std::isinf(canvasW_) || std::isinf(canvasH_)) return true;  // no canvas in this space
    double x0 = pts_[0].x, x1 = x0, y0 = pts_[0].y, y1 = y0;
    for (const DPoint& p : pts_) {
      x0 = std::min(x0, p.x);
      x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y);
      y1 = std::max(y1, p.y);
    }
    const double reach = h_ * std::max(miterLimit_, 1.5) + 2;
    return x1 + reach > 0 && y1 + reach > 0 && x0 - reach < canvasW_ && y0 - reach < canvasH_;
  }

  void Emit() {
    const std::size_t n = pts_.size();
    if (n == 1) {
      EmitDot(pts_[0]);
      return;
    }
    const DPoint gap = pts_.back() - pts_.front();
    if (n >= 3 && gap.x * gap.x + gap.y * gap.y < 1e-8) {
      pts_.pop_back();
      smooth_.pop_back();
      smooth_[0] = false;
      EmitClosedSide(true);
      std::reverse(pts_.begin(), pts_.end());
      std::reverse(smooth_.begin(), smooth_.end());
      EmitClosedSide(false);
      return;
    }
    EmitOpenSide(true, endCap_);
    std::reverse(pts_.begin(), pts_.end());
    std::reverse(smooth_.begin(), smooth_.end());
    EmitOpenSide(false, startCap_);
    Close();
  }

  // Lengths and unit directions of the segments of pts_ (closed: the
  // segment back to the start comes last).
  void Directions(bool closed) {
    const std::size_t n = pts_.size(), segs = closed ? n : n - 1;
    dirs_.resize(segs);
    lens_.resize(segs);
    for (std::size_t i = 0; i < segs; ++i) {
      const DPoint d = pts_[(i + 1) % n] - pts_[i];
      const double len = std::sqrt(d.x * d.x + d.y * d.y);
      lens_[i] = len;
      dirs_[i] = len > 0 ? d * (1 / len) : DPoint{1, 0};
    }
  }

  void EmitOpenSide(bool first, Cap cap) {
    Directions(false);
    const std::size_t n = pts_.size();
    if (first) loopStart_ = true;
    Out(pts_[0] + Normal(dirs_[0]) * h_);
    for (std::size_t j = 1; j + 1 < n; ++j)
      EmitJoin(pts_[j], dirs_[j - 1], dirs_[j], lens_[j - 1], lens_[j], smooth_[j], first);
    const DPoint end = pts_[n - 1], d = dirs_[n - 2];
    Out(end + Normal(d) * h_);
    EmitCap(end, d, cap);
  }

  void EmitClosedSide(bool first) {
    Directions(true);
    const std::size_t n = pts_.size();
    loopStart_ = true;
    for (std::size_t j = 0; j < n; ++j) {
      const std::size_t prev = (j + n - 1) % n;
      EmitJoin(pts_[j], dirs_[prev], dirs_[j], lens_[prev], lens_[j], smooth_[j], first);
    }
    Close();
  }

  // From p + h*N(d) round to p - h*N(d), beyond the end p.
  void EmitCap(DPoint p, DPoint d, Cap cap) {
    const DPoint n = Normal(d) * h_;
    switch (cap) {
      case Cap::None:
        break;
      case Cap::Square:
        Out(p + n + d * h_);
        Out(p - n + d * h_);
        break;
      case Cap::Round:
        Arc(p, Normal(d), -kPi);
        break;
    }
    Out(p - n);
  }

  // A sub-path of one point: a dot in the shape of the start cap.
  void EmitDot(DPoint p) {
    loopStart_ = true;
    if (startCap_ == Cap::Round) {
      Out(p + DPoint{h_, 0});
      Arc(p, {1, 0}, 2 * kPi);
    } else if (startCap_ == Cap::Square) {
      Out(p + DPoint{-h_, -h_});
      Out(p + DPoint{h_, -h_});
      Out(p + DPoint{h_, h_});
      Out(p + DPoint{-h_, h_});
    } else {
      return;
    }
    Close();
  }

  // The left offset (side of N) passing the joint p from direction da to db.
  // `forward` breaks the tie of an exact reversal, which has no inside: the
  // first pass takes it as outside, the return pass as inside.
  void EmitJoin(DPoint p, DPoint da, DPoint db, double la, double lb, bool smooth, bool forward) {
    const double cross = Cross(da, db), dot = Dot(da, db);
    const DPoint na = Normal(da), nb = Normal(db);
    const bool reversal = cross == 0 && dot < 0;
    const bool inside = reversal ? !forward : cross > 0;
    const double opening = 1 + dot;  // 0 for a reversal, 2 for straight on
    if (inside) {
      const double reach = opening > 1e-9 ? h_ * std::fabs(cross) / opening : 1e300;
      if (reach <= la && reach <= lb) {
        Out(p + (na + nb) * (h_ / opening));
      } else {
        Out(p + na * h_);
        Out(p);
        Out(p + nb * h_);
      }
      return;
    }
    if (dot > 0) {
      const double cosHalf = std::sqrt(opening / 2);
      if (h_ * (1 / cosHalf - cosHalf) <= kSlightTurn) {
        Out(p + (na + nb) * (h_ / opening));
        return;
      }
    }
    const Join style = smooth ? Join::Round : join_;
    Out(p + na * h_);
    if (style == Join::Round) {
      Arc(p, na, reversal ? -kPi : std::atan2(cross, dot));
    } else if (style == Join::Miter) {
      Miter(p, da, db, na, nb, opening);
    }
    Out(p + nb * h_);
  }

  // The points between the two offset ends of a miter join: its tip, or
  // where the cut at miterLimit * h from the joint meets the offset lines.
  void Miter(DPoint p, DPoint da, DPoint db, DPoint na, DPoint nb, double opening) {
    const double limit = miterLimit_ * h_;
    DPoint u = da;  // outward bisector
    if (opening > 1e-6) {
      const double cosHalf = std::sqrt(opening / 2);
      if (h_ / cosHalf <= limit) {
        Out(p + (na + nb) * (h_ / opening));
        return;
      }
      const DPoint s = na + nb;
      u = s * (1 / std::sqrt(Dot(s, s)));
    }
    const double along = Dot(da, u);
    if (!(along > 1e-12)) return;
    const double t = (limit - h_ * Dot(na, u)) / along;
    if (!(t > 0)) return;  // the cut lies inside the bevel
    Out(p + na * h_ + da * t);
    Out(p + nb * h_ - db * t);
  }

  // Points of the circle of radius h about c, from direction `from` turned
  // by `sweep` radians, both ends excluded. Antialiased, the points sit a
  // little outside the circle so that the chords straddle it instead of
  // cutting inside; aliased, they lie on it, so no centre outside the
  // circle is taken in.
  void Arc(DPoint c, DPoint from, double sweep) {
    const double step = h_ > kArcTolerance ? 2 * std::acos(1 - kArcTolerance / h_) : kPi / 2;
    const int n = std::clamp(static_cast<int>(std::ceil(std::fabs(sweep) / std::min(step, kPi / 2))), 1,
                             kMaxArcSteps);
    const double r = aliased_ ? h_ : h_ * (1 + (1 - std::cos(sweep / n / 2)) / 2);
    const double a0 = std::atan2(from.y, from.x);
    for (int k = 1; k < n; ++k) {
      const double a = a0 + sweep * k / n;
      Out(c + DPoint{std::cos(a), std::sin(a)} * r);
    }
  }

  void Out(DPoint p) {
    const Point q{static_cast<float>(p.x), static_cast<float>(p.y)};
    if (loopStart_) {
      out_.MoveTo(q);
      first_ = q;
      loopStart_ = false;
    } else {
      out_.LineTo(q);
    }
  }
  void Close() {
    if (!loopStart_) out_.LineTo(first_);
    loopStart_ = true;
  }

  Path& out_;
  double canvasW_, canvasH_;
  bool aliased_;
  double h_ = 0.5, miterLimit_ = 1;
  Cap startCap_ = Cap::Round, endCap_ = Cap::Round;
  Join join_ = Join::Round;

  std::vector<DPoint> pts_;
  std::vector<bool> smooth_;
  std::vector<DPoint> dirs_;
  std::vector<double> lens_;
  bool drew_ = false;
  bool loopStart_ = true;
  Point first_;
};

}  // namespace

void StrokeOutline(const Path& path, const Stroke& stroke, float canvasWidth, float canvasHeight, bool aliased,
                   Path& out) {
  Stroker stroker(stroke, canvasWidth, canvasHeight, aliased, out);
  WalkPath(path, stroker);
  stroker.Finish();
}

}  // namespace swf::raster::detail
