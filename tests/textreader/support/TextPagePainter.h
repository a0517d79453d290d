#pragma once

// Page pixels for the show tools: vertical columns read right to left, as
// the renderer lays out a page.

#include <QFont>
#include <QImage>
#include <QPainter>
#include <vector>

namespace texttest {

inline std::vector<uint8_t> textPage(int page, int w, int h) {
  QImage image(w, h, QImage::Format_RGBX8888);
  image.fill(Qt::white);
  QPainter p(&image);
  QFont font(QStringLiteral("IPAexMincho"));
  font.setPixelSize(20);
  p.setFont(font);
  p.setPen(Qt::black);
  const QString text = QStringLiteral("吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。"
                                      "何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。");
  int k = page * 37;
  for (int x = w - 60; x > 40; x -= 30)
    for (int y = 70; y < h - 80; y += 22) p.drawText(x, y, QString(text[k++ % text.size()]));
  p.end();
  const auto* bits = image.constBits();
  return std::vector<uint8_t>(bits, bits + size_t(w) * size_t(h) * 4);
}

}  // namespace texttest
