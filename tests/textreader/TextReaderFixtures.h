#pragma once

// Books for the text reader's tests: QX text books with any of the four
// fixed-page kinds, plain Shift_JIS text books, and a library record.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "library/ZKNBook.h"
#include "platform/graphics/Screen.h"
#include "platform/graphics/Text.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/store/PersistentStore.h"
#include "platform/store/StoreModels.h"
#include "tools/qxwriter/QxWriter.h"
#include "zknqxlib/facades/ZKNZknxFile.h"

namespace texttest {

struct FixedPages {
  bool cover = false;
  int addenda = 0;
  bool linkJump = false;
  bool copyright = false;
};

// A solid 24 x 32 page of one colour.
inline qxwriter::Bytes solidPage(uint8_t r, uint8_t g, uint8_t b) {
  qxwriter::RgbImage image;
  image.width = 24;
  image.height = 32;
  for (uint32_t i = 0; i < image.width * image.height; ++i) image.pixels.insert(image.pixels.end(), {r, g, b});
  return qxwriter::MakeJpegPage(image);
}

// Colours of the fixed pages, so that a page shows which one it is.
inline constexpr uint8_t kCoverRed = 200, kLinkJumpRed = 40, kCopyrightRed = 120;
inline uint8_t addendumRed(int i) { return uint8_t(60 + 10 * i); }

// `linkJumps`: the areas of the link-jump page.
inline qxwriter::Bytes qxTextBook(const FixedPages& f, const std::string& body = "テキスト",
                                  const std::vector<qxwriter::JumpRecord>& linkJumps = {}) {
  qxwriter::Book b;
  b.format = 1;
  b.bookId = "TEXT-1";
  b.bodyFormat = "xmdf";
  b.bodyVersion = "TXT1.0";
  b.rawBody.assign(body.begin(), body.end());
  b.info[qxwriter::kBookName] = u"猫の本";
  if (f.cover) b.typeImages.push_back({2, {}, solidPage(kCoverRed, 0, 0)});
  if (f.linkJump) b.typeImages.push_back({3, linkJumps, solidPage(kLinkJumpRed, 0, 0)});
  if (f.copyright) b.typeImages.push_back({4, {}, solidPage(kCopyrightRed, 0, 0)});
  for (int i = 0; i < f.addenda; ++i) b.addenda.push_back({0, {}, solidPage(addendumRed(i), 0, 0)});
  return qxwriter::WriteBook(b);
}

inline bool writeFile(const QString& path, const qxwriter::Bytes& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) &&
         file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) == qint64(bytes.size());
}

// One library record in a store of its own.
class BookRecord {
 public:
  explicit BookRecord(const QString& dir) {
    store_ = platform::PersistentStore::open(dir + "/Database.sqlite", platform::libraryStoreModel());
    context_ = platform::ManagedObjectContext::create();
    context_->setPersistentStore(store_);
    book_ = ZKNBook::insertNewBook(context_);
    book_->setBookName(QStringLiteral("猫の本"));
  }
  const std::shared_ptr<ZKNBook>& book() const { return book_; }

 private:
  std::shared_ptr<platform::PersistentStore> store_;
  std::shared_ptr<platform::ManagedObjectContext> context_;
  std::shared_ptr<ZKNBook> book_;
};

// Text 8 wide per character, 10 above and 4 below the baseline.
class FixedMeasurer : public platform::TextMeasurer {
 public:
  double width(const QString& text, const platform::Font&) const override { return 8.0 * text.size(); }
  double ascent(const platform::Font&) const override { return 10; }
  double descent(const platform::Font&) const override { return 4; }
  double leading(const platform::Font&) const override { return 0; }
};

// A screen of the given scale for the guard's lifetime.
class ScopedScreenScale {
 public:
  explicit ScopedScreenScale(double scale) { platform::Screen::setBackingScaleFactorOverride(scale); }
  ~ScopedScreenScale() { platform::Screen::setBackingScaleFactorOverride(std::nullopt); }
};

}  // namespace texttest
