// The canvas script writer: shapes that are neither characters nor images
// (slanted cell backgrounds, box backgrounds and borders) written as a
// drawing script for the host's interpreter.
#include <algorithm>
#include <charconv>
#include <cstring>

#include "engine/bvf/zkbvf.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkhost.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Half of a corner's right angle. Adjoining sides share a rounded corner at its middle, so radius
// times this value is the arc length that belongs to one side.
constexpr double kQuarter = kPi / 4;

ZkMemPool* pool_of(ZkEngineContext* ctx) { return ctx && ctx->globals ? &ctx->globals->pool : nullptr; }

// Saturates where a plain cast would wrap: 40000 becomes 32767 and not a negative coordinate.
int16_t clamp16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

// One statement group formatted into the writer's line buffer. Numbers go
// through std::to_chars, so the C locale plays no part.
class Line {
 public:
  // The buffer is borrowed and must hold kCanvasLineBufferSize bytes. Each Line starts writing at
  // its beginning, so one group has to be appended to the script before the next is started on the
  // same writer.
  explicit Line(char* buffer) : buffer_(buffer) {}

  Line& text(const char* s) {
    size_t n = std::strlen(s);
    // used_ never exceeds kRoom, so the subtraction cannot wrap. Once set, overflow_ stays set,
    // and later pieces are dropped so that no group with a hole in it comes out.
    if (overflow_ || n > kRoom - used_) {
      overflow_ = true;
      return *this;
    }
    std::memcpy(buffer_ + used_, s, n);
    used_ += n;
    return *this;
  }
  Line& number(int32_t v) { return put(std::to_chars(buffer_ + used_, buffer_ + kRoom, v)); }
  // Fixed notation with six decimals rules out exponents in the script: a quarter of pi is written
  // as 0.785398.
  Line& angle(double v) {
    return put(std::to_chars(buffer_ + used_, buffer_ + kRoom, v, std::chars_format::fixed, 6));
  }
  // Writes the quotes, the semicolon and the line end too, so the caller supplies just the
  // assignment's left side, such as "context.fillStyle=".
  Line& rgb(const uint8_t* c) {
    return text("'rgb(").number(c[0]).text(",").number(c[1]).text(",").number(c[2]).text(")';\n");
  }
  Line& point(const char* verb, int32_t x, int32_t y) {
    return text(verb).number(x).text(",").number(y).text(");\n");
  }
  // The text, or null when the group did not fit.
  const char* finish() {
    if (overflow_) return nullptr;
    buffer_[used_] = 0;
    return buffer_;
  }

 private:
  static constexpr size_t kRoom = kCanvasLineBufferSize - 1;  // the terminator's byte kept
  // Takes the end pointer from to_chars as the new length, since to_chars writes no terminator;
  // finish adds that. A number that does not fit sets the overflow mark.
  Line& put(std::to_chars_result r) {
    if (overflow_ || r.ec != std::errc()) overflow_ = true;
    else used_ = static_cast<size_t>(r.ptr - buffer_);
    return *this;
  }
  char* buffer_;
  size_t used_ = 0;
  bool overflow_ = false;
};

// A group that overflowed adds nothing to the script, so the text never ends in half a statement.
int32_t append(ZkEngineContext* ctx, CanvasScriptWriter* w, Line& line) {
  const char* text = line.finish();
  if (!text) return ZK_ERR_GENERAL;
  return eng_bytebuf_append_str(ctx, &w->text, text);
}

// Fixed statements go through the same line buffer, so this must not be called while another Line
// of the writer is still being built.
int32_t append(ZkEngineContext* ctx, CanvasScriptWriter* w, const char* statements) {
  Line line(w->line);
  line.text(statements);
  return append(ctx, w, line);
}

// The holder handed to the host is the address of the target pointer.
int32_t run(CanvasScriptWriter* w) {
  return xsw_run_canvas_script(reinterpret_cast<char*>(w->text.data), &w->target);
}

// One writer serves the background and up to four sides, and each of them is run as its own
// script, so each begins with this call.
int32_t reset(ZkEngineContext* ctx, CanvasScriptWriter* w) {
  return eng_bytebuf_reserve(ctx, &w->text, 4096, w->text.capacity, 4096);
}

uint32_t corner_packed(const CanvasScriptWriter* w, int corner) {
  return bvf_pack16(w->corners[corner].point[0], w->corners[corner].point[1]);
}

// A corner's point moved inward by d along both sides.
void inset_point(const CanvasScriptWriter* w, int corner, int32_t d, int32_t* x, int32_t* y) {
  // Both offsets are d, so it does not matter which axis the corner gives to h or l. The top right
  // corner (100, 20) with d = 5 gives (95, 25).
  uint32_t out = 0;
  bvf_canvas_corner_point(bvf_pack16(d, d), corner, corner_packed(w, corner), &out);
  *x = bvf_low16(out);
  *y = bvf_high16(out);
}

// The statements of one outline; the first point opens the subpath.
class Outline {
 public:
  // Both pointers are borrowed for the life of the outline. Statements are appended to the
  // writer's script as they are made; the outline itself stores just its progress and the first
  // failure.
  Outline(ZkEngineContext* ctx, CanvasScriptWriter* w) : ctx_(ctx), w_(w) {}

  void point(int32_t x, int32_t y) {
    Line line(w_->line);
    line.point(started_ ? "context.lineTo(" : "context.moveTo(", x, y);
    emit(line);
  }
  // A canvas arc joins the current point to its own start with a straight line, so callers need no
  // lineTo before it. reverse selects the anticlockwise direction.
  void arc(int32_t x, int32_t y, int32_t r, double a1, double a2, bool reverse) {
    Line line(w_->line);
    line.text("context.arc(").number(x).text(",").number(y).text(",").number(r).text(",");
    line.angle(a1).text(",").angle(a2).text(reverse ? ",true);\n" : ",false);\n");
    emit(line);
  }
  // The rounded corner's arc between two angles at distance d inside the
  // box edge, or its inset point when the arc has no radius left there.
  void corner(int c, int32_t d, double a1, double a2, bool reverse) {
    int32_t r = w_->corners[c].radius;
    // With radius 10, a distance of 4 leaves an arc of radius 6, while a distance of 12 leaves
    // none and gives the point 12 inside both edges.
    if (r - d > 0) {
      int32_t x, y;
      // The centre is inset by the full radius whatever d is, so the arcs at different distances
      // share one centre and the border keeps its width round the corner.
      inset_point(w_, c, r, &x, &y);
      arc(x, y, r - d, a1, a2, reverse);
    } else {
      int32_t x, y;
      inset_point(w_, c, d, &x, &y);
      point(x, y);
    }
  }
  int32_t result() const { return rc_; }

 private:
  void emit(Line& line) {
    // The first failure is kept and later statements are skipped, so callers may draw a whole
    // outline and ask result() once at the end.
    if (rc_ == ZK_OK) rc_ = append(ctx_, w_, line);
    started_ = true;
  }
  ZkEngineContext* ctx_;
  CanvasScriptWriter* w_;
  bool started_ = false;
  int32_t rc_ = ZK_OK;
};

// Geometry of one side measured along its outer edge: the half arc at its
// start corner (a0, truncated), the straight part (s) and the half arc at
// its end corner (a1).
struct SideRun {
  // Side i starts at corner i and ends at corner i + 1, with side 3 ending at corner 0.
  int side, c0, c1;
  int32_t r0, r1, a0, s, a1;
  int32_t total() const { return a0 + s + a1; }
};

SideRun side_run(const CanvasScriptWriter* w, int side) {
  SideRun run{side, side, (side + 1) % 4, 0, 0, 0, 0, 0};
  run.r0 = w->corners[run.c0].radius;
  run.r1 = w->corners[run.c1].radius;
  // Truncation keeps the lengths in whole pixels: a radius of 10 gives 7 where the exact half arc
  // is 7.85. A square corner gives 0.
  run.a0 = static_cast<int32_t>(run.r0 * kQuarter);
  run.a1 = static_cast<int32_t>(run.r1 * kQuarter);
  // Each radius takes its part of the edge away from the straight run. A side of 100 with radii of
  // 10 has s = 80 and a total of 7 + 80 + 7 = 94.
  run.s = std::max<int32_t>(0, w->sides[side].length - run.r0 - run.r1);
  return run;
}

// The point u along side's edge at distance d inside it, kept on the
// straight part of that edge (so square corners come out mitred).
void side_point(const CanvasScriptWriter* w, const SideRun& run, int32_t d, int32_t u, int32_t* x, int32_t* y) {
  // A corner still round at distance d limits the straight part at its radius, any other at d
  // itself. On a side of 100 with square corners, u stays within 4 to 96 at d = 4, which cuts the
  // ends at 45 degrees.
  int32_t first = run.r0 - d > 0 ? run.r0 : d;
  int32_t last = w->sides[run.side].length - (run.r1 - d > 0 ? run.r1 : d);
  // std::clamp needs its lower bound not to exceed the upper. On a short side last can fall below
  // first, and then the point settles at first.
  u = std::clamp(u, first, std::max(first, last));
  // One row per side: right runs down, bottom to the left, left up and top to the right. kIn holds
  // the matching direction into the box.
  static constexpr int kDir[4][2] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};
  static constexpr int kIn[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
  const CanvasSide& side = w->sides[run.side];
  *x = side.base[0] + kDir[run.side][0] * u + kIn[run.side][0] * d;
  *y = side.base[1] + kDir[run.side][1] * u + kIn[run.side][1] * d;
}

// The outline of the part [t0, t1) of a side (distances along its outer
// edge) between the distances a (outer) and b (inner) from the box edge:
// forward along the outer edge, back along the inner one.
void side_outline(Outline& out, const CanvasScriptWriter* w, const SideRun& run, int32_t t0, int32_t t1, int32_t a,
                  int32_t b) {
  const int i = run.side;
  // Canvas y grows downward, so rising angles turn clockwise. For the right side the start corner
  // covers -45 to 0 degrees and the end corner 0 to 45; the other halves belong to the
  // neighbouring sides.
  const double start0 = (2 * i - 1) * kQuarter, end0 = i * kPi / 2, start1 = end0, end1 = (2 * i + 1) * kQuarter;
  // Arc length over radius gives the angle. Reaching a0 returns the exact end angle, because a0
  // was truncated and the division would stop short of it. For radius 0, a0 is 0 too, so the
  // division is not reached.
  auto angle0 = [&](int32_t t) { return t >= run.a0 ? end0 : start0 + double(t) / run.r0; };
  auto angle1 = [&](int32_t t) {
    // Measured from the end of the straight part. With a square end corner a1 is 0, so every such
    // distance takes the end angle and nothing is divided by a zero radius.
    int32_t along = t - run.a0 - run.s;
    return along >= run.a1 ? end1 : start1 + double(along) / run.r1;
  };
  const int32_t straight_end = run.a0 + run.s;
  // For a square corner the arc length is 0 and neither flag can be set for it; the straight
  // part's clamped points form the mitre there.
  const bool in_first = t0 < run.a0, in_last = t1 > straight_end;
  const bool in_straight = t1 > run.a0 && t0 < straight_end;
  int32_t x, y;
  if (in_first) out.corner(run.c0, a, angle0(t0), angle0(std::min(t1, run.a0)), false);
  // t counts along the arc, but side_point counts along the straight edge from the corner, so a0
  // is exchanged for r0. With r0 = 10 and a0 = 7, t = 27 becomes u = 30.
  if (in_straight && t0 >= run.a0) side_point(w, run, a, run.r0 + t0 - run.a0, &x, &y), out.point(x, y);
  if (in_straight && t1 <= straight_end) side_point(w, run, a, run.r0 + t1 - run.a0, &x, &y), out.point(x, y);
  if (in_last) out.corner(run.c1, a, angle1(std::max(t0, straight_end)), angle1(t1), false);
  if (in_last) out.corner(run.c1, b, angle1(std::max(t0, straight_end)), angle1(t1), true);
  if (in_straight && t1 <= straight_end) side_point(w, run, b, run.r0 + t1 - run.a0, &x, &y), out.point(x, y);
  if (in_straight && t0 >= run.a0) side_point(w, run, b, run.r0 + t0 - run.a0, &x, &y), out.point(x, y);
  if (in_first) out.corner(run.c0, b, angle0(t0), angle0(std::min(t1, run.a0)), true);
}

// Clips to the plain rectangle of the box with square corners. A canvas clip lasts until restore,
// so callers must have appended a save first.
int32_t box_clip(ZkEngineContext* ctx, CanvasScriptWriter* w) {
  uint32_t points[4];
  for (int c = 0; c < 4; ++c) points[c] = corner_packed(w, c);
  return bvf_canvas_path(ctx, w, CANVAS_PATH_CLIP, nullptr, points);
}

// Opens a path and sets its fill but adds no points; the caller has to supply the outline and the
// closing and filling statements.
int32_t fill_start(ZkEngineContext* ctx, CanvasScriptWriter* w, const uint8_t* colour) {
  Line line(w->line);
  line.text("context.beginPath();\ncontext.lineWidth=0;\ncontext.fillStyle=").rgb(colour);
  return append(ctx, w, line);
}

// One filled piece of a side between t0 and t1 and the distances a and b.
int32_t side_piece(ZkEngineContext* ctx, CanvasScriptWriter* w, const SideRun& run, const uint8_t* colour,
                   int32_t t0, int32_t t1, int32_t a, int32_t b) {
  if (int32_t rc = fill_start(ctx, w, colour)) return rc;
  Outline out(ctx, w);
  side_outline(out, w, run, t0, t1, a, b);
  if (int32_t rc = out.result()) return rc;
  return append(ctx, w, "context.closePath();\ncontext.fill();\n");
}

// Draws the whole length of a side between two distances. Its own save and restore confine the
// clip, so a double border can call it twice in one script.
int32_t band(ZkEngineContext* ctx, CanvasScriptWriter* w, const SideRun& run, const uint8_t* colour, int32_t a,
             int32_t b) {
  int32_t rc = append(ctx, w, "context.save();\n");
  if (rc == ZK_OK) rc = box_clip(ctx, w);
  if (rc == ZK_OK) rc = side_piece(ctx, w, run, colour, 0, run.total(), a, b);
  if (rc == ZK_OK) rc = append(ctx, w, "context.restore();\n");
  return rc;
}

// Pieces and gaps of length q = L / 2n; the first piece is half long and the
// last one runs to the end of the side, taking the remainder of L / 2n.
int32_t segments(ZkEngineContext* ctx, CanvasScriptWriter* w, const SideRun& run, const uint8_t* colour,
                 int32_t width, int32_t piece) {
  int32_t length = run.total();
  // Each dash needs a gap of about the same length, hence twice the piece. A side too short for
  // one such pair is drawn as an unbroken band, which also keeps n = 0 out of the next division.
  int32_t n = length / (2 * piece);
  if (n == 0) return band(ctx, w, run, colour, 0, width);
  int32_t q = length / (2 * n), half = q / 2;
  int32_t rc = append(ctx, w, "context.save();\n");
  if (rc == ZK_OK) rc = box_clip(ctx, w);
  for (int32_t k = 0; k <= n && rc == ZK_OK; ++k) {
    // For a length of 100 and a piece of 15, n is 3, q is 16 and half is 8, so the pieces are 0 to
    // 8, 24 to 40, 56 to 72 and 88 to 100.
    int32_t t0 = k == 0 ? 0 : 2 * k * q - half;
    int32_t t1 = k == 0 ? half : k == n ? length : t0 + q;
    if (t1 > t0) rc = side_piece(ctx, w, run, colour, t0, t1, 0, width);
  }
  if (rc == ZK_OK) rc = append(ctx, w, "context.restore();\n");
  return rc;
}

// Box rectangle, corners and sides of the shape in page pixels; false when
// nothing of the box lies in the block range.
bool layout(CanvasScriptWriter* w, uint32_t origin, int16_t start, int16_t end) {
  const BoxStyle* s = w->shape;
  // Both ranges include their last value, so b0 == b1 still leaves one pixel to draw and just b0 >
  // b1 means nothing.
  int32_t b0 = std::max<int32_t>(s->block_start, start), b1 = std::min<int32_t>(s->block_end, end);
  if (b0 > b1 || s->inline_start > s->inline_end) return false;
  int32_t oi = bvf_low16(origin), ob = bvf_high16(origin);
  int32_t left, top, right, bottom;
  const bool horizontal = w->writing_flags & 1;
  if (horizontal) {
    // The added 1 turns an inclusive last coordinate into a pixel edge: 0 to 9 gives a width of
    // 10.
    left = oi + s->inline_start, right = oi + s->inline_end + 1;
    top = ob + b0, bottom = ob + b1 + 1;
  } else {  // the block runs from right to left
    // Negating swaps the ends, so the last block coordinate gives the left edge. At block origin
    // 0, blocks 0 to 9 give left -9 and right 1, again a width of 10.
    left = -(ob + b1), right = -(ob + b0) + 1;
    top = oi + s->inline_start, bottom = oi + s->inline_end + 1;
  }
  // Added after the mirroring, because the view offset is in page pixels and must not change sign
  // with the block direction.
  left += w->view_offset[0], right += w->view_offset[0];
  top += w->view_offset[1], bottom += w->view_offset[1];
  w->box[0] = clamp16(left), w->box[1] = clamp16(top), w->box[2] = clamp16(right), w->box[3] = clamp16(bottom);
  // Measured from the clamped edges, so the side lengths agree with the corners that are drawn.
  const int32_t width = w->box[2] - w->box[0], height = w->box[3] - w->box[1];

  int32_t radius[4];
  // The page order of the radii matches the corner numbers, so corner c owns entries 2c and 2c +
  // 1. Corners are drawn circular, with the smaller of the pair; a negative value counts as 0.
  for (int c = 0; c < 4; ++c) radius[c] = std::max<int32_t>(0, std::min(s->radii[2 * c], s->radii[2 * c + 1]));
  // Corners at the box's start and end: top or right side, bottom or left.
  const int start_corners[2] = {horizontal ? 3 : 0, horizontal ? 0 : 1};
  const int end_corners[2] = {horizontal ? 1 : 2, horizontal ? 2 : 3};
  // Where the box continues on another page its corners are square, so the cut edge runs straight
  // through.
  for (int c : start_corners)
    if (!s->closed_start) radius[c] = 0;
  for (int c : end_corners)
    if (!s->closed_end) radius[c] = 0;
  const int32_t side_length[4] = {height, width, height, width};
  for (int side = 0; side < 4; ++side) {
    int c0 = side, c1 = (side + 1) % 4;
    if (radius[c0] + radius[c1] > side_length[side]) radius[c0] = radius[c1] = side_length[side] / 2;
  }
  const int16_t px[4] = {w->box[2], w->box[2], w->box[0], w->box[0]};
  const int16_t py[4] = {w->box[1], w->box[3], w->box[3], w->box[1]};
  for (int c = 0; c < 4; ++c) w->corners[c] = CanvasCorner{{px[c], py[c]}, clamp16(radius[c])};
  for (int side = 0; side < 4; ++side) {
    int c1 = (side + 1) % 4;
    w->sides[side] = CanvasSide{{px[side], py[side]}, clamp16(side_length[side]),
                                {w->corners[side].radius, w->corners[c1].radius}};
  }
  return true;
}

int32_t background(ZkEngineContext* ctx, CanvasScriptWriter* w) {
  int32_t rc = reset(ctx, w);
  if (rc == ZK_OK) rc = append(ctx, w, "context.save();\n");
  if (rc == ZK_OK) rc = box_clip(ctx, w);
  if (rc == ZK_OK) rc = fill_start(ctx, w, w->shape->background);
  Outline out(ctx, w);
  // Goes clockwise from the top right corner. Each arc or point is joined to the one before by a
  // line, and closePath supplies the last edge.
  for (int c = 0; c < 4 && rc == ZK_OK; ++c) {
    const CanvasCorner& k = w->corners[c];
    if (k.radius <= 0) {
      out.point(k.point[0], k.point[1]);
    } else {
      int32_t x, y;
      inset_point(w, c, k.radius, &x, &y);
      // Each corner turns a quarter circle, starting at -90 degrees for corner 0, so that it meets
      // the edges on both sides without a kink.
      out.arc(x, y, k.radius, (c - 1) * kPi / 2, c * kPi / 2, false);
    }
    rc = out.result();
  }
  if (rc == ZK_OK) rc = append(ctx, w, "context.closePath();\ncontext.fill();\ncontext.restore();\n");
  if (rc == ZK_OK) rc = run(w);
  return rc;
}

}  // namespace

int32_t bvf_canvas_begin(ZkEngineContext* ctx, CanvasScriptWriter* writer, BoxStyle* shape) {
  if (!writer) return ZK_ERR_GENERAL;
  DocumentRecord* document = eng_current_document(ctx);
  SectionItem* item = eng_current_item(ctx);
  if (!document || !item) return ZK_ERR_GENERAL;
  *writer = CanvasScriptWriter{};
  writer->shape = shape;
  writer->target = document->user_value;
  writer->writing_flags = document->writing_mode;
  writer->view_offset[0] = item->origin[0];
  writer->view_offset[1] = item->origin[1];
  // page_sizes holds widths from index 0 and heights from index 10. A mode of 10 or more would
  // read a height as a width, so it falls back to 0.
  uint16_t mode = document->writing_mode < 10 ? document->writing_mode : 0;
  writer->area[0] = item->origin[0];
  writer->area[1] = item->origin[1];
  writer->area[2] = item->page_sizes[mode];
  writer->area[3] = item->page_sizes[10 + mode];
  if (shape) {
    // Drawing sides right, bottom, left, top from the stored logical edges.
    static constexpr int kVertical[4] = {2, 1, 3, 0}, kHorizontal[4] = {1, 3, 0, 2};
    const int* map = (writer->writing_flags & 1) ? kHorizontal : kVertical;
    for (int side = 0; side < 4; ++side) writer->edges[side] = &shape->edges[map[side]];
  }
  writer->line = static_cast<char*>(eng_pool_alloc(pool_of(ctx), kCanvasLineBufferSize));
  if (!writer->line) {
    if (ctx && ctx->globals) ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_NO_MEMORY;
  }
  if (int32_t rc = eng_bytebuf_init(ctx, &writer->text, 8192, 4096)) {
    // A failed begin leaves nothing allocated in the writer, which is why the drawing functions
    // return at once without calling bvf_canvas_end.
    eng_pool_free(pool_of(ctx), writer->line);
    writer->line = nullptr;
    return rc;
  }
  return ZK_OK;
}

int32_t bvf_canvas_end(ZkEngineContext* ctx, CanvasScriptWriter* writer) {
  if (!writer) return ZK_ERR_GENERAL;
  eng_pool_free(pool_of(ctx), writer->line);
  // The null line also marks the writer as finished: bvf_canvas_path and bvf_canvas_draw_side
  // refuse a writer without one.
  writer->line = nullptr;
  eng_bytebuf_release(ctx, &writer->text);
  return ZK_OK;
}

int32_t bvf_canvas_path(ZkEngineContext* ctx, CanvasScriptWriter* writer, int32_t kind, const uint8_t* colour,
                        const uint32_t* points) {
  if (!writer || !writer->line || !points) return ZK_ERR_GENERAL;
  // A clip paints nothing and may come without a colour; the other two kinds would read three
  // bytes from it.
  if ((kind == CANVAS_PATH_STROKE || kind == CANVAS_PATH_FILL) && !colour) return ZK_ERR_GENERAL;
  Line line(writer->line);
  line.text("context.beginPath();\ncontext.lineWidth=0;\n");
  if (kind == CANVAS_PATH_FILL) line.text("context.fillStyle=").rgb(colour);
  if (kind == CANVAS_PATH_STROKE) line.text("context.strokeStyle=").rgb(colour);
  for (int i = 0; i < 4; ++i)
    line.point(i == 0 ? "context.moveTo(" : "context.lineTo(", bvf_low16(points[i]), bvf_high16(points[i]));
  if (kind == CANVAS_PATH_CLIP) line.text("context.closePath();\ncontext.clip();\n");
  if (kind == CANVAS_PATH_STROKE) line.text("context.closePath();\ncontext.stroke();\n");
  if (kind == CANVAS_PATH_FILL) line.text("context.closePath();\ncontext.fill();\n");
  return append(ctx, writer, line);
}

int32_t bvf_canvas_corner_point(uint32_t offsets, int32_t corner, uint32_t point, uint32_t* out) {
  if (!out || corner < 0 || corner > 3) return ZK_ERR_GENERAL;
  int32_t h = bvf_high16(offsets), l = bvf_low16(offsets), x = bvf_low16(point), y = bvf_high16(point);
  // The roles of h and l alternate from corner to corner, so a pair of offsets turns with the box
  // instead of staying fixed to x and y.
  switch (corner) {
    case 0: x -= h, y += l; break;
    case 1: x -= l, y -= h; break;
    case 2: x += h, y -= l; break;
    default: x += l, y += h; break;
  }
  *out = bvf_pack16(x, y);
  return ZK_OK;
}

int32_t bvf_canvas_draw_quad(ZkEngineContext* ctx, uint32_t origin, uint32_t size, uint16_t colour, int32_t slant) {
  CanvasScriptWriter w;
  if (int32_t rc = bvf_canvas_begin(ctx, &w, nullptr)) return rc;
  int32_t c = bvf_low16(origin) + w.view_offset[0], b = bvf_high16(origin) + w.view_offset[1];
  int32_t width = bvf_low16(size), height = bvf_high16(size);
  // Each channel moves to the top of its byte and the low bits stay 0, so the colour 0xFFFF
  // becomes 248, 252, 248.
  const uint8_t rgb[3] = {static_cast<uint8_t>((colour >> 8) & 0xF8), static_cast<uint8_t>((colour >> 3) & 0xFC),
                          static_cast<uint8_t>((colour << 3) & 0xFF)};
  uint32_t points[4];
  if (slant) {
    points[0] = bvf_pack16(c, b);
    // The right edge is lowered by a quarter of the width: a cell 20 wide drops by 5. Without
    // slant the top edge moves right by a quarter of the height instead.
    points[1] = bvf_pack16(c + width, b + width / 4);
    points[2] = bvf_pack16(c + width, b + width / 4 + height);
    points[3] = bvf_pack16(c, b + height);
  } else {
    points[0] = bvf_pack16(c + height / 4, b);
    points[1] = bvf_pack16(c + width + height / 4, b);
    points[2] = bvf_pack16(c + width, b + height);
    points[3] = bvf_pack16(c, b + height);
  }
  int32_t rc = append(ctx, &w, "context.save();\n");
  if (rc == ZK_OK) rc = bvf_canvas_path(ctx, &w, CANVAS_PATH_CLIP, nullptr, points);
  if (rc == ZK_OK) rc = bvf_canvas_path(ctx, &w, CANVAS_PATH_FILL, rgb, points);
  if (rc == ZK_OK) rc = append(ctx, &w, "context.restore();\n");
  if (rc == ZK_OK) run(&w);  // what the host could not draw is not the character's failure
  bvf_canvas_end(ctx, &w);
  return rc;
}

int32_t bvf_canvas_draw_path(ZkEngineContext* ctx, void*, BoxStyle* shape, uint32_t origin, int16_t start,
                             int16_t end) {
  if (!shape) return ZK_ERR_GENERAL;
  CanvasScriptWriter w;
  if (int32_t rc = bvf_canvas_begin(ctx, &w, shape)) return rc;
  int32_t rc = ZK_OK;
  // A box outside the block range is no failure: no script is run and the result stays ZK_OK.
  if (layout(&w, origin, start, end)) {
    // The background is run as a script before the borders, so the sides are painted over it. A
    // failure here stops the sides too.
    if (bvf_fill_style_visible(shape)) rc = background(ctx, &w);
    const bool horizontal = w.writing_flags & 1;
    // A side at the box's start or end is left out where the box continues on another page.
    // Vertical writing has those at right and left, horizontal writing at top and bottom.
    const bool drawn[4] = {!horizontal ? shape->closed_start != 0 : true,
                           horizontal ? shape->closed_end != 0 : true,
                           !horizontal ? shape->closed_end != 0 : true,
                           horizontal ? shape->closed_start != 0 : true};
    for (int side = 0; side < 4 && rc == ZK_OK; ++side)
      if (drawn[side]) rc = bvf_canvas_draw_side(ctx, &w, side);
  }
  bvf_canvas_end(ctx, &w);
  return rc;
}

int32_t bvf_canvas_draw_side(ZkEngineContext* ctx, CanvasScriptWriter* writer, int32_t side) {
  if (!writer || !writer->line || side < 0 || side > 3 || !writer->edges[side]) return ZK_ERR_GENERAL;
  const BoxEdge* edge = writer->edges[side];
  if (!bvf_line_style_visible(edge) || edge->border_width < 0) return ZK_OK;
  int32_t rc = reset(ctx, writer);
  const SideRun run_ = side_run(writer, side);
  const int32_t width = edge->border_width;
  if (rc == ZK_OK) {
    switch (edge->border_style) {
      case STYLE_BORDER_SOLID:
        rc = band(ctx, writer, run_, edge->colour, 0, width);
        break;
      case STYLE_BORDER_DOUBLE:
        // Two lines of a third of the width each lie at the outer and inner rim, and rounding goes
        // to the gap: a width of 7 gives 0 to 2 and 5 to 7.
        rc = band(ctx, writer, run_, edge->colour, 0, width / 3);
        if (rc == ZK_OK) rc = band(ctx, writer, run_, edge->colour, width - width / 3, width);
        break;
      case STYLE_BORDER_DASHED:
        // Dashes are about three widths long and dots about one, since segments adjusts the piece
        // so that the pattern fills the side.
        rc = segments(ctx, writer, run_, edge->colour, width, 3 * width);
        break;
      case STYLE_BORDER_DOTTED:
        rc = segments(ctx, writer, run_, edge->colour, width, width);
        break;
      default:
        break;
    }
  }
  if (rc == ZK_OK) rc = run(writer);
  return rc;
}
