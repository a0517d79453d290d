#include <gtest/gtest.h>

#include <QCoreApplication>

#include "platform/ui/Button.h"
#include "platform/ui/Window.h"
#include "shelf/ZKCollectionSectionIndexView.h"
#include "shelf/ZKTopbar.h"
#include "support/FakeShelfDataSource.h"
#include "tests/support/EventLoopWaits.h"

using platform::Rect;

namespace {

// Fills the tiles with covers, names and badges, so that every look shows.
class LookDataSource : public zktest::FakeShelfDataSource, public ZKCollectionSectionIndexViewDataSource {
 public:
  using FakeShelfDataSource::FakeShelfDataSource;
  void willDisplayItemView(ZKCollectionView* v, ZKCollectionItemView* tile,
                                         ZKCollectionIndexPath p) override {
    FakeShelfDataSource::willDisplayItemView(v, tile, p);
    configure(tile, p);
  }
  std::unique_ptr<ZKCollectionItemView> itemViewAtIndexPath(ZKCollectionView* v,
                                                                          ZKCollectionIndexPath p) override {
    auto tile = FakeShelfDataSource::itemViewAtIndexPath(v, p);
    configure(tile.get(), p);
    return tile;
  }
  qint64 numberOfItemsInCollectionSectionIndexView(ZKCollectionSectionIndexView*) override {
    return qint64(counts.size());
  }
  QString titleAtIndex(ZKCollectionSectionIndexView*, qint64 i) override {
    return QString(QChar(u'A' + int(i)));
  }

 private:
  static void configure(ZKCollectionItemView* tile, ZKCollectionIndexPath p) {
    const int n = int(p.index);
    QImage cover(n % 3 == 0 ? 160 : 120, n % 3 == 0 ? 120 : 170, QImage::Format_ARGB32_Premultiplied);
    cover.fill(QColor::fromHsv((n * 37 + int(p.section) * 90) % 360, 120, 200));
    tile->setThumbnailImage(platform::Image(cover));
    QImage spine(30, 400, QImage::Format_ARGB32_Premultiplied);
    spine.fill(QColor::fromHsv((n * 53) % 360, 140, 180));
    tile->setSpineImage(platform::Image(spine));
    tile->setBookName(QStringLiteral("Book %1").arg(n + 1));
    tile->setWriterName(QStringLiteral("Writer %1").arg(p.section + 1));
    tile->setTrial(n % 5 == 1);
    tile->setReadEnd(n % 4 == 2);
    tile->setBookmark(n % 6 == 3);
    tile->setStacking(n % 7 == 4);
    tile->setNumberOfBooks(n % 7 == 4 ? 12 : 0);
    tile->setCloudIconType(quint16(n % 8 == 5 ? 1 : n % 8 == 6 ? 2 : 0));
    tile->setDownloadable(n % 9 != 7);
  }
};

std::unique_ptr<platform::Window> gridWindow(Rect frame, const QString& title, LookDataSource& source, qint64 type,
                                             bool index) {
  auto w = std::make_unique<platform::Window>(frame, platform::WindowStyleMask::Titled);
  w->setTitle(title);
  platform::View* content = w->contentView();
  content->setWantsLayer(true);
  content->layer()->setBackgroundColor(platform::Color::white(0.96));
  const double width = frame.size.width, height = frame.size.height;
  auto bar = std::make_unique<ZKTopbar>(Rect(0, height - 36, width, 36));
  bar->setAlignment(1);
  bar->setLowerlineVisible(true);
  auto remove = std::make_unique<platform::Button>(Rect(0, 0, 90, 24));
  remove->setTitle(QStringLiteral("Remove"));
  remove->setAction(platform::Selector("remove:"));
  bar->addButton(std::move(remove));
  content->addSubview(std::move(bar));
  auto grid = std::make_unique<ZKCollectionView>(Rect(0, 0, width, height - 36));
  grid->setDataSource(&source);
  grid->setDelegate(&source);
  grid->setType(type);
  grid->setScale(type == 2 ? 0.6 : 1.0);
  ZKCollectionView* g = content->addSubview(std::move(grid));
  if (index) {
    auto idx = std::make_unique<ZKCollectionSectionIndexView>(Rect(width - 30, 0, 24, height - 36));
    idx->setDataSource(&source);
    content->addSubview(std::move(idx));
  }
  source.selection = {{0, 1}, {0, 2}};
  g->reloadContents();
  return w;
}

}  // namespace

// Shows the three looks of the grid with every badge; for a screenshot:
//   screenshot OUT.png 4 test_shelf --gtest_also_run_disabled_tests --gtest_filter='*OnScreen*'
TEST(GridOnScreen, DISABLED_ShowsTheThreeLooks) {
  LookDataSource covers({9, 14, 5}), rows({6, 4}), spines({30});
  auto a = gridWindow(Rect(20, 40, 800, 900), QStringLiteral("covers"), covers, 0, true);
  auto b = gridWindow(Rect(840, 40, 740, 420), QStringLiteral("list"), rows, 1, false);
  auto c = gridWindow(Rect(840, 500, 740, 440), QStringLiteral("spines"), spines, 2, false);
  for (auto* w : {a.get(), b.get(), c.get()}) w->orderFront();
  zktest::spinPast(6000);  // held on screen for a look
}
