// Which run of a line lies under a point, the walk over a line's runs for
// a point test, and where a run's decoration ends.
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"

#include "engine/compose/lineaccess.h"

namespace {

using zkline::run_at;

constexpr int16_t kUnset = static_cast<int16_t>(0x8000);

// The block origin of a line's runs from the line's top.
int64_t content_top(const LineRecord* line) {
  return int64_t{line->offset} + line->spacing_before + line->extra_before;
}

int16_t low(uint32_t packed) { return static_cast<int16_t>(packed & 0xFFFF); }
int16_t high(uint32_t packed) { return static_cast<int16_t>(packed >> 16); }

// The point test of one run: 0x01 when the point lies in its box (block
// coordinate from the line's content top), and its box.
int run_point_test(const ContentNode* r, int64_t x, int64_t y, int16_t* box) {
  if (!r || r->inline_extent <= 0 || r->cross_extent <= 0) return 0;
  const int64_t left = int64_t{r->inline_offset} + r->extra;
  const int64_t top = r->cross_offset;
  const int64_t right = left + r->inline_extent - 1;
  const int64_t bottom = top + r->cross_extent - 1;
  if (x < left || x > right || y < top || y > bottom) return 0;
  if (box) {
    box[0] = eng_saturate16(left);
    box[1] = eng_saturate16(top);
    box[2] = eng_saturate16(right);
    box[3] = eng_saturate16(bottom);
  }
  return 0x01;
}

// The continuation mark of a run's end unit; -1 when a text run has none.
int end_mark(const ContentNode* r) {
  switch (r->kind) {
    case 2: case 4: case 5: case 9:
      return r->continues == 1 ? 1 : 0;
    case 3: {
      const auto* t = reinterpret_cast<const TextRunNode*>(r);
      if (!t->glyphs || t->glyph_count <= 0) return -1;
      return (t->glyphs[t->glyph_count - 1].flags & 0x10) ? 1 : 0;
    }
    case 7: case 8: {
      const ZkPtrArray& c = reinterpret_cast<const GroupNode*>(r)->children;
      const ContentNode* last = run_at(&c, int64_t{c.count} - 1);
      return last ? end_mark(last) : 0;
    }
    default:
      return 0;
  }
}

}  // namespace

int lay_line_run_at_point(ZkEngineContext*, const LineRecord* line, int32_t, int32_t, int32_t line_top,
                          uint32_t packed_point, ContentNode** out) {
  if (!line || !out) return ZK_ERR_GENERAL;
  *out = nullptr;
  const int64_t x = low(packed_point);
  const int64_t y = high(packed_point);
  if (y < line_top) return ZK_OK;
  const bool has_float = (line->runs.flags & (0x40 | 0x80)) != 0;
  if (!has_float && y >= int64_t{line_top} + line->runs.height + content_top(line)) return ZK_OK;
  const int64_t origin = int64_t{line_top} + content_top(line);
  for (uint32_t i = 0; i < line->runs.items.count; ++i) {
    ContentNode* r = run_at(&line->runs.items, i);
    if (run_point_test(r, x, y - origin, nullptr)) {
      *out = r;
      break;
    }
  }
  return ZK_OK;
}

int lay_line_hit_run(ZkEngineContext*, const LineRecord* line, uint32_t point, const ContentNode* start_run, int32_t,
                     int16_t* out_box, int32_t* out_found) {
  if (!line || !out_box || !out_found) return ZK_ERR_GENERAL;
  for (int i = 0; i < 4; ++i) out_box[i] = kUnset;
  *out_found = 0;
  // Points are taken from the line's top, runs from its content's.
  const int64_t x = low(point);
  const int64_t y = int64_t{high(point)} - content_top(line);
  const ZkPtrArray& runs = line->runs.items;
  uint32_t from = 0;
  for (uint32_t i = 0; start_run && i < runs.count; ++i)
    if (runs.items[i] == start_run) from = i;
  for (uint32_t i = from; i < runs.count; ++i)
    if (run_point_test(run_at(&runs, i), x, y, out_box)) {
      *out_found = 1;
      break;
    }
  return ZK_OK;
}

int lay_line_visit_runs(ZkEngineContext*, const LineRecord* line, uint32_t point, const ContentNode* start_run,
                        int32_t value, int16_t* box, int32_t forward, int16_t* box2, int32_t* out_outcome) {
  if (!line || !out_outcome) return ZK_ERR_GENERAL;
  *out_outcome = 0;
  const ZkPtrArray& runs = line->runs.items;
  if (runs.count == 0) return ZK_OK;
  const int64_t x = low(point);
  const int64_t y = int64_t{high(point)} - content_top(line);
  int64_t at = -1;
  for (uint32_t i = 0; start_run && i < runs.count; ++i)
    if (runs.items[i] == start_run) at = i;
  // A start run outside the line starts the walk at its end.
  const bool started = at >= 0;
  if (!started) at = forward ? 0 : int64_t{runs.count} - 1;
  (void)value;  // the run test here needs no value of the caller's
  for (int64_t i = at; i >= 0 && i < runs.count; i += forward ? 1 : -1) {
    const bool first = started && i == at;
    const int answer = run_point_test(run_at(&runs, i), x, y, box);
    if (!(answer & 0x01)) continue;
    if (box2)
      for (int k = 0; k < 4; ++k) box2[k] = box ? box[k] : kUnset;
    if (!start_run) *out_outcome = 1;
    else if (first && !(answer & 0x02)) *out_outcome = 1;
    else *out_outcome = 3;
    return ZK_OK;
  }
  return ZK_OK;
}

int lay_run_decoration_ends(const ContentNode* run, const ContentNode* neighbour) {
  if (!run || !neighbour) return ZK_ERR_GENERAL;
  if (neighbour->kind < 2 || neighbour->kind > 10 || neighbour->kind == 6 || neighbour->kind == 10) return 0;
  const int mark = end_mark(neighbour);
  if (mark < 0) return ZK_ERR_GENERAL;
  return mark == 1 ? 0 : 1;
}
