#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <memory>

#include "library/neighbours/ZKNTrunkBook.h"

// One book of the trunk room's listings, parsed from one tab-separated
// record line. Lines whose book ID or non-empty file name the library would
// refuse give no record.
class ZKNTrunkBookImpl : public ZKNTrunkBook {
 public:
  // Paging line (16 fields or more), photo-book line (13) and list line (11).
  static std::shared_ptr<ZKNTrunkBookImpl> fromPagingString(const QString& line);
  static std::shared_ptr<ZKNTrunkBookImpl> fromPublishPagingString(const QString& line);
  static std::shared_ptr<ZKNTrunkBookImpl> fromListString(const QString& line);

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

  void setBookID(QString v) { bookID_ = std::move(v); }
  void setBookName(QString v) { bookName_ = std::move(v); }
  void setBookNameKana(QString v) { bookNameKana_ = std::move(v); }
  void setWriterName(QString v) { writerName_ = std::move(v); }
  void setWriterNameKana(QString v) { writerNameKana_ = std::move(v); }
  void setThumbnailURL(QString v) { thumbnailURL_ = std::move(v); }
  void setThumbnailImage(QByteArray v) { thumbnailImage_ = std::move(v); }
  void setSpineURL(QString v) { spineURL_ = std::move(v); }
  void setSpineImage(QByteArray v) { spineImage_ = std::move(v); }
  void setFileName(QString v) { fileName_ = std::move(v); }
  void setBuyDate(QString v) { buyDate_ = std::move(v); }
  void setBuyDateTime(QVariant v) { buyDateTime_ = std::move(v); }
  void setLanguage(QString v) { language_ = std::move(v); }
  void setTitleID(qint64 v) { titleID_ = v; }
  void setVolumeTitle(QString v) { volumeTitle_ = std::move(v); }
  void setVolumeIndex(qint64 v) { volumeIndex_ = v; }
  void setFolderID(qint64 v) { folderID_ = v; }
  void setDownloadable(bool v) { downloadable_ = v; }
  void setReadFinish(bool v) { readFinish_ = v; }
  void setHasBookmark(bool v) { hasBookmark_ = v; }

  // A private book of the customer ("JPN-PHB...").
  bool isPrivate() const { return ZKNBookIDIsPHB(bookID_); }

  // Trunk stacks have no purchase time of their own here: a dated book sorts
  // after them in ascending and before them in descending order.
  Result buyDateTimeCompare(const ZKNShelfTile& other) const override;
  Result reverseBuyDateTimeCompare(const ZKNShelfTile& other) const override;
  // Plain comparison of the book IDs; other kinds are the same.
  Result bookIDCompare(const ZKNShelfTile& other) const;
  // Ascending title IDs of books; other kinds are the same.
  Result titleIDCompare(const ZKNShelfTile& other) const;

 private:
  static std::shared_ptr<ZKNTrunkBookImpl> fromFields(const QStringList& fields);
  static bool acceptable(const ZKNTrunkBookImpl& book);
  void readDatedFields(const QStringList& fields);

  QString bookID_, bookName_, bookNameKana_, writerName_, writerNameKana_, thumbnailURL_, spineURL_,
      fileName_, buyDate_, language_, volumeTitle_;
  QByteArray thumbnailImage_, spineImage_;
  QVariant buyDateTime_;
  qint64 titleID_ = 0, volumeIndex_ = 0, folderID_ = 0;
  bool downloadable_ = false, readFinish_ = false, hasBookmark_ = false, selected_ = false;
};
