/*
 * Compares a rendered picture with a stored PNG, or stores the picture as the new reference. The
 * name is turned into a file path, and both pictures are brought to one pixel format. Presence and
 * size are checked before pixels, and the scan stops at the first pixel that differs, so a failure
 * names one position.
 */
#pragma once

// Small golden pictures under tests/imagereader/golden. With
// ZK_UPDATE_GOLDEN=1 in the environment a test writes its picture instead.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QString>
#include <cstdlib>

namespace golden {

inline QString path(const QString& name) {
  return QDir(QStringLiteral(ZK_IMAGEREADER_TEST_DIR)).filePath(QStringLiteral("golden/%1.png").arg(name));
}

// Equal within `tolerance` per channel (anti-aliasing may differ by a step).
inline ::testing::AssertionResult matches(const QImage& actual, const QString& name, int tolerance = 3) {
  const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
  // The value of the variable is not looked at, so setting it to 0 also selects writing.
  if (std::getenv("ZK_UPDATE_GOLDEN")) {
    a.save(path(name), "PNG");
    return ::testing::AssertionSuccess();
  }
  const QImage g = QImage(path(name)).convertToFormat(QImage::Format_ARGB32);
  if (g.isNull()) return ::testing::AssertionFailure() << "no golden picture " << path(name).toStdString();
  if (g.size() != a.size())
    return ::testing::AssertionFailure() << "size differs from " << name.toStdString();
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = g.pixel(x, y);
      // With the default tolerance, 100 and 103 match in a channel but 100 and 104 do not.
      if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
          std::abs(qBlue(p) - qBlue(q)) > tolerance || std::abs(qAlpha(p) - qAlpha(q)) > tolerance)
        return ::testing::AssertionFailure() << name.toStdString() << " differs at " << x << "," << y << ": "
                                             << std::hex << p << " vs " << q;
    }
  return ::testing::AssertionSuccess();
}

}  // namespace golden
