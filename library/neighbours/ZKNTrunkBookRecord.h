#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include "library/neighbours/ZKNTrunkBook.h"

// A trunk-room book as plain fields. The cloud layer fills one from each
// listing line (ZKNTrunkBookImpl); the library fills one from a library
// record whose local copy is dropped (the empty trunk book, filled field by
// field). The fields are public because both fill them in one place.
class ZKNTrunkBookRecord : public ZKNTrunkBook {
public:
  QString bookID_, bookName_, bookNameKana_, writerName_, writerNameKana_, thumbnailURL_, spineURL_, fileName_,
      volumeTitle_, buyDate_, language_;
  QByteArray thumbnailImage_, spineImage_;
  QVariant buyDateTime_;
  qint64 titleID_ = 0, volumeIndex_ = 0, folderID_ = 0;
  bool downloadable_ = false, readFinish_ = false, hasBookmark_ = false, selected_ = false;

  bool isSelected() const override { return selected_; }
  void setSelected(bool v) override { selected_ = v; }
  QString bookID() const override { return bookID_; }
  QString bookName() const override { return bookName_; }
  QString bookNameKana() const override { return bookNameKana_; }
  QString writerNameKana() const override { return writerNameKana_; }
  QString writerName() const override { return writerName_; }
  QString thumbnailURL() const override { return thumbnailURL_; }
  QString spineURL() const override { return spineURL_; }
  QString fileName() const override { return fileName_; }
  QString volumeTitle() const override { return volumeTitle_; }
  QString buyDate() const override { return buyDate_; }
  QString language() const override { return language_; }
  QByteArray thumbnailImage() const override { return thumbnailImage_; }
  QByteArray spineImage() const override { return spineImage_; }
  QVariant buyDateTime() const override { return buyDateTime_; }
  qint64 titleID() const override { return titleID_; }
  qint64 volumeIndex() const override { return volumeIndex_; }
  qint64 folderID() const override { return folderID_; }
  bool isDownloadable() const override { return downloadable_; }
  bool isReadFinish() const override { return readFinish_; }
  bool hasBookmark() const override { return hasBookmark_; }
};
