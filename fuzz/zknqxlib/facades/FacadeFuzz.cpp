// Opens arbitrary bytes through the application's facades over the image-
// book containers, as the library and the reader do: the zknx facade (book
// information, chapters, jumps, each page's information and image, the
// fixed images and the body blocks) or, with the first byte odd, the zknpre
// facade (information, font sizes, bookmarks and its images).
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <unistd.h>

#include "zknqxlib/facades/ZKNZknpreFile.h"
#include "zknqxlib/facades/ZKNZknpreFontSizeID.h"
#include "zknqxlib/facades/ZKNZknxFile.h"

namespace {

// Each process writes its own file: libFuzzer may run several at once.
QString scratchPath(bool zknpre) {
  return QDir::tempPath() + QStringLiteral("/zk-fuzz-facade-%1.%2").arg(getpid()).arg(zknpre ? "zknpre" : "zknx");
}

void readZknx(const QString& path) {
  ZKNZknxFile file;
  if (!file.openInstanceWithPath(path)) return;
  (void)file.getFileInfo();
  (void)file.getBookInfo();
  (void)file.getBookComment();
  (void)file.getChapters();
  for (qint32 type = 0; type < 5; ++type) {
    (void)file.getJumpForType(type);
    (void)file.imageDataForType(type);
  }
  const qint32 pages = std::min<qint32>(file.getMaxPage(), 16);
  for (qint32 i = -1; i <= pages; ++i) {
    (void)file.displayPageNumberAtIndex(i);
    (void)file.getPageInfoAtIndex(i);
    (void)file.getPageBookmark(i);
    (void)file.getJumpAtIndex(i);
    (void)file.getAddendumJumpAtIndex(i);
    (void)file.isPageElementHiddenAtIndex(i);
    if (i >= 0 && i < 4) {
      file.setImageDataAsJpeg(i % 2 == 0);
      (void)file.imageDataAtIndex(i);
      (void)file.verifyImageAtIndex(i);
      (void)file.addendumImageDataAtIndex(i);
    }
  }
  if (file.openBodyFile() == 0) {
    (void)file.readBodyBlockWithOffset(0, 4096);
    (void)file.readBodyBlockWithOffset(file.getBookBodyBlockOffset(path), 64);
    file.closeBodyFile();
  }
  file.closeInstance();
}

void readZknpre(const QString& path) {
  ZKNZknpreFile file;
  if (!file.openInstanceWithPath(path)) return;
  (void)file.getFileInfo();
  (void)file.getBookInfo();
  (void)file.getBookComment();
  (void)file.getBookURLBase();
  const auto font = file.getAnyFontID();
  if (const auto sizes = file.getFontSizes()) {
    for (const auto& size : *sizes) {
      (void)file.getFileNameWithFontSizeID(size.get());
      (void)file.getBookIDWithFontSizeID(size.get());
    }
  }
  for (const char* text : {"0:0:0", "1:2:3", ""}) {
    if (const auto mark = file.pageBookmarkFromString(QString::fromLatin1(text))) (void)file.stringFromPageBookmark(mark.get());
  }
  for (qint32 kind = 0; kind < 5; ++kind) (void)file.imageDataForType(kind);
  file.closeInstance();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (size_t(1) << 22)) return 0;
  const bool zknpre = data[0] & 1;
  const QString path = scratchPath(zknpre);
  {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    out.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
  }
  zknpre ? readZknpre(path) : readZknx(path);
  QFile::remove(path);
  return 0;
}
