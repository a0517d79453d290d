#include "platform/graphics/Text.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/graphics/GraphicsContext.h"

namespace platform {

namespace {

const QString kEllipsis = QStringLiteral("\u2026");

// The font metrics of Qt, read on a 72 dpi device so that points are units.
class StandardMeasurer final : public TextMeasurer {
public:
  double width(const QString& text, const Font& font) const override {
    if (text.isEmpty() || font.isNull()) return 0;
    return QFontMetricsF(font.qfont(), &device()).horizontalAdvance(text);
  }
  double ascent(const Font& font) const override { return font.ascender(); }
  double descent(const Font& font) const override { return -font.descender(); }
  double leading(const Font& font) const override { return std::max(0.0, font.leading()); }

private:
  static const QImage& device() {
    static const QImage image = [] {
      QImage i(1, 1, QImage::Format_ARGB32_Premultiplied);
      int dpm = int(72 / 0.0254 + 0.5);
      i.setDotsPerMeterX(dpm);
      i.setDotsPerMeterY(dpm);
      return i;
    }();
    return image;
  }
};

std::atomic<const TextMeasurer*> installed{nullptr};

// Offsets where a grapheme cluster starts, plus the text's length.
std::vector<qsizetype> graphemeBounds(const QString& text) {
  std::vector<qsizetype> b;
  QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, text);
  for (qsizetype p = 0; p >= 0 && p <= text.size(); p = f.toNextBoundary()) {
    b.push_back(p);
    if (p == text.size()) break;
  }
  if (b.empty() || b.back() != text.size()) b.push_back(text.size());
  return b;
}

bool isTruncating(LineBreakMode m) {
  return m == LineBreakMode::TruncatingHead || m == LineBreakMode::TruncatingTail ||
         m == LineBreakMode::TruncatingMiddle;
}

QString trimmedEnd(const QString& s) {
  qsizetype n = s.size();
  while (n > 0 && s.at(n - 1).isSpace()) --n;
  return s.left(n);
}

QStringList paragraphs(const QString& text) {
  QString t = text;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QChar(0x2028), QChar('\n'));
  t.replace(QChar(0x2029), QChar('\n'));
  t.replace(QChar('\r'), QChar('\n'));
  return t.split(QChar('\n'));
}

// Greedy line breaking of one paragraph at `width`.
void wrap(const QString& para, double width, bool byCharacter, const Font& font, const TextMeasurer& m,
          std::vector<TextLine>& out) {
  if (para.isEmpty()) {
    out.push_back({QString(), 0});
    return;
  }
  std::vector<qsizetype> breaks;  // offsets where a line may start
  if (byCharacter) breaks = graphemeBounds(para);
  else {
    QTextBoundaryFinder f(QTextBoundaryFinder::Line, para);
    for (qsizetype p = 0; p >= 0 && p <= para.size(); p = f.toNextBoundary()) {
      breaks.push_back(p);
      if (p == para.size()) break;
    }
    if (breaks.empty() || breaks.back() != para.size()) breaks.push_back(para.size());
  }
  qsizetype start = 0;
  size_t i = 1;  // the first break after `start`
  while (start < para.size()) {
    // The furthest break opportunity up to which the line still fits.
    qsizetype best = -1;
    for (size_t j = i; j < breaks.size(); ++j) {
      if (m.width(trimmedEnd(para.mid(start, breaks[j] - start)), font) > width) break;
      best = breaks[j];
    }
    if (best < 0) {
      // A single unbreakable piece wider than the line: break it by
      // characters, at least one per line.
      // Only a window of it is split into clusters per line, so that a very
      // long piece costs time in proportion to its length.
      qsizetype pieceEnd = i < breaks.size() ? breaks[i] : para.size();
      const qsizetype window = std::min<qsizetype>(pieceEnd - start, 4096);
      std::vector<qsizetype> g = graphemeBounds(para.mid(start, window));
      // The window's end may cut a cluster: it is no place to break.
      if (window < pieceEnd - start && g.size() > 2) g.pop_back();
      size_t k = 1;
      while (k + 1 < g.size() && m.width(para.mid(start, g[k + 1]), font) <= width) ++k;
      best = start + g[std::min(k, g.size() - 1)];
    }
    QString visible = trimmedEnd(para.mid(start, best - start));
    out.push_back({visible, m.width(visible, font)});
    start = best;
    while (i < breaks.size() && breaks[i] <= start) ++i;
  }
}

}  // namespace

const TextMeasurer& TextMeasurer::standard() {
  static const StandardMeasurer m;
  return m;
}

const TextMeasurer& TextMeasurer::current() {
  const TextMeasurer* m = installed.load();
  return m ? *m : standard();
}

void TextMeasurer::setCurrent(const TextMeasurer* m) { installed.store(m); }

ScopedTextMeasurer::ScopedTextMeasurer(const TextMeasurer& m) : previous_(installed.load()) {
  TextMeasurer::setCurrent(&m);
}
ScopedTextMeasurer::~ScopedTextMeasurer() { TextMeasurer::setCurrent(previous_); }

QString truncatedText(const QString& text, double width, LineBreakMode mode, const Font& font,
                      const TextMeasurer& m) {
  if (!isTruncating(mode) || std::isnan(width) || m.width(text, font) <= width) return text;
  std::vector<qsizetype> g = graphemeBounds(text);
  size_t clusters = g.size() - 1;
  auto candidate = [&](size_t keep) -> QString {
    switch (mode) {
      case LineBreakMode::TruncatingHead: return kEllipsis + text.mid(g[clusters - keep]);
      case LineBreakMode::TruncatingMiddle: {
        size_t head = (keep + 1) / 2, tail = keep / 2;
        return trimmedEnd(text.left(g[head])) + kEllipsis + text.mid(g[clusters - tail]);
      }
      default: return trimmedEnd(text.left(g[keep])) + kEllipsis;
    }
  };
  // The widths grow with the clusters kept: the largest count that fits.
  size_t lo = 0, hi = clusters;  // candidate(lo) is the fallback
  while (lo < hi) {
    size_t mid = (lo + hi + 1) / 2;
    if (m.width(candidate(mid), font) <= width) lo = mid;
    else hi = mid - 1;
  }
  return candidate(lo);
}

double TextLayout::width() const {
  double w = 0;
  for (const TextLine& l : lines) w = std::max(w, l.width);
  return w;
}

TextLayout layoutText(const QString& text, const TextAttributes& attrs, Size size, unsigned options,
                      const TextMeasurer& m) {
  TextLayout layout;
  const Font& font = attrs.font;
  layout.ascent = m.ascent(font);
  layout.descent = m.descent(font);
  layout.lineHeight = m.lineHeight(font);
  LineBreakMode mode = attrs.paragraphStyle.lineBreakMode;
  bool fragment = options & StringDrawingUsesLineFragmentOrigin;
  double width = fragment && std::isfinite(size.width) && size.width > 0 ? size.width : INFINITY;

  if (!fragment) {
    QString one = paragraphs(text).join(QChar(' '));
    layout.lines.push_back({one, m.width(one, font)});
    return layout;
  }
  const QStringList paras = paragraphs(text);
  for (const QString& para : paras) {
    if (isTruncating(mode) || mode == LineBreakMode::Clipping || std::isinf(width)) {
      QString line = std::isinf(width) ? para : truncatedText(para, width, mode, font, m);
      layout.lines.push_back({line, m.width(line, font)});
    } else {
      wrap(para, width, mode == LineBreakMode::CharWrapping, font, m, layout.lines);
    }
  }
  if ((options & StringDrawingTruncatesLastVisibleLine) && std::isfinite(size.height) && size.height > 0 &&
      layout.lineHeight > 0) {
    size_t fit = std::max<size_t>(1, size_t(std::floor(size.height / layout.lineHeight + 1e-9)));
    if (layout.lines.size() > fit) {
      layout.lines.resize(fit);
      TextLine& last = layout.lines.back();
      if (!std::isinf(width)) {
        last.text = truncatedText(last.text + kEllipsis, width, LineBreakMode::TruncatingTail, font, m);
        if (!last.text.endsWith(kEllipsis)) last.text += kEllipsis;
      } else {
        last.text += kEllipsis;
      }
      last.width = m.width(last.text, font);
    }
  }
  return layout;
}

Rect boundingRect(const QString& text, Size size, unsigned options, const TextAttributes& attrs,
                  const TextMeasurer& m) {
  TextLayout layout = layoutText(text, attrs, size, options, m);
  if (!(options & StringDrawingUsesLineFragmentOrigin)) return {0, -layout.descent, layout.width(), layout.lineHeight};
  return {0, 0, layout.width(), layout.height()};
}

Size sizeWithAttributes(const QString& text, const TextAttributes& attrs, const TextMeasurer& m) {
  TextLayout layout = layoutText(text, attrs, {0, 0}, StringDrawingUsesLineFragmentOrigin, m);
  return {layout.width(), layout.height()};
}

void drawText(GraphicsContext& context, const QString& text, const Rect& rect, const TextAttributes& attrs,
              unsigned options, const TextMeasurer& m) {
  Rect r = rect.standardized();
  if (text.isEmpty() || attrs.font.isNull()) return;
  TextLayout layout = layoutText(text, attrs, r.size, options | StringDrawingUsesLineFragmentOrigin, m);
  bool flipped = context.isFlipped();
  bool bounded = r.height() > 0;
  for (size_t i = 0; i < layout.lines.size(); ++i) {
    // Lines that would end below the rect are left out, the first always
    // drawn (clipped by the caller if need be).
    if (bounded && i > 0 && layout.lineHeight * double(i + 1) > r.height() + 1e-9) break;
    const TextLine& line = layout.lines[i];
    double x = r.minX();
    double slack = r.width() - line.width;
    switch (attrs.paragraphStyle.alignment) {
      case TextAlignment::Right: x += slack; break;
      case TextAlignment::Center: x += slack / 2; break;
      default: break;
    }
    double offset = layout.lineHeight * double(i) + layout.ascent;
    double baseline = flipped ? r.minY() + offset : r.maxY() - offset;
    context.drawTextLine(line.text, {x, baseline}, attrs.font, attrs.foregroundColor);
  }
}

void drawText(GraphicsContext& context, const QString& text, Point point, const TextAttributes& attrs,
              const TextMeasurer& m) {
  TextAttributes unbounded = attrs;
  if (!isTruncating(unbounded.paragraphStyle.lineBreakMode))
    unbounded.paragraphStyle.lineBreakMode = LineBreakMode::Clipping;
  TextLayout layout = layoutText(text, unbounded, {0, 0}, StringDrawingUsesLineFragmentOrigin, m);
  double h = layout.height();
  Rect r(point.x, point.y, layout.width(), h);
  drawText(context, text, r, unbounded, StringDrawingUsesLineFragmentOrigin, m);
}

}  // namespace platform
