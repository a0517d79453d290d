/*
 * Stands in for the shelf's model and picture downloads so that grid tests need neither a library
 * nor a network. The grid asks the data source for counts, tiles and headers, then reports
 * selection, display and key actions to the same object as its delegate. Selection reports change
 * the kept set, from which later selection queries are answered, while counters and logs let a
 * test see what was asked and in what order. The picture manager only logs, and takes effect while
 * a guard has it installed as the shared one.
 */
#pragma once

#include <QStringList>
#include <set>
#include <vector>

#include "downloads/ZKNDownloadManager.h"
#include "shelf/ZKCollectionView.h"

namespace zktest {

// Sections of plain items for the grid, and a delegate that keeps the
// selection as the browse view does and logs what it is told.
class FakeShelfDataSource : public ZKCollectionViewDataSource, public ZKCollectionViewDelegate {
 public:
  // Inside the parentheses the name means the parameter, which is moved into the member of the
  // same name.
  explicit FakeShelfDataSource(std::vector<qint64> counts = {}) : counts(std::move(counts)) {}

  // One entry per section, holding its number of items: {3, 0, 5} is three sections with an empty
  // one in the middle.
  std::vector<qint64> counts;
  bool headers = true;
  std::set<ZKCollectionIndexPath> selection;
  QStringList log;
  // The "made" counters rise when a new view is built, the "configured" ones when a view is about
  // to be shown. Configured growing while made stands still means that views were reused.
  qint64 tilesMade = 0, headersMade = 0, tilesConfigured = 0, headersConfigured = 0;
  std::vector<ZKCollectionIndexPaths> selectedReports, deselectedReports;

  // Derived from the position alone, so a test can work out the expected ID: section 1, index 4
  // gives "book-1-4".
  static QString bookID(ZKCollectionIndexPath p) { return QStringLiteral("book-%1-%2").arg(p.section).arg(p.index); }

  qint64 numberOfSectionsInCollectionView(ZKCollectionView*) override { return qint64(counts.size()); }
  qint64 numberOfItemsInSection(ZKCollectionView*, qint64 s) override {
    // The sign is checked before the cast, as a negative section would turn into a huge index.
    // Unknown sections count as empty.
    return s >= 0 && s < qint64(counts.size()) ? counts[size_t(s)] : 0;
  }
  QString bookIDAtIndexPath(ZKCollectionView*, ZKCollectionIndexPath p) override { return bookID(p); }
  std::unique_ptr<ZKCollectionItemView> itemViewAtIndexPath(ZKCollectionView* view,
                                                                          ZKCollectionIndexPath p) override {
    ++tilesMade;
    auto tile = std::make_unique<ZKCollectionItemView>();
    tile->setCollectionView(view);
    tile->setType(view->type());
    tile->setBookID(bookID(p));
    return tile;
  }
  std::unique_ptr<ZKCollectionSectionHeaderView> sectionHeaderViewInSection(ZKCollectionView*,
                                                                                          qint64 s) override {
    // Returns before counting, so headersMade covers only headers that were really built.
    if (!headers) return nullptr;
    ++headersMade;
    auto header = std::make_unique<ZKCollectionSectionHeaderView>();
    header->setText(QStringLiteral("Section %1").arg(s));
    return header;
  }

  bool shouldSelectItemViewAtIndexPath(ZKCollectionView*, ZKCollectionIndexPath p) override {
    // Reports whether the path is selected now; it does not decide whether it may be selected.
    return selection.count(p) > 0;
  }
  qint64 numberOfSelectedBooksInCollectionView(ZKCollectionView*) override { return qint64(selection.size()); }
  ZKCollectionIndexPaths selectedIndexPathsInCollectionView(ZKCollectionView*) override {
    return {selection.begin(), selection.end()};
  }
  void collectionViewDidDeselectAllItemViews(ZKCollectionView*) override {
    selection.clear();
    // Adds nothing to deselectedReports, so a test has to look for this log entry instead.
    log << QStringLiteral("deselectAll");
  }
  void didSelectItemViewsAtIndexPaths(ZKCollectionView*, const ZKCollectionIndexPaths& p) override {
    selection.insert(p.begin(), p.end());
    selectedReports.push_back(p);
    // Logs the size of the report, not the growth of the set: two paths of which one was already
    // selected give "select 2" but add only one.
    log << QStringLiteral("select %1").arg(p.size());
  }
  void didDeselectItemViewsAtIndexPaths(ZKCollectionView*, const ZKCollectionIndexPaths& p) override {
    for (auto& i : p) selection.erase(i);
    deselectedReports.push_back(p);
    log << QStringLiteral("deselect %1").arg(p.size());
  }
  void willDisplaySectionHeaderView(ZKCollectionView*, ZKCollectionSectionHeaderView* h,
                                                  qint64 s) override {
    ++headersConfigured;
    // A reused header may still carry the text of another section, so the text is set anew on each
    // display.
    h->setText(QStringLiteral("Section %1").arg(s));
  }
  void willDisplayItemView(ZKCollectionView*, ZKCollectionItemView* tile,
                                         ZKCollectionIndexPath p) override {
    ++tilesConfigured;
    tile->setBookID(bookID(p));
  }
  void didDoubleClickedItemViewAtIndexPath(ZKCollectionView*, ZKCollectionIndexPath p) override {
    log << QStringLiteral("open %1,%2").arg(p.section).arg(p.index);
  }
  void collectionViewDidRequestNextFirstResponder(ZKCollectionView*) override { log << QStringLiteral("tab"); }
  void collectionViewDidRequestBack(ZKCollectionView*) override { log << QStringLiteral("back"); }
  void collectionViewDidRequestDelete(ZKCollectionView*) override { log << QStringLiteral("delete"); }
};

// Records picture requests and cancels; downloads nothing.
class FakePictureDownloads : public ZKNDownloadManager {
 public:
  // Entries are the kind and the ID, such as "cover book-0-1" or "cancel spine book-0-1"; the
  // address asked for is dropped.
  QStringList log;
  std::shared_ptr<ZKNDownloader> bookDownloader() const override { return nullptr; }
  void setBookDownloader(std::shared_ptr<ZKNDownloader>) override {}
  void startFontSizeDownloader(const std::shared_ptr<ZKNBook>&, const std::shared_ptr<ZKNZknpreFile>&) override {}
  void silentZknxFileDownloader(const std::shared_ptr<ZKNZknxFileDownloader>&) override {}
  void addThumbnailDownload(const QString& id, const QUrl&) override { log << QStringLiteral("cover ") + id; }
  void addSpineDownload(const QString& id, const QUrl&) override { log << QStringLiteral("spine ") + id; }
  void cancelThumbnailDownload(const QString& id) override { log << QStringLiteral("cancel cover ") + id; }
  void cancelSpineDownload(const QString& id) override { log << QStringLiteral("cancel spine ") + id; }
};

// Installs a manager for the lifetime of the guard.
struct ScopedDownloadManager {
  explicit ScopedDownloadManager(std::shared_ptr<ZKNDownloadManager> m) { ZKNDownloadManager::setSharedManager(m); }
  // Installs null rather than the manager that was there before, so an inner guard would leave an
  // outer one without its manager.
  ~ScopedDownloadManager() { ZKNDownloadManager::setSharedManager(nullptr); }
};

}  // namespace zktest
