/*
 * Backs the trunk-book getters with plain public fields that are read at call time, so a test can
 * change a book between two calls and the next getter shows it.
 */
#pragma once

#include "library/neighbours/ZKNTrunkBook.h"

namespace zktest {

// A trunk-room record whose every answer is a field the test sets; suites
// override the few answers they derive from other fields.
class FieldTrunkBook : public ZKNTrunkBook {
 public:
  QString id, name, kana, writer, writerKana, thumbnail, spine, file, volume;
  QByteArray cover;
  QVariant buyTime;
  qint64 title = 0, folder = 0;
  // A book with nothing set counts as downloadable and not selected.
  bool selected = false, downloadable = true;

  bool isSelected() const override { return selected; }
  void setSelected(bool v) override { selected = v; }
  QString bookID() const override { return id; }
  QString bookName() const override { return name; }
  QString bookNameKana() const override { return kana; }
  QString writerNameKana() const override { return writerKana; }
  QString writerName() const override { return writer; }
  QString thumbnailURL() const override { return thumbnail; }
  QString spineURL() const override { return spine; }
  QString fileName() const override { return file; }
  QString volumeTitle() const override { return volume; }
  // Fixed empty, as is the language: setting `buyTime` changes only buyDateTime().
  QString buyDate() const override { return {}; }
  QString language() const override { return {}; }
  QByteArray thumbnailImage() const override { return cover; }
  QByteArray spineImage() const override { return {}; }
  // An invalid QVariant until the test sets it, which differs from a valid but empty date.
  QVariant buyDateTime() const override { return buyTime; }
  qint64 titleID() const override { return title; }
  qint64 volumeIndex() const override { return 0; }
  qint64 folderID() const override { return folder; }
  bool isDownloadable() const override { return downloadable; }
  // Constant, like the bookmark answer below; a suite that needs another value has to override it.
  bool isReadFinish() const override { return false; }
  bool hasBookmark() const override { return false; }
};

}  // namespace zktest
