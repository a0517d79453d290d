#pragma once

// A trunk-room record with a valid file name, as queue insertion takes it.

#include "library/neighbours/ZKNTrunkBook.h"

namespace downloadtest {

class TrunkRecord : public ZKNTrunkBook {
 public:
  QString id, kana, file = QStringLiteral("book.zknx");
  qint64 folder = 0;
  bool selected = false;
  bool isSelected() const override { return selected; }
  void setSelected(bool v) override { selected = v; }
  QString bookID() const override { return id; }
  QString bookName() const override { return QStringLiteral("Trunk ") + kana; }
  QString bookNameKana() const override { return kana; }
  QString writerNameKana() const override { return {}; }
  QString writerName() const override { return {}; }
  QString thumbnailURL() const override { return {}; }
  QString spineURL() const override { return {}; }
  QString fileName() const override { return file; }
  QString volumeTitle() const override { return {}; }
  QString buyDate() const override { return {}; }
  QString language() const override { return {}; }
  QByteArray thumbnailImage() const override { return {}; }
  QByteArray spineImage() const override { return {}; }
  QVariant buyDateTime() const override { return {}; }
  qint64 titleID() const override { return 0; }
  qint64 volumeIndex() const override { return 0; }
  qint64 folderID() const override { return folder; }
  bool isDownloadable() const override { return true; }
  bool isReadFinish() const override { return false; }
  bool hasBookmark() const override { return false; }
};

}  // namespace downloadtest
