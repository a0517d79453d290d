// Writes the built-in bookmark ribbons, the slider's bookmark mark, the page
// placeholder logo, the shelf tiles' badges and logo, the seasonal splash pictures, the page-turn sounds,
// the image reader's cursors, the text-marker list's pictures and the
// zoom and font-size controls. Everything is drawn from fixed numbers and a fixed seed,
// so a run gives the same files again.
//
//   resgen <resources directory>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

namespace {

bool save(const QImage& image, const QString& path) {
  if (!image.save(path, "PNG")) {
    std::fprintf(stderr, "resgen: cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

// The outline of a ribbon hanging from the top edge, `side` in from both
// edges, with a swallow-tail notch `notch` deep.
QPainterPath swallowTail(int w, int h, double side, double notch) {
  QPainterPath path;
  path.moveTo(side, 0);
  path.lineTo(w - side, 0);
  path.lineTo(w - side, h - 1);
  path.lineTo(w / 2.0, h - 1 - notch);
  path.lineTo(side, h - 1);
  path.closeSubpath();
  return path;
}

// A ribbon hanging from the top edge with a swallow-tail notch.
QImage ribbon(QColor colour) {
  const int w = 28, h = 84;
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QPainterPath path = swallowTail(w, h, 2, 13);
  QLinearGradient fill(0, 0, w, 0);
  fill.setColorAt(0, colour.darker(125));
  fill.setColorAt(0.45, colour.lighter(115));
  fill.setColorAt(1, colour.darker(140));
  p.fillPath(path, fill);
  p.setPen(QPen(colour.darker(170), 1));
  p.drawPath(path);
  // Stitching along both edges.
  QPen stitch(QColor(255, 255, 255, 110), 1, Qt::DashLine);
  p.setPen(stitch);
  p.drawLine(QPointF(5.5, 2), QPointF(5.5, h - 20));
  p.drawLine(QPointF(w - 5.5, 2), QPointF(w - 5.5, h - 20));
  return image;
}

// The slider's bookmark mark, 10 x 15 points: a small ribbon, drawn at twice
// the size so that it stays sharp on 2x screens.
QImage sliderBookmark() {
  const int w = 20, h = 30;
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QPainterPath path = swallowTail(w, h, 1, 7);
  p.fillPath(path, QColor(196, 32, 44));
  p.setPen(QPen(QColor(120, 16, 24), 1.5));
  p.drawPath(path);
  return image;
}

// The read-end stamp laid over the last page: a red seal ring with a pale
// band where the reader writes the finishing date (a 100-point field from
// x 22, text baseline area at y 95 from the bottom).
QImage readEndStamp() {
  const int w = 144, h = 144;
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor red(200, 36, 40);
  p.setPen(QPen(red, 6));
  p.setBrush(QColor(255, 250, 244, 230));
  p.drawEllipse(QRectF(6, 6, w - 12, h - 12));
  p.setPen(QPen(red, 2));
  p.drawEllipse(QRectF(16, 16, w - 32, h - 32));
  // Band behind the date: y-up 92..112 is rows 32..52 from the top.
  p.fillRect(QRectF(22, h - 112, 100, 20), QColor(255, 255, 255));
  p.setPen(QPen(red, 1.5));
  p.drawLine(QPointF(22, h - 112), QPointF(122, h - 112));
  p.drawLine(QPointF(22, h - 92), QPointF(122, h - 92));
  // A check mark below the band.
  QPainterPath check;
  check.moveTo(48, 84);
  check.lineTo(66, 104);
  check.lineTo(98, 66);
  p.setPen(QPen(red, 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(check);
  return image;
}

// The reader's toolbar pictures, 37 x 24: a dark glyph, or a blue one for
// the selected and enabled forms.
// The glyphs of the shelf window's toolbar and bars.
void shelfGlyph(QPainter& p, const QString& g, QPointF c) {
  if (g == "sidebar") {
    p.drawRect(QRectF(c.x() - 9, c.y() - 7, 18, 14));
    p.drawLine(c + QPointF(-3, -7), c + QPointF(-3, 7));
  } else if (g == "thumbnail") {
    for (int i = 0; i < 4; ++i) p.drawRect(QRectF(c.x() - 7 + (i % 2) * 8, c.y() - 7 + (i / 2) * 8, 6, 6));
  } else if (g == "list") {
    for (int i = 0; i < 3; ++i) p.drawLine(c + QPointF(-7, -5 + i * 5), c + QPointF(7, -5 + i * 5));
  } else if (g == "spine") {
    for (int i = 0; i < 4; ++i) p.drawRect(QRectF(c.x() - 8 + i * 4.3, c.y() - 7, 3, 14));
  } else if (g == "stack") {
    for (int i = 0; i < 3; ++i) p.drawRect(QRectF(c.x() - 6 + i * 2, c.y() - 6 + i * 2, 9, 11).translated(-1, -1));
  } else if (g == "download") {
    p.drawLine(c + QPointF(0, -8), c + QPointF(0, 4));
    p.drawLine(c + QPointF(-4, 0), c + QPointF(0, 4));
    p.drawLine(c + QPointF(4, 0), c + QPointF(0, 4));
    p.drawLine(c + QPointF(-7, 8), c + QPointF(7, 8));
  } else if (g == "cloud_visible" || g == "cloud_invisible") {
    QPainterPath cloud;
    cloud.addEllipse(c + QPointF(-4, 1), 5, 4);
    cloud.addEllipse(c + QPointF(2, -2), 5, 5);
    cloud.addEllipse(c + QPointF(6, 2), 4, 3.5);
    p.drawPath(cloud.simplified());
    if (g == "cloud_invisible") p.drawLine(c + QPointF(-9, 7), c + QPointF(9, -7));
  } else if (g == "cart") {
    p.drawLine(c + QPointF(-9, -6), c + QPointF(-6, -6));
    p.drawPolygon(QPolygonF({c + QPointF(-6, -4), c + QPointF(8, -4), c + QPointF(6, 3), c + QPointF(-4, 3)}));
    p.drawEllipse(c + QPointF(-3, 6.5), 1.5, 1.5);
    p.drawEllipse(c + QPointF(5, 6.5), 1.5, 1.5);
  } else if (g == "settings") {
    p.drawEllipse(c, 3, 3);
    for (int i = 0; i < 8; ++i) {
      const double a = i * M_PI / 4;
      p.drawLine(c + QPointF(5 * std::cos(a), 5 * std::sin(a)), c + QPointF(8 * std::cos(a), 8 * std::sin(a)));
    }
  } else if (g == "ascending" || g == "descending") {
    const double s = g == "ascending" ? 1 : -1;
    p.drawLine(c + QPointF(0, -6 * s), c + QPointF(0, 6 * s));
    p.drawLine(c + QPointF(-4, -2 * s), c + QPointF(0, -6 * s));
    p.drawLine(c + QPointF(4, -2 * s), c + QPointF(0, -6 * s));
  } else if (g == "back") {
    p.drawLine(c + QPointF(3, -7), c + QPointF(-4, 0));
    p.drawLine(c + QPointF(-4, 0), c + QPointF(3, 7));
  }
}

QImage toolbarPicture(const char* glyph, bool selected) {
  const int w = 37, h = 24;
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink = selected ? QColor(7, 80, 207) : QColor(64, 64, 64);
  p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  const QString g = QString::fromLatin1(glyph);
  const QPointF c(w / 2.0, h / 2.0);
  if (g == "play" || g == "play_reverse") {
    const double s = g == "play" ? -1 : 1;
    QPolygonF t({c + QPointF(-5 * s, -7), c + QPointF(-5 * s, 7), c + QPointF(7 * s, 0)});
    p.setBrush(ink);
    p.drawPolygon(t);
  } else if (g == "return") {
    QPainterPath a;
    a.moveTo(c + QPointF(8, 6));
    a.cubicTo(c + QPointF(8, -6), c + QPointF(-2, -6), c + QPointF(-7, -2));
    p.drawPath(a);
    p.drawLine(c + QPointF(-7, -2), c + QPointF(-2, -7));
    p.drawLine(c + QPointF(-7, -2), c + QPointF(-1, 1));
  } else if (g.startsWith("layout")) {
    const int kind = g.back().digitValue();
    const QRectF page(c.x() - 5, c.y() - 8, 10, 16);
    if (kind == 4) {
      p.drawRect(page.translated(-5.5, 0));
      p.drawRect(page.translated(5.5, 0));
    } else if (kind == 2 || kind == 3) {
      p.drawRect(QRectF(c.x() - 8, c.y() - 5, 16, 10));
      p.drawLine(c + QPointF(kind == 2 ? 5 : -5, -5), c + QPointF(kind == 2 ? 5 : -5, 5));
    } else {
      p.drawRect(kind == 1 ? page.adjusted(-2, -2, 2, 2) : page);
      if (kind == 0) p.drawLine(c + QPointF(-5, 0), c + QPointF(5, 0));
    }
  } else if (g == "scale" || g == "zoom" || g == "search") {
    p.drawEllipse(c + QPointF(-2, -2), 6, 6);
    p.drawLine(c + QPointF(2.5, 2.5), c + QPointF(8, 8));
    if (g == "scale") {
      p.drawLine(c + QPointF(-5, -2), c + QPointF(1, -2));
      p.drawLine(c + QPointF(-2, -5), c + QPointF(-2, 1));
    }
  } else if (g == "jump") {
    p.drawLine(c + QPointF(-8, 5), c + QPointF(6, -5));
    p.drawLine(c + QPointF(6, -5), c + QPointF(0, -5));
    p.drawLine(c + QPointF(6, -5), c + QPointF(6, 1));
  } else if (g == "fontsize") {
    p.drawLine(c + QPointF(-9, 7), c + QPointF(-4, -7));
    p.drawLine(c + QPointF(-4, -7), c + QPointF(1, 7));
    p.drawLine(c + QPointF(3, 7), c + QPointF(6, -2));
    p.drawLine(c + QPointF(6, -2), c + QPointF(9, 7));
  } else if (g == "tag") {
    QPolygonF t({c + QPointF(-7, -6), c + QPointF(4, -6), c + QPointF(8, 0), c + QPointF(4, 6), c + QPointF(-7, 6)});
    p.drawPolygon(t);
  } else if (g == "marker") {
    for (int i = 0; i < 3; ++i) p.drawLine(c + QPointF(-4, -6 + 6 * i), c + QPointF(9, -6 + 6 * i));
    p.setBrush(ink);
    for (int i = 0; i < 3; ++i) p.drawRect(QRectF(c.x() - 9, c.y() - 7.5 + 6 * i, 3, 3));
  } else if (g == "expose") {
    for (int i = 0; i < 4; ++i)
      p.drawRect(QRectF(c.x() - 9 + (i % 2) * 10, c.y() - 8 + (i / 2) * 9, 8, 7));
  } else if (g == "inspector") {
    p.drawRect(QRectF(c.x() - 9, c.y() - 7, 18, 14));
    p.drawLine(c + QPointF(3, -7), c + QPointF(3, 7));
  } else {
    shelfGlyph(p, g, c);
  }
  return image;
}

// The grey logo that stands in for a page picture not rendered yet: an open
// book, light on transparent ground.
QImage thumbnailLogo() {
  const int w = 240, h = 180;
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor grey(150, 150, 150), dark(118, 118, 118);
  for (int side = 0; side < 2; ++side) {
    const double s = side == 0 ? -1 : 1;
    QPainterPath page;
    page.moveTo(w / 2.0, 40);
    page.cubicTo(w / 2.0 + s * 40, 20, w / 2.0 + s * 80, 22, w / 2.0 + s * 104, 30);
    page.lineTo(w / 2.0 + s * 104, 150);
    page.cubicTo(w / 2.0 + s * 80, 142, w / 2.0 + s * 40, 140, w / 2.0, 160);
    page.closeSubpath();
    p.fillPath(page, grey);
    p.setPen(QPen(dark, 3));
    for (int line = 0; line < 4; ++line) {
      const double y = 62 + line * 20;
      p.drawLine(QPointF(w / 2.0 + s * 18, y), QPointF(w / 2.0 + s * 86, y - 6));
    }
  }
  p.setPen(QPen(dark, 4));
  p.drawLine(QPointF(w / 2.0, 40), QPointF(w / 2.0, 160));
  return image;
}

struct Season {
  const char* name;
  QColor top, bottom, accent;
  int shapes;  // 0 petals, 1 waves, 2 leaves, 3 snow
};

QImage splash(const Season& s, std::mt19937& rng) {
  const int w = 500, h = 400;
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, h);
  sky.setColorAt(0, s.top);
  sky.setColorAt(1, s.bottom);
  p.fillRect(0, 0, w, h, sky);
  std::uniform_real_distribution<double> x(0, w), y(0, h - 40), r(3, 9), a(0, 360);
  p.setPen(Qt::NoPen);
  switch (s.shapes) {
    case 0:  // falling petals
      for (int i = 0; i < 70; ++i) {
        p.save();
        p.translate(x(rng), y(rng));
        p.rotate(a(rng));
        const double size = r(rng);
        QColor c = s.accent;
        c.setAlpha(150 + int(size * 10));
        p.setBrush(c);
        p.drawEllipse(QRectF(-size, -size / 2, size * 2, size));
        p.restore();
      }
      break;
    case 1:  // sun and sea
      p.setBrush(QColor(255, 244, 200, 230));
      p.drawEllipse(QPointF(380, 110), 46, 46);
      for (int band = 0; band < 6; ++band) {
        QPainterPath wave;
        const double base = 250 + band * 24;
        wave.moveTo(0, base);
        for (int px = 0; px <= w; px += 10)
          wave.lineTo(px, base + 5 * std::sin((px + band * 37) / 28.0));
        wave.lineTo(w, h);
        wave.lineTo(0, h);
        wave.closeSubpath();
        QColor c = s.accent.darker(100 + band * 12);
        c.setAlpha(200);
        p.setBrush(c);
        p.drawPath(wave);
      }
      break;
    case 2:  // leaves
      for (int i = 0; i < 45; ++i) {
        p.save();
        p.translate(x(rng), y(rng));
        p.rotate(a(rng));
        const double size = r(rng) * 1.6;
        QPainterPath leaf;
        leaf.moveTo(0, -size);
        leaf.quadTo(size, 0, 0, size);
        leaf.quadTo(-size, 0, 0, -size);
        QColor c = i % 3 == 0 ? s.accent.lighter(130) : s.accent;
        c.setAlpha(210);
        p.setBrush(c);
        p.drawPath(leaf);
        p.restore();
      }
      break;
    default:  // snow
      for (int i = 0; i < 140; ++i) {
        const double size = r(rng) / 3;
        p.setBrush(QColor(255, 255, 255, 120 + int(size * 30)));
        p.drawEllipse(QPointF(x(rng), y(rng)), size, size);
      }
      break;
  }
  // A band that the copyright line sits on.
  p.fillRect(0, h - 24, w, 24, QColor(255, 255, 255, 150));
  return image;
}

// A short paper rustle: filtered noise under a quick rise and a longer fall.
bool sound(const QString& path, double seconds, double brightness, unsigned seed) {
  const int rate = 22050;
  const int frames = int(seconds * rate);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> noise(-1, 1);
  std::vector<int16_t> samples(frames);
  double low = 0;
  for (int i = 0; i < frames; ++i) {
    const double t = double(i) / frames;
    const double envelope = t < 0.08 ? t / 0.08 : std::pow(1 - (t - 0.08) / 0.92, 2.2);
    low += brightness * (noise(rng) - low);
    samples[i] = int16_t(std::lround(low * envelope * 0.6 * 32767));
  }
  QByteArray data;
  auto u32 = [&](uint32_t v) { for (int k = 0; k < 4; ++k) data.append(char((v >> (8 * k)) & 0xFF)); };
  auto u16 = [&](uint16_t v) { data.append(char(v & 0xFF)); data.append(char(v >> 8)); };
  const uint32_t bytes = uint32_t(frames * 2);
  data.append("RIFF");
  u32(36 + bytes);
  data.append("WAVEfmt ");
  u32(16);
  u16(1);          // PCM
  u16(1);          // mono
  u32(rate);
  u32(rate * 2);   // byte rate
  u16(2);          // block align
  u16(16);         // bits
  data.append("data");
  u32(bytes);
  data.append(reinterpret_cast<const char*>(samples.data()), qsizetype(bytes));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
    std::fprintf(stderr, "resgen: cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

// A 16 x 16 cursor: a white arrow outlined in black whose tip touches the
// edge it points to (at the hot spot), turned by `degrees` clockwise from
// pointing left.
QImage arrowCursor(int degrees) {
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(8, 8);
  p.rotate(degrees);
  QPainterPath arrow;
  arrow.moveTo(-7.5, 0);
  arrow.lineTo(-1, -6.5);
  arrow.lineTo(-1, -3);
  arrow.lineTo(7, -3);
  arrow.lineTo(7, 3);
  arrow.lineTo(-1, 3);
  arrow.lineTo(-1, 6.5);
  arrow.closeSubpath();
  p.setPen(QPen(Qt::black, 1.2));
  p.setBrush(Qt::white);
  p.drawPath(arrow);
  return image;
}

// A diagonal double arrow from the bottom-left to the top-right corner.
QImage resizeCursor() {
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(8, 8);
  p.rotate(-45);
  QPainterPath arrow;
  arrow.moveTo(-8, 0);
  arrow.lineTo(-3, -4.5);
  arrow.lineTo(-3, -1.5);
  arrow.lineTo(3, -1.5);
  arrow.lineTo(3, -4.5);
  arrow.lineTo(8, 0);
  arrow.lineTo(3, 4.5);
  arrow.lineTo(3, 1.5);
  arrow.lineTo(-3, 1.5);
  arrow.lineTo(-3, 4.5);
  arrow.closeSubpath();
  p.setPen(QPen(Qt::black, 1.2));
  p.setBrush(Qt::white);
  p.drawPath(arrow);
  return image;
}

// The shelf tiles' badges and placeholder logo: flat shapes on clear ground.
QImage canvas(int w, int h, QPainter& p, QImage& image) {
  image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  p.begin(&image);
  p.setRenderHint(QPainter::Antialiasing);
  return image;
}

QImage readEndBadge() {
  QImage image;
  QPainter p;
  canvas(28, 30, p, image);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(60, 150, 80));
  p.drawEllipse(QRectF(1, 2, 26, 26));
  p.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPolyline(QPolygonF({QPointF(8, 15), QPointF(12.5, 20), QPointF(20, 10)}));
  p.end();
  return image;
}

QImage bookmarkBadge() {
  QImage image;
  QPainter p;
  canvas(28, 30, p, image);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(214, 48, 48));
  p.drawPath(swallowTail(28, 30, 6, 7));
  p.end();
  return image;
}

QImage noDownloadBadge() {
  QImage image;
  QPainter p;
  canvas(64, 64, p, image);
  p.setPen(QPen(QColor(200, 40, 40), 7));
  p.setBrush(QColor(255, 255, 255, 200));
  p.drawEllipse(QRectF(6, 6, 52, 52));
  p.drawLine(QPointF(15, 49), QPointF(49, 15));
  p.end();
  return image;
}

QImage belt(int w, int h, bool spine) {
  QImage image;
  QPainter p;
  canvas(w, h, p, image);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(236, 120, 30));
  if (spine) {
    p.drawRect(QRectF(0, h * 0.3, w, h * 0.4));
  } else {
    QPainterPath corner;  // a band across the upper-right corner
    corner.moveTo(w * 0.35, 0);
    corner.lineTo(w * 0.65, 0);
    corner.lineTo(w, h * 0.35);
    corner.lineTo(w, h * 0.65);
    corner.closeSubpath();
    p.drawPath(corner);
  }
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(w * 0.72, h * 0.18, w * 0.1, h * 0.1));
  p.end();
  return image;
}

QImage cloud(bool mixed, bool corner) {
  QImage image;
  QPainter p;
  canvas(64, 64, p, image);
  if (corner) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 110, 200, 220));
    p.drawPolygon(QPolygonF({QPointF(0, 0), QPointF(64, 0), QPointF(64, 64)}));
  }
  QPainterPath shape;
  const double s = corner ? 0.5 : 1.0, ox = corner ? 30 : 0, oy = corner ? 4 : 0;
  shape.addEllipse(QRectF(ox + 10 * s, oy + 26 * s, 22 * s, 22 * s));
  shape.addEllipse(QRectF(ox + 22 * s, oy + 16 * s, 26 * s, 26 * s));
  shape.addEllipse(QRectF(ox + 36 * s, oy + 26 * s, 20 * s, 20 * s));
  shape.addRect(QRectF(ox + 20 * s, oy + 34 * s, 26 * s, 12 * s));
  p.setPen(Qt::NoPen);
  p.setBrush(corner ? QColor(Qt::white) : QColor(40, 110, 200));
  p.drawPath(shape.simplified());
  if (mixed) {
    p.setBrush(QColor(236, 120, 30));
    p.drawEllipse(QRectF(ox + 40 * s, oy + 38 * s, 18 * s, 18 * s));
  }
  p.end();
  return image;
}

QImage shelfLogo(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor(232, 232, 228));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const double side = std::min(w, h) * 0.4;
  const QRectF book((w - side) / 2, (h - side) / 2, side, side * 1.2);
  p.setPen(QPen(QColor(170, 170, 166), side * 0.06));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(book.adjusted(0, -side * 0.1, 0, -side * 0.1), side * 0.08, side * 0.08);
  p.drawLine(QPointF(book.center().x(), book.top() - side * 0.1), QPointF(book.center().x(), book.bottom() - side * 0.1));
  return image;
}

// The 24-point icons of the folders sidebar and the folder chooser: a line
// drawing in grey, white for a selected (blue) row.
QImage folderIcon(const QString& kind, bool selected) {
  const int w = 24, h = 24;
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink = selected ? QColor(255, 255, 255) : QColor(96, 104, 116);
  p.setPen(QPen(ink, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  const QPointF c(w / 2.0, h / 2.0);
  if (kind == "Folder") {
    QPainterPath f;
    f.moveTo(4, 7);
    f.lineTo(9, 7);
    f.lineTo(11, 9);
    f.lineTo(20, 9);
    f.lineTo(20, 18);
    f.lineTo(4, 18);
    f.closeSubpath();
    p.drawPath(f);
  } else if (kind == "Library") {
    for (int i = 0; i < 3; ++i) p.drawRect(QRectF(5 + i * 5, 6, 3.5, 12));
  } else if (kind == "Trash") {
    p.drawLine(QPointF(5, 7), QPointF(19, 7));
    p.drawLine(QPointF(10, 5), QPointF(14, 5));
    p.drawPolygon(QPolygonF({QPointF(7, 7), QPointF(8, 19), QPointF(16, 19), QPointF(17, 7)}));
  } else if (kind == "Folivane") {
    p.drawRect(QRectF(5, 6, 14, 12));
    p.drawLine(QPointF(5, 15), QPointF(10, 11));
    p.drawLine(QPointF(10, 11), QPointF(14, 14));
    p.drawEllipse(QPointF(15, 9.5), 1.5, 1.5);
  } else if (kind == "NewDownload" || kind == "Downloading" || kind == "Downloaded") {
    p.drawLine(QPointF(c.x(), 5), QPointF(c.x(), 15));
    p.drawLine(QPointF(c.x() - 4, 11), QPointF(c.x(), 15));
    p.drawLine(QPointF(c.x() + 4, 11), QPointF(c.x(), 15));
    p.drawLine(QPointF(6, 19), QPointF(18, 19));
    if (kind == "NewDownload") p.drawEllipse(QPointF(18, 6), 2, 2);
    if (kind == "Downloaded") p.drawRect(QRectF(5, 17, 14, 2));
  } else if (kind == "Recent") {
    p.drawEllipse(c, 7, 7);
    p.drawLine(c, c + QPointF(0, -5));
    p.drawLine(c, c + QPointF(4, 2));
  } else if (kind == "Unread" || kind == "Read") {
    p.drawRect(QRectF(7, 5, 10, 14));
    if (kind == "Read") {
      p.drawLine(QPointF(9, 12), QPointF(11.5, 15));
      p.drawLine(QPointF(11.5, 15), QPointF(15.5, 9));
    }
  } else if (kind == "Samples") {
    p.drawRect(QRectF(6, 5, 12, 14));
    p.drawLine(QPointF(9, 10), QPointF(15, 10));
    p.drawLine(QPointF(9, 14), QPointF(13, 14));
  } else if (kind == "New") {
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
      const double r = i % 2 ? 3.2 : 7.5, a = M_PI / 2 + i * M_PI / 5;
      star << c + QPointF(r * std::cos(a), -r * std::sin(a));
    }
    p.drawPolygon(star);
  } else if (kind == "Add") {
    p.setPen(QPen(selected ? QColor(7, 80, 207) : QColor(80, 80, 80), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(c.x(), 7), QPointF(c.x(), 17));
    p.drawLine(QPointF(7, c.y()), QPointF(17, c.y()));
  }
  return image;
}

// The preferences window's pictures: 32-point page icons of its toolbar,
// the marker colour swatches, the brightness ends and the shops list's
// section arrows (white, on its dark row).
QImage settingsPicture(const QString& kind) {
  const bool page = kind.startsWith(QLatin1String("Setting_"));
  const bool swatch = kind.startsWith(QLatin1String("textmarker_"));
  const bool sun = kind.startsWith(QLatin1String("icon_brightness_"));
  const int w = page ? 32 : swatch ? 40 : sun ? 23 : 16, h = page ? 32 : swatch ? 20 : sun ? 32 : 16;
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF c(w / 2.0, h / 2.0);
  p.setPen(QPen(QColor(80, 88, 100), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  if (kind == "Setting_General") {
    for (int i = 0; i < 8; ++i) {
      const double a = i * M_PI / 4;
      p.drawLine(c + QPointF(9 * std::cos(a), 9 * std::sin(a)), c + QPointF(13 * std::cos(a), 13 * std::sin(a)));
    }
    p.drawEllipse(c, 9, 9);
    p.drawEllipse(c, 3.5, 3.5);
  } else if (kind == "Setting_Shelf") {
    for (int row = 0; row < 2; ++row) {
      const double base = 14 + row * 12;
      p.drawLine(QPointF(4, base), QPointF(28, base));
      for (int b = 0; b < 4; ++b) p.drawRect(QRectF(7 + b * 5, base - 8, 3.5, 8));
    }
  } else if (kind == "Setting_Reading") {
    QPainterPath book;
    book.moveTo(c.x(), 9);
    book.cubicTo(c.x() - 5, 6, 8, 6, 4, 8);
    book.lineTo(4, 25);
    book.cubicTo(8, 23, c.x() - 5, 23, c.x(), 26);
    book.cubicTo(c.x() + 5, 23, 24, 23, 28, 25);
    book.lineTo(28, 8);
    book.cubicTo(24, 6, c.x() + 5, 6, c.x(), 9);
    p.drawPath(book);
    p.drawLine(QPointF(c.x(), 9), QPointF(c.x(), 26));
  } else if (kind == "Setting_Cloud") {
    QPainterPath cloudPath;
    cloudPath.addEllipse(QPointF(11, 18), 6, 6);
    cloudPath.addEllipse(QPointF(18, 14), 8, 8);
    cloudPath.addEllipse(QPointF(24, 19), 5, 5);
    cloudPath.addRect(QRectF(11, 18, 13, 6));
    p.drawPath(cloudPath.simplified());
  } else if (swatch) {
    const QColor ink = kind.endsWith(QLatin1Char('r'))   ? QColor(236, 84, 84, 200)
                       : kind.endsWith(QLatin1Char('b')) ? QColor(72, 140, 236, 200)
                                                         : QColor(248, 220, 60, 220);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawRoundedRect(QRectF(2, 4, w - 4, h - 8), 3, 3);
  } else if (sun) {
    const bool bright = kind.endsWith(QLatin1String("max"));
    const double r = bright ? 4.5 : 3, ray = bright ? 8.5 : 6;
    p.setBrush(bright ? QColor(80, 88, 100) : Qt::NoBrush);
    p.drawEllipse(c, r, r);
    for (int i = 0; i < 8; ++i) {
      const double a = i * M_PI / 4;
      p.drawLine(c + QPointF((r + 2) * std::cos(a), (r + 2) * std::sin(a)),
                 c + QPointF(ray * std::cos(a), ray * std::sin(a)));
    }
  } else {
    const bool down = kind.startsWith(QLatin1String("Expand"));
    p.setPen(QPen(QColor(255, 255, 255), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const double y0 = down ? 6 : 10, y1 = down ? 10 : 6;
    p.drawPolyline(QPolygonF({QPointF(4, y0), QPointF(8, y1), QPointF(12, y0)}));
  }
  return image;
}

// The Cloud page's outside-ID login button, 148 x 29: a rounded band with
// a person and an arrow into a door.
QImage portalLoginBanner() {
  QImage image;
  QPainter p;
  canvas(148, 29, p, image);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(52, 120, 196));
  p.drawRoundedRect(QRectF(0.5, 0.5, 147, 28), 6, 6);
  p.setBrush(QColor(255, 255, 255));
  p.drawEllipse(QPointF(22, 10), 4, 4);
  p.drawRoundedRect(QRectF(15, 15.5, 14, 8), 4, 4);
  p.setPen(QPen(QColor(255, 255, 255), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawLine(QPointF(48, 14.5), QPointF(92, 14.5));
  p.drawPolyline(QPolygonF({QPointF(86, 9), QPointF(92, 14.5), QPointF(86, 20)}));
  p.drawRect(QRectF(104, 6, 18, 17));
  return image;
}

// The text-marker list's row pictures, 20 x 20: a highlighter band in the
// marker's colour over three short lines of "text".
QImage textMarker(QColor colour) {
  QImage image;
  QPainter p;
  canvas(20, 20, p, image);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawRoundedRect(QRectF(1, 6.5, 18, 7), 2, 2);
  p.setPen(QPen(QColor(60, 60, 60), 1.5, Qt::SolidLine, Qt::RoundCap));
  for (int line = 0; line < 3; ++line) {
    const double y = 4 + line * 6;
    p.drawLine(QPointF(3.5, y), QPointF(line == 2 ? 11.5 : 16.5, y));
  }
  p.setPen(QPen(colour.darker(160), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(1, 6.5, 18, 7), 2, 2);
  p.end();
  return image;
}

// The scale pop-up's zoom buttons, 24 x 24: a magnifier with a plus or a
// minus, dark (normal), white on the pressed highlight, or grey (dimmed).
QImage zoomButton(bool in, int look) {
  QImage image;
  QPainter p;
  canvas(24, 24, p, image);
  const QColor ink = look == 0 ? QColor(50, 50, 50) : look == 1 ? QColor(255, 255, 255) : QColor(170, 170, 170);
  p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QPointF(10, 10), 6.5, 6.5);
  p.drawLine(QPointF(15, 15), QPointF(21, 21));
  p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(7, 10), QPointF(13, 10));
  if (in) p.drawLine(QPointF(10, 7), QPointF(10, 13));
  p.end();
  return image;
}

// The font-size sheet's buttons, 24 x 24: a small or a large letter A.
QImage fontSizeButton(bool large) {
  QImage image;
  QPainter p;
  canvas(24, 24, p, image);
  const double h = large ? 17 : 9, w = h * 0.8, base = large ? 20.5 : 16.5;
  QPainterPath a;
  a.moveTo(12 - w / 2, base);
  a.lineTo(12, base - h);
  a.lineTo(12 + w / 2, base);
  p.setPen(QPen(QColor(60, 60, 60), large ? 2.2 : 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(a);
  p.drawLine(QPointF(12 - w / 4, base - h / 2.6), QPointF(12 + w / 4, base - h / 2.6));
  p.end();
  return image;
}

// The font-size slider's bar (left end, a middle column, right end) and
// thumb, 24 x 24 each.
QImage fontSizeBar(int part) {
  QImage image;
  QPainter p;
  canvas(24, 24, p, image);
  QLinearGradient fill(0, 9, 0, 15);
  fill.setColorAt(0, QColor(150, 150, 150));
  fill.setColorAt(1, QColor(205, 205, 205));
  p.setPen(QPen(QColor(110, 110, 110), 1));
  p.setBrush(fill);
  const QRectF band = part == 0 ? QRectF(11.5, 9.5, 14, 5) : part == 2 ? QRectF(-1.5, 9.5, 14, 5) : QRectF(-1, 9.5, 26, 5);
  if (part == 1) {
    p.fillRect(band, fill);
    p.drawLine(QPointF(0, 9.5), QPointF(24, 9.5));
    p.drawLine(QPointF(0, 14.5), QPointF(24, 14.5));
  } else {
    p.drawRoundedRect(band, 2.5, 2.5);
  }
  p.end();
  return image;
}

QImage fontSizeThumb(bool pressed) {
  QImage image;
  QPainter p;
  canvas(24, 24, p, image);
  QRadialGradient fill(QPointF(10, 9), 10);
  fill.setColorAt(0, pressed ? QColor(210, 210, 210) : QColor(255, 255, 255));
  fill.setColorAt(1, pressed ? QColor(150, 150, 150) : QColor(200, 200, 200));
  p.setPen(QPen(QColor(100, 100, 100), 1));
  p.setBrush(fill);
  p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
  p.end();
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: resgen <resources directory>\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QDir dir(QString::fromLocal8Bit(argv[1]));
  if (!dir.exists()) {
    std::fprintf(stderr, "resgen: no directory %s\n", argv[1]);
    return 1;
  }
  bool ok = true;
  const QColor ribbons[] = {{196, 32, 44}, {214, 96, 24}, {222, 178, 36}, {64, 140, 60},  {30, 120, 150}, {40, 72, 160},
                            {110, 56, 150}, {200, 80, 140}, {120, 84, 50},  {90, 96, 104}, {24, 24, 28},  {176, 20, 60}};
  for (int i = 0; i < 12; ++i)
    ok &= save(ribbon(ribbons[i]), dir.filePath(QStringLiteral("bookmark_%1.png").arg(i + 1, 2, 10, QLatin1Char('0'))));
  ok &= save(sliderBookmark(), dir.filePath(QStringLiteral("Bookmark_Position.png")));
  ok &= save(thumbnailLogo(), dir.filePath(QStringLiteral("page_thumbnail_logo.png")));
  ok &= save(readEndBadge(), dir.filePath(QStringLiteral("ReadEnd.png")));
  ok &= save(readEndStamp(), dir.filePath(QStringLiteral("read_end.png")));
  const struct {
    const char* name;
    const char* glyph;
    bool selected;
  } toolbar[] = {{"Play", "play", false},           {"Play_Selected", "play", true},
                 {"Play_Reverse", "play_reverse", false}, {"Play_Reverse_Selected", "play_reverse", true},
                 {"Return", "return", false},       {"Return_Selected", "return", true},
                 {"Layout_Page_Portrait", "layout0", false}, {"Layout_Page_Portrait_Large", "layout1", false},
                 {"Layout_Page_Landscape_Right", "layout2", false}, {"Layout_Page_Landscape_Left", "layout3", false},
                 {"Layout_Pages", "layout4", false}, {"Layout_Page", "layout1", false},
                 {"Scale", "scale", false},         {"Search", "search", false},
                 {"Marker", "marker", false},
                 {"Jump", "jump", false},           {"FontSize", "fontsize", false},
                 {"Zoom", "zoom", false},           {"Zoom_Selected", "zoom", true},
                 {"Tag", "tag", false},             {"Expose", "expose", false},
                 {"Inspector", "inspector", false}, {"Inspector_Selected", "inspector", true}};
  for (const auto& t : toolbar)
    ok &= save(toolbarPicture(t.glyph, t.selected), dir.filePath(QString::fromLatin1(t.name) + QStringLiteral(".png")));
  const struct {
    const char* name;
    const char* glyph;
    bool selected;
  } shelfToolbar[] = {{"Sidebar", "sidebar", false},       {"Sidebar_Selected", "sidebar", true},
                      {"Thumbnail", "thumbnail", false},   {"Thumbnail_Selected", "thumbnail", true},
                      {"List", "list", false},             {"List_Selected", "list", true},
                      {"Spine", "spine", false},           {"Spine_Selected", "spine", true},
                      {"Stack", "stack", false},           {"Stack_Selected", "stack", true},
                      {"Download", "download", false},     {"Download_Selected", "download", true},
                      {"Cloud_Invisible", "cloud_invisible", false}, {"Cloud_Visible", "cloud_visible", true},
                      {"Cart", "cart", false},             {"Settings", "settings", false},
                      {"Ascending", "ascending", false},   {"Descending", "descending", false},
                      {"Back", "back", true}};
  for (const auto& t : shelfToolbar)
    ok &= save(toolbarPicture(t.glyph, t.selected), dir.filePath(QString::fromLatin1(t.name) + QStringLiteral(".png")));
  ok &= save(bookmarkBadge(), dir.filePath(QStringLiteral("Bookmark.png")));
  ok &= save(noDownloadBadge(), dir.filePath(QStringLiteral("NoDownload.png")));
  ok &= save(belt(88, 88, false), dir.filePath(QStringLiteral("Belt_Try.png")));
  ok &= save(belt(64, 64, true), dir.filePath(QStringLiteral("Belt_Spine_Try.png")));
  ok &= save(cloud(false, false), dir.filePath(QStringLiteral("Cloud.png")));
  ok &= save(cloud(true, false), dir.filePath(QStringLiteral("Cloud_Mix.png")));
  ok &= save(cloud(false, true), dir.filePath(QStringLiteral("Cloud_Corner.png")));
  ok &= save(cloud(true, true), dir.filePath(QStringLiteral("Cloud_Mix_Corner.png")));
  // Pink for every colour the list does not know, then blue and lime.
  const QColor textMarkers[] = {{255, 138, 184}, {90, 195, 255}, {221, 255, 0}};
  for (int i = 0; i < 3; ++i)
    ok &= save(textMarker(textMarkers[i]), dir.filePath(QStringLiteral("textmarker_%1.png").arg(i + 1)));
  for (const bool in : {true, false}) {
    const char* looks[] = {"n", "d", "p"};
    for (int look = 0; look < 3; ++look)
      ok &= save(zoomButton(in, look), dir.filePath(QStringLiteral("player_zoom%1_%2.png")
                                                        .arg(QLatin1String(in ? "in" : "out"), QLatin1String(looks[look]))));
  }
  ok &= save(fontSizeButton(false), dir.filePath(QStringLiteral("button_fontsize_small.png")));
  ok &= save(fontSizeButton(true), dir.filePath(QStringLiteral("button_fontsize_large.png")));
  const char* bars[] = {"l", "c", "r"};
  for (int part = 0; part < 3; ++part)
    ok &= save(fontSizeBar(part), dir.filePath(QStringLiteral("bar_fontsize_%1.png").arg(QLatin1String(bars[part]))));
  ok &= save(fontSizeThumb(false), dir.filePath(QStringLiteral("thumb_fontsize_n.png")));
  ok &= save(fontSizeThumb(true), dir.filePath(QStringLiteral("thumb_fontsize_p.png")));
  ok &= save(shelfLogo(300, 200), dir.filePath(QStringLiteral("shelf_logo_landscape.png")));
  ok &= save(shelfLogo(80, 930), dir.filePath(QStringLiteral("shelf_logo_portrait.png")));
  for (const char* kind : {"Folder", "Library", "Trash", "Folivane", "NewDownload", "Recent", "Unread", "Read",
                           "Samples", "Downloading", "New", "Downloaded", "Add"})
    for (bool selected : {false, true})
      ok &= save(folderIcon(QString::fromLatin1(kind), selected),
                 dir.filePath(QString::fromLatin1(kind) + (selected ? QStringLiteral("_Selected.png") : QStringLiteral(".png"))));

  const Season seasons[] = {
      {"spring", {252, 236, 240}, {236, 246, 228}, {240, 160, 184}, 0},
      {"summer", {120, 196, 240}, {214, 240, 252}, {40, 120, 190}, 1},
      {"autumn", {250, 226, 190}, {236, 200, 160}, {196, 70, 30}, 2},
      {"winter", {64, 88, 130}, {168, 186, 210}, {255, 255, 255}, 3},
  };
  std::mt19937 rng(20161108);
  for (const Season& s : seasons)
    ok &= save(splash(s, rng), dir.filePath(QStringLiteral("splash_%1.png").arg(QLatin1String(s.name))));

  // Tips at the hot spots the reader gives them: left (0, 7), up (7, 0),
  // right (15, 7), down (7, 15).
  const struct {
    const char* name;
    int degrees;
  } cursors[] = {{"cursor_left", 0},      {"cursor_left_cw", 90},   {"cursor_left_ccw", 270},
                 {"cursor_right", 180},   {"cursor_right_cw", 270}, {"cursor_right_ccw", 90}};
  for (const auto& c : cursors)
    ok &= save(arrowCursor(c.degrees), dir.filePath(QStringLiteral("%1.png").arg(QLatin1String(c.name))));
  ok &= save(resizeCursor(), dir.filePath(QStringLiteral("cursor_resize.png")));

  for (const char* name : {"Setting_General", "Setting_Shelf", "Setting_Reading", "Setting_Cloud", "textmarker_r",
                           "textmarker_b", "textmarker_y", "icon_brightness_min", "icon_brightness_max",
                           "Expand_Vertical", "Collapse_Vertical"})
    ok &= save(settingsPicture(QString::fromLatin1(name)), dir.filePath(QString::fromLatin1(name) + QStringLiteral(".png")));

  ok &= save(portalLoginBanner(), dir.filePath(QStringLiteral("portalLoginBanner.png")));
  ok &= sound(dir.filePath(QStringLiteral("pageturn_paper.wav")), 0.35, 0.55, 7);
  ok &= sound(dir.filePath(QStringLiteral("pageturn_soft.wav")), 0.5, 0.2, 11);
  return ok ? 0 : 1;
}
