#include "renderer/host/CanvasScript.h"

#include <charconv>
#include <cstring>

namespace {

bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Reads statements the way a scanf format of literals and %f fields does,
// but with std::from_chars, so the locale plays no part: a field skips
// blanks and reads one number; a literal must match exactly. Reading stops
// at the first mismatch, and fields after it keep what they held.
class Scan {
 public:
  explicit Scan(const char* p) : p_(p) {}
  Scan& number(float& out) {
    if (!ok_) return *this;
    while (space(*p_)) ++p_;
    const char* start = p_;
    if (*start == '+') {
      ++start;  // from_chars takes no plus sign; one sign only
      if (*start == '+' || *start == '-') {
        ok_ = false;
        return *this;
      }
    }
    float value = 0;
    auto r = std::from_chars(start, start + std::strlen(start), value);
    if (r.ec == std::errc::invalid_argument) {
      ok_ = false;
      return *this;
    }
    // Out of range still consumes the number, as the C library's scan does.
    if (r.ec == std::errc()) out = value;
    p_ = r.ptr;
    return *this;
  }
  Scan& literal(char c) {
    if (ok_ && *p_ == c) ++p_;
    else ok_ = false;
    return *this;
  }
  // Up to width characters of a word (the %5s field).
  Scan& word(char* out, int width) {
    if (!ok_) return *this;
    while (space(*p_)) ++p_;
    int n = 0;
    while (n < width && p_[n] && !space(p_[n])) ++n;
    if (n == 0) {
      ok_ = false;
      return *this;
    }
    std::memcpy(out, p_, n);
    out[n] = 0;
    p_ += n;
    return *this;
  }

 private:
  const char* p_;
  bool ok_ = true;
};

bool starts(const char* line, const char* prefix, const char** rest) {
  size_t n = std::strlen(prefix);
  if (std::strncmp(line, prefix, n) != 0) return false;
  *rest = line + n;
  return true;
}

// Numbers of the statement kinds whose failed reads keep the last value read
// in this run.
struct Sticky {
  float arc[5] = {};
  char arc_word[6] = {};
  float stroke_rgb[3] = {}, stroke_rgba[4] = {}, fill_rgb[3] = {}, fill_rgba[4] = {};
};

void read_list(const char* rest, float* v, int count) {
  Scan s(rest);
  for (int i = 0; i < count; ++i) {
    if (i) s.literal(',');
    s.number(v[i]);
  }
}

// One statement; false when the line is not understood.
bool statement(const char* line, CanvasDrawing& out, Sticky& k) {
  const char* rest = nullptr;
  if (starts(line, "context.save();", &rest)) return out.save(), true;
  if (starts(line, "context.restore();", &rest)) return out.restore(), true;
  if (starts(line, "context.beginPath();", &rest)) return out.beginPath(), true;
  if (starts(line, "context.closePath();", &rest)) return out.closePath(), true;
  if (starts(line, "context.moveTo(", &rest) || starts(line, "context.lineTo(", &rest)) {
    float x = 0, y = 0;
    Scan(rest).number(x).literal(',').number(y);
    if (line[8] == 'm') out.moveTo(x, y);
    else out.lineTo(x, y);
    return true;
  }
  if (starts(line, "context.arc(", &rest)) {
    float* a = k.arc;
    Scan(rest).number(a[0]).literal(',').number(a[1]).literal(',').number(a[2]).literal(',').number(a[3])
        .literal(',').number(a[4]).literal(',').word(k.arc_word, 5);
    if (std::strncmp(k.arc_word, "false", 5) == 0) out.arc(a[0], a[1], a[2], a[3], a[4], false);
    else out.arc(a[0], a[1], a[2], a[4], a[3], true);
    return true;
  }
  if (starts(line, "context.lineWidth=", &rest)) {
    float w = 0;
    Scan(rest).number(w);
    out.setLineWidth(w);
    return true;
  }
  struct ColourForm {
    const char* prefix;
    float* numbers;
    int count;
    bool fill;
  };
  const ColourForm forms[] = {
      {"context.strokeStyle='rgb(", k.stroke_rgb, 3, false},
      {"context.strokeStyle='rgba(", k.stroke_rgba, 4, false},
      {"context.fillStyle='rgb(", k.fill_rgb, 3, true},
      {"context.fillStyle='rgba(", k.fill_rgba, 4, true},
  };
  for (const ColourForm& form : forms) {
    if (!starts(line, form.prefix, &rest)) continue;
    float* v = form.numbers;
    read_list(rest, v, form.count);
    float alpha = form.count == 4 ? v[3] / 255 : 1;
    if (form.fill) out.setFillColor(v[0] / 255, v[1] / 255, v[2] / 255, alpha);
    else out.setStrokeColor(v[0] / 255, v[1] / 255, v[2] / 255, alpha);
    return true;
  }
  if (starts(line, "context.stroke();", &rest)) return out.stroke(), true;
  if (starts(line, "context.fill();", &rest)) return out.fill(), true;
  if (starts(line, "context.clip();", &rest)) return out.clip(), true;
  if (starts(line, "context.fillRect(", &rest)) {
    float r[4] = {};
    read_list(rest, r, 4);
    out.fillRect(r[0], r[1], r[2], r[3]);
    return true;
  }
  return starts(line, "//", &rest);
}

}  // namespace

int32_t zk_canvas_script_run(char* script, CanvasDrawing& out) {
  if (!script) return -255;
  Sticky sticky;
  char* p = script;
  while (*p) {
    while (*p == '\n') ++p;
    if (!*p) break;
    char* line = p;
    while (*p && *p != '\n') ++p;
    if (*p) *p++ = 0;
    if (!statement(line, out, sticky)) return -255;
  }
  return 0;
}
