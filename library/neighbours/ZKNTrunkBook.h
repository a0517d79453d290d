#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <memory>

#include "library/ZKNShelfTile.h"

// A book that lies in the trunk room only, as the cloud layer parses it from
// a listing. The library reads these fields and keeps the tile's selection;
// ZKNTrunkBookRecord holds them, tests answer them from fakes.
class ZKNTrunkBook : public ZKNShelfTile {
public:
  ZKNShelfTileKind tileKind() const override { return ZKNShelfTileKind::TrunkBook; }

  virtual QString writerName() const = 0;
  virtual QString thumbnailURL() const = 0;
  virtual QString spineURL() const = 0;
  virtual QString fileName() const = 0;
  virtual QString volumeTitle() const = 0;
  virtual QString buyDate() const = 0;
  virtual QString language() const = 0;
  virtual QByteArray thumbnailImage() const = 0;
  virtual QByteArray spineImage() const = 0;
  // Null when the listing gave none.
  virtual QVariant buyDateTime() const = 0;
  virtual qint64 titleID() const = 0;
  virtual qint64 volumeIndex() const = 0;
  virtual qint64 folderID() const = 0;
  virtual bool isDownloadable() const = 0;
  virtual bool isReadFinish() const = 0;
  virtual bool hasBookmark() const = 0;

  double buyDateTimeValue() const override { return buyDateTime().toDouble(); }
  QVariant tileValueForKey(const QString& key) const override {
    if (key == QLatin1String("bookID")) return bookID();
    if (key == QLatin1String("bookName")) return bookName();
    if (key == QLatin1String("bookNameKana")) return bookNameKana();
    if (key == QLatin1String("writerName")) return writerName();
    if (key == QLatin1String("writerNameKana")) return writerNameKana();
    if (key == QLatin1String("buyDateTime")) return buyDateTime();
    if (key == QLatin1String("titleID")) return titleID();
    return {};  // no openedTime, among others
  }

  // Trial copies behind the others.
  Result trialCompare(const ZKNShelfTile& other) const {
    if (!other.isBookItem()) return Result::Same;
    const bool a = ZKNBookIDIsTrial(bookID()), b = ZKNBookIDIsTrial(other.bookID());
    return a == b ? Result::Same : (a ? Result::Descending : Result::Ascending);
  }
};
