// The information pane's series sections: the row kinds, the next book, and
// what the series buttons and menu items download, open and buy.
#include <gtest/gtest.h>

#include <QHash>
#include <QTimer>

#include <limits>

#include "downloads/ZKNDownloadManager.h"
#include "downloads/ZKNZknpreFileDownloader.h"
#include "downloads/ZKNZknxFileDownloader.h"
#include "foundation/ZKButton.h"
#include "foundation/ZKTextLabel.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/Event.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"
#include "platform/ui/Workspace.h"
#include "shelf/ZKShelfShops.h"
#include "sidebar/ZKUtilitiesKeys.h"
#include "sidebar/ZKUtilitiesSeriesItemTableCellView.h"
#include "sidebar/ZKUtilitiesViewController.h"
#include "sidebar/support/FakeSidebarNeighbours.h"

using namespace sidebartest;
using Kind = ZKUtilitiesSeriesItemTableCellView::Type;

namespace {

// Expected titles go through the localized lookup, so the comparisons don't depend on one
// language's wording.
QString L(const QString& key) { return zkutilities::localized(key); }

// A series volume as the store lists it.
struct Volume {
  // The defaults describe a book that is neither bought nor in the trunk room and has no trial.
  // The arguments are positional, so a deleted volume must spell out everything before the flag,
  // as SERIESDEL00000000001 does. The constructor is not explicit because the tests pass plain
  // brace lists to volume() and put them in their case tables.
  Volume(const char* id_, bool bought_ = false, bool trunk_ = false, quint64 sku_ = 0, quint64 trialSku_ = 0,
         const char* trialID_ = "", bool deleted_ = false)
      : id(QString::fromLatin1(id_)), bought(bought_), trunk(trunk_), sku(sku_), trialSku(trialSku_),
        trialID(QString::fromLatin1(trialID_)), deleted(deleted_) {}
  QString id;
  bool bought, trunk;
  quint64 sku, trialSku;
  QString trialID;
  bool deleted;
};

// Builds the book through the production parser from a record of eleven fields. The parser gets no
// field names, so the order here is the format and must not change. The title takes the last two
// characters of the ID: SERIESBUY00000000001 becomes "Vol 01", which the cell test relies on.
// Leaving out held means an empty dictionary, so the book then counts as not held.
std::shared_ptr<ZKNSeriesBook> volume(const Volume& v, const ZKNSeriesBook::BooksDictionary& held = {}) {
  const QStringList fields{v.id,
                           QStringLiteral("Vol ") + v.id.right(2),
                           QStringLiteral("Writer"),
                           v.trunk ? QStringLiteral("trunk") : QString(),
                           QStringLiteral("no"),
                           QStringLiteral("https://covers.example/") + v.id,
                           QString::number(v.sku),
                           v.bought ? QStringLiteral("yes") : QStringLiteral("no"),
                           v.deleted ? QStringLiteral("yes") : QStringLiteral("no"),
                           QString::number(v.trialSku),
                           v.trialID};
  // Tabs separate the fields, so no value may contain one. Empty fields still count: a book
  // outside the trunk room keeps an empty fourth column and the later ones stay in place.
  return ZKNSeriesBook::initWithString(fields.join(u'\t'), &held);
}

// Stands in for the shop settings. The tests change its plain fields between calls, and the
// overrides read them anew on each call, so a change takes effect without reinstalling the object.
class FakeShops : public ZKShelfShops {
 public:
  // With this dealer a purchase address takes the cart form with the sku; another one, such as 77,
  // gives the form with dealerid and bookid.
  qint64 dealer = 1000;
  bool alwaysUse = false;
  qint64 shops = 1;
  std::vector<std::shared_ptr<platform::WindowController>> sheets;
  qint64 selectedShopIdentifier() const override { return dealer; }
  bool alwaysUseSelectedShop() const override { return alwaysUse; }
  qint64 numberOfShops() const override { return shops; }
  // Each call makes a new controller and keeps it in sheets, so a test can check that the pane
  // holds the latest chooser and not an earlier one.
  std::shared_ptr<platform::WindowController> makeShopsWindowController() override {
    sheets.push_back(std::make_shared<platform::WindowController>(std::make_unique<platform::Window>()));
    return sheets.back();
  }
};

// A copy of what an alert showed at the moment it came up, so tests can inspect it after the alert
// has been answered.
struct SeenAlert {
  QString message;
  QString informative;
  bool checkBox = false;
  bool checked = false;
};

// Every test runs against one pane whose neighbours are replaced by recorders. The usual course is
// show(), which makes the pane ask for the series, then answer_(), which plays the store's reply,
// then an action whose effects are read from the recording members.
class PaneSeries : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pane already exists here, because fixture members are constructed before SetUp runs.
    // These replacements therefore reach it only through the shared access points, not through its
    // constructor.
    ZKNDownloadManager::setSharedManager(downloads);
    ZKShelfShops::installed() = shops;
    // The services are one object shared by all panes. The copy must be taken before the lambdas
    // below replace its entries, since they capture this fixture and TearDown has to put the old
    // ones back.
    saved = ZKUtilitiesViewController::seriesServices();
    auto& services = ZKUtilitiesViewController::seriesServices();
    services.openBooks = [this](const ZKUtilitiesViewController::Books& books) { opened.push_back(books); };
    // The completion runs before this call returns, so a test can check the outcome right after
    // pressing the button. Link and error come from linkAnswer and linkError, which are set
    // beforehand.
    services.getDownloadZkdlURL = [this](const QString& sku, ZKNSeriesManager::LinkCompletion completion) {
      linkAsked.push_back(sku);
      completion(linkAnswer, QString(), linkError);
    };
    // Questions are recorded as "table/key". An address that isn't in the hash comes back as an
    // empty string, which yields no valid purchase URL.
    services.storeAddress = [this](const QString& key, const QString& table) {
      addressesAsked.push_back(table + QLatin1Char('/') + key);
      return addresses.value(table + QLatin1Char('/') + key);
    };
    // The request is only recorded and its completion is dropped. No reply arrives by itself;
    // tests deliver one with answer_() when they want it.
    services.addGetBookInformationOperation = [this](const QString& bookID, bool allowsCancel,
                                                     ZKGetBookInfoCompletion) {
      requests.push_back({bookID, allowsCancel});
    };
    // The presenter is called for showing and for hiding, and only showing counts as a new alert.
    // It plays the user: it notes the alert, sets the check box to tick and then presses the
    // button with the index in answer.
    platform::Alert::setPresenter([this](platform::Alert& alert, bool show) {
      if (!show) return;
      SeenAlert seen{alert.messageText(), alert.informativeText(), alert.showsSuppressionButton(), false};
      if (seen.checkBox) {
        // The state must be read before the next line overwrites it: checked is what the pane
        // preset from the stored setting, tick is what the user leaves behind.
        seen.checked = alert.suppressionButton()->state() == platform::ControlState::On;
        alert.suppressionButton()->setState(tick ? platform::ControlState::On : platform::ControlState::Off);
      }
      alerts.push_back(seen);
      platform::Alert* a = &alert;
      // Copied now, so the pending click uses the button chosen when the alert came up, even if
      // the test changes answer later.
      const size_t button = answer;
      // The click waits for the next turn of the event loop, because the alert is still being
      // presented at this point. An index beyond the alert's buttons presses nothing.
      QTimer::singleShot(0, [a, button] {
        if (a->isShown() && a->buttons().size() > button) a->buttons()[button]->performClick();
      });
    });
    // Keeps the addresses and reports success, so no browser starts during the tests.
    platform::Workspace::setURLOpener([this](const QUrl& url) {
      urls.push_back(url.toString());
      return true;
    });
    // The views need a real size because one test right-clicks at the centre of a row's rectangle.
    pane.view()->setFrame({0, 0, 300, 700});
    pane.outlineView()->setFrame({0, 0, 300, 700});
    // This ID links the parts together: answer_() replies for it, and SERIESSHOWN000000001 in the
    // kind table stands for the book being read.
    shown = libraryBook(QStringLiteral("SERIESSHOWN000000001"), {});
    shown->setBookName(QStringLiteral("Shown"));
  }
  // All that SetUp installed is shared by the whole process and partly captures this fixture, so
  // it has to go before the next test. The stored check box is removed too, or one test's answer
  // would preset another's alert.
  void TearDown() override {
    ZKUtilitiesViewController::seriesServices() = saved;
    platform::Alert::setPresenter(nullptr);
    platform::Workspace::setURLOpener(nullptr);
    ZKShelfShops::installed().reset();
    ZKNDownloadManager::setSharedManager(nullptr);
    platform::UserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("shouldPartialDownload"));
  }

  // The type goes first, because setting the object sends the request and its cancel flag depends
  // on the type: true for kind 0, false for kind 2.
  void show(qint64 kind) {
    pane.setType(kind);
    pane.setObject(shown);
  }
  // Plays the store's reply for the book on show. A reply under another ID would be ignored. A
  // null next leaves an earlier next book in place and does not clear it.
  void answer_(const ZKNSeriesBookList& books, const std::shared_ptr<ZKNSeriesBook>& next = nullptr) {
    pane.seriesBooksArrived(shown->bookID(), books, next);
  }

  // Section titles, and the type of every row, in order.
  QStringList outline() const {
    // Rows are indented by two spaces, so a section title can't be mistaken for a row type and one
    // list comparison covers both order and nesting.
    QStringList out;
    for (const auto& section : pane.contents()) {
      out << section->title();
      for (const auto& row : *section->items) out << QStringLiteral("  ") + row->type();
    }
    return out;
  }
  // Finds a section by its localized title. Null means the pane has no such section, which the
  // tests use to prove its absence.
  ZKUtilitiesItemPtr section(const QString& key) const {
    for (const auto& s : pane.contents())
      if (s->title() == L(key)) return s;
    return nullptr;
  }
  // Searches the rows as the outline shows them now and returns -1 if the book has none. Rows move
  // when a section arrives above them, so an index should be fetched after the last answer.
  qint64 rowOfBook(const QString& id) {
    auto* o = pane.outlineView();
    for (qint64 r = 0; r < o->numberOfRows(); ++r) {
      auto item = ZKUtilitiesViewController::itemOf(o->itemAtRow(r));
      if (item && item->seriesBook && item->seriesBook->bookID() == id) return r;
    }
    return -1;
  }
  // The result is null both when the book has no row and when its row uses another kind of cell,
  // so callers check it before use.
  ZKUtilitiesSeriesItemTableCellView* cellOf(const QString& id) {
    const qint64 row = rowOfBook(id);
    return row < 0 ? nullptr
                   : dynamic_cast<ZKUtilitiesSeriesItemTableCellView*>(pane.outlineView()->viewAtColumn(0, row, true));
  }
  // Presses a button of the book's cell, as the cell sees it.
  void press(const QString& id, const char* action) {
    auto* cell = cellOf(id);
    // A fatal assertion leaves only this helper. The calling test goes on, and its own checks then
    // fail as well.
    ASSERT_NE(cell, nullptr);
    cell->performAction(platform::Selector(action), cell);
  }
  // The pane reads the clicked row from the item's represented object, so an item prepared this
  // way stands for a right click on that book without any mouse event.
  std::shared_ptr<platform::MenuItem> menuItemFor(const QString& id) {
    auto item = std::make_shared<platform::MenuItem>();
    item->setRepresentedObject(rowOfBook(id));
    return item;
  }
  static QStringList ids(const ZKNSeriesBookList& books) {
    QStringList out;
    for (const auto& b : books) out << b->bookID();
    return out;
  }

  // Declaration order matters from here on: the measurer must exist before the scope that installs
  // it, and both before the pane, which is declared last and so is built with the fixed measurer
  // in place.
  FixedMeasurer measurer;
  platform::ScopedTextMeasurer scopedMeasurer{measurer};
  std::shared_ptr<FakeDownloadManager> downloads = std::make_shared<FakeDownloadManager>();
  std::shared_ptr<FakeShops> shops = std::make_shared<FakeShops>();
  ZKUtilitiesViewController::SeriesServices saved;
  std::vector<ZKUtilitiesViewController::Books> opened;
  std::vector<QString> linkAsked;
  QString linkAnswer;
  platform::Error linkError;
  std::vector<std::pair<QString, bool>> requests;
  std::vector<SeenAlert> alerts;
  size_t answer = 0;  // the button pressed: 0 the default, 1 the alternate
  bool tick = false;  // the check box as the user leaves it
  std::vector<QString> urls;
  // Only the address for dealer 1000 outside the development environment is known. Tests that
  // expect pages to open rely on that combination being the default.
  QHash<QString, QString> addresses{{"Trunkroom/shop cart URL", "https://cart.example"}};
  std::vector<QString> addressesAsked;
  std::shared_ptr<ZKNBook> shown;
  // Held by a shared pointer because two tests hand the pane to a window as its content
  // controller. The reference below only shortens the access.
  std::shared_ptr<ZKUtilitiesViewController> panePtr = std::make_shared<ZKUtilitiesViewController>();
  ZKUtilitiesViewController& pane = *panePtr;
};

// Records every call, so a test can tell from the count whether the pane reported that it moves on
// to the next book.
class NextBookDelegate : public ZKBookInformationPaneDelegate {
 public:
  void utilitiesViewControllerDidSelectNextBook(ZKBookInformationPane* p) override { told.push_back(p); }
  std::vector<ZKBookInformationPane*> told;
};

class EnvironmentTrunkManager : public FakeTrunkManager {
 public:
  bool development = false, secondary = false;
  bool useDevelopmentURL() const override { return development; }
  bool useSecondaryURL() const override { return secondary; }
};

}  // namespace

// Walks through the combinations of bought, held, trunk room and trial. A trial sku alone turns a
// purchase into try and purchase (5 against 0 in the first two cases). Holding only the trial of a
// bought book still means download, because the full book is missing.
TEST_F(PaneSeries, EveryBookGetsTheKindThatFitsWhatTheUserHasOfIt) {
  auto trialCopy = libraryBook(QStringLiteral("SERIESTRIAL000000001"), {});
  trialCopy->setFlagTrial(true);
  auto fullCopy = libraryBook(QStringLiteral("SERIESFULL0000000001"), {});
  // Marked held although the library has no book of its ID.
  ZKNSeriesBook::BooksDictionary held{{trialCopy->bookID(), trialCopy},
                                      {fullCopy->bookID(), fullCopy},
                                      {shown->bookID(), shown},
                                      {QStringLiteral("SERIESGHOST000000001"), fullCopy}};
  struct Case {
    const char* what;
    Volume v;
    // The two differ in one case, the book on show: the shelf offers to open it, while the reader
    // already displays it.
    qint64 shelf, reader;  // the kind in the shelf's pane and a reader's
  } cases[] = {
      {"not bought", {"SERIESBUY00000000001", false, false, 11}, Kind::TypePurchase, Kind::TypePurchase},
      {"not bought, trial", {"SERIESBUY00000000002", false, false, 12, 5}, Kind::TypeTryAndPurchase,
       Kind::TypeTryAndPurchase},
      {"bought, only the trial held",
       {"SERIESOWN00000000001", true, false, 13, 6, "SERIESTRIAL000000001"},
       Kind::TypeDownload, Kind::TypeDownload},
      {"bought and held", {"SERIESFULL0000000001", true}, Kind::TypeOpen, Kind::TypeOpen},
      {"the book the reader shows", {"SERIESSHOWN000000001", true}, Kind::TypeOpen, Kind::TypeShown},
      {"held without a library copy", {"SERIESGHOST000000001", true}, Kind::TypeOpen, Kind::TypeOpen},
      {"bought, in the trunk room", {"SERIESTRUNK000000001", true, true}, Kind::TypeDownload, Kind::TypeDownload},
      {"bought, nowhere", {"SERIESLOST0000000001", true, false}, Kind::TypeNone, Kind::TypeNone},
  };
  // Kind 2 is expected to behave like the shelf here, although it shares the next book section
  // with kind 1.
  for (qint64 paneKind : {0, 1, 2}) {
    show(paneKind);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << " in pane kind " << paneKind);
      auto book = volume(c.v, held);
      ASSERT_NE(book, nullptr);
      // Kind 0 only where the reader itself shows the book (pane kind 1).
      EXPECT_EQ(pane.seriesItemType(*book), paneKind == 1 ? c.reader : c.shelf);
    }
  }
}

TEST_F(PaneSeries, SeriesRowsShowStatusAndButtonsAndSkipDeletedBooks) {
  show(0);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0], std::make_pair(shown->bookID(), true));
  // The deleted volume is also bought and in the trunk room, so it would qualify for a download.
  // Its absence below shows that the deleted flag outweighs both.
  answer_({volume({"SERIESBUY00000000001", false, false, 11}), volume({"SERIESDEL00000000001", true, true, 0, 0, "", true}),
           volume({"SERIESBUY00000000002", false, false, 12, 5}), volume({"SERIESLOST0000000001", true})});
  EXPECT_EQ(ids(pane.seriesBooks()),
            (QStringList{"SERIESBUY00000000001", "SERIESBUY00000000002", "SERIESLOST0000000001"}));
  EXPECT_EQ(rowOfBook(QStringLiteral("SERIESDEL00000000001")), -1);
  struct Case {
    const char* id;
    const QString& status;
    // Which buttons must be visible. A book that was bought but is neither held nor in the trunk
    // room has neither: it can't be bought again and there is nothing to try.
    bool purchase, tryButton;
  } cases[] = {{"SERIESBUY00000000001", zkutilities::kNotPurchase, true, false},
               {"SERIESBUY00000000002", zkutilities::kNotPurchase, true, true},
               {"SERIESLOST0000000001", zkutilities::kPurchased, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    auto* cell = cellOf(QString::fromLatin1(c.id));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->titleLabel()->stringValue(), QStringLiteral("Vol ") + QString::fromLatin1(c.id).right(2));
    EXPECT_EQ(cell->statusLabel()->stringValue(), L(c.status));
    EXPECT_EQ(cell->bookID(), QString::fromLatin1(c.id));
    EXPECT_EQ(!cell->purchaseButton()->isHidden(), c.purchase);
    EXPECT_EQ(!cell->tryButton()->isHidden(), c.tryButton);
    EXPECT_EQ(cell->thumbnailImageURL(), QStringLiteral("https://covers.example/") + QString::fromLatin1(c.id));
  }
}

// Replies can come in any number and each may carry only one of its two parts, so a missing part
// must not disturb what is already shown.
TEST_F(PaneSeries, AnswersReplaceTheirSectionsInPlaceAndOnesForAnotherBookAreIgnored) {
  show(2);
  EXPECT_EQ(requests.back(), std::make_pair(shown->bookID(), false));
  // The outline before any reply. It serves as the fixed prefix: new sections may only be added
  // after it.
  const QStringList before = outline();
  // Next book but no series books: the next book comes, the rest stays.
  auto next = volume({"SERIESBUY00000000009", false, false, 19});
  answer_({}, next);
  EXPECT_EQ(pane.nextBook(), next);
  // Five more lines: the section title and its four rows.
  ASSERT_EQ(outline().size(), before.size() + 5);
  EXPECT_EQ(outline().mid(0, before.size()), before);
  EXPECT_EQ(outline().mid(before.size()),
            (QStringList{L("Next Book"), "  thumbnail", "  bookName", "  button", "  spaceItem"}));
  // Null stands for the next book here, yet its section stays, and the series section is added
  // below it, so the last line is now a series row.
  answer_({volume({"SERIESBUY00000000001", false})});
  const QStringList once = outline();
  EXPECT_EQ(once.last(), QStringLiteral("  seriesBook"));
  // A second answer keeps every section where it was.
  answer_({volume({"SERIESBUY00000000001", false}), volume({"SERIESBUY00000000002", false})}, next);
  // One more volume adds exactly one line at the end. A section that was removed and added again
  // elsewhere would change the order and fail here.
  EXPECT_EQ(outline(), once + QStringList{"  seriesBook"});
  // An answer without books empties the list but leaves the section shown.
  answer_({});
  EXPECT_TRUE(pane.seriesBooks().empty());
  // The two rows of the previous reply are still there although seriesBooks() is empty, so the row
  // count must not be taken as the number of books.
  EXPECT_EQ(section(zkutilities::kSeries)->items->size(), 2u);
  // The pane moved on: a late answer for the old book changes nothing.
  pane.seriesBooksArrived(QStringLiteral("SERIESOTHER000000001"), {volume({"SERIESBUY00000000003", false})},
                          volume({"SERIESBUY00000000004", false}));
  EXPECT_EQ(pane.nextBook(), next);
  EXPECT_EQ(section(zkutilities::kSeries)->items->size(), 2u);
}

// The button depends on the same facts as the kind of a series row: buy if not bought, open if
// held, download if only the trial is held or the book is in the trunk room, and no button row
// when none of these applies.
TEST_F(PaneSeries, TheNextBookSectionOnlyInReadersWithTheButtonThatFits) {
  auto trialCopy = libraryBook(QStringLiteral("SERIESTRIAL000000002"), {});
  trialCopy->setFlagTrial(true);
  auto fullCopy = libraryBook(QStringLiteral("SERIESFULL0000000002"), {});
  // Gives the held copy a cover of its own, which the last part of the test expects in the
  // thumbnail row.
  fullCopy->setThumbnailImage(pngData(12, 16));
  ZKNSeriesBook::BooksDictionary held{{trialCopy->bookID(), trialCopy}, {fullCopy->bookID(), fullCopy}};
  struct Case {
    Volume v;
    const char* button;  // null: no button row
  } cases[] = {
      {{"SERIESBUY00000000001", false}, "Purchase"},
      {{"SERIESFULL0000000002", true}, "Open"},
      {{"SERIESOWN00000000002", true, false, 0, 0, "SERIESTRIAL000000002"}, "Download"},
      {{"SERIESTRUNK000000002", true, true}, "Download"},
      {{"SERIESLOST0000000002", true}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v.id.toStdString());
    // The same reply is given to the shelf first, where it must not produce a section. This shows
    // that the pane's kind decides and not the content of the reply.
    show(0);
    answer_({}, volume(c.v, held));
    EXPECT_EQ(section(zkutilities::kNextBook), nullptr);
    show(1);
    answer_({}, volume(c.v, held));
    auto next = section(zkutilities::kNextBook);
    ASSERT_NE(next, nullptr);
    ZKUtilitiesItemPtr button;
    for (const auto& row : *next->items)
      if (row->type() == zkutilities::kTypeButton) button = row;
    ASSERT_EQ(button != nullptr, c.button != nullptr);
    if (!button) continue;
    // The button row describes itself as a list of three: the title comes first and the action's
    // selector last. The target is kept separately in the item.
    const QVariantList content = button->values.value(zkutilities::kContent).toList();
    ASSERT_EQ(content.size(), 3);
    EXPECT_EQ(content[0].toString(), L(QString::fromLatin1(c.button)));
    EXPECT_EQ(content[2].toByteArray(), QByteArray("nextBookSelected:"));
    EXPECT_EQ(button->target.get(), &pane);
  }
  // The held book's own cover shows at once, without a request.
  show(1);
  // The rounds above may have asked for covers, so the record is cleared to count only what the
  // next reply causes.
  downloads->added.clear();
  answer_({}, volume({"SERIESFULL0000000002", true}, held));
  EXPECT_FALSE(section(zkutilities::kNextBook)->items->front()->image.isNull());
  EXPECT_TRUE(downloads->added.empty());
}

TEST_F(PaneSeries, ALateNextBookCoverFillsOnlyTheFirstRowOfItsSection) {
  show(1);
  answer_({}, volume({"SERIESBUY00000000005", false}));
  answer_({volume({"SERIESBUY00000000006", false})});
  // Only the next book's cover is asked for through the download manager. The series volume that
  // arrived as well adds no entry.
  ASSERT_EQ(downloads->added.size(), 1u);
  EXPECT_EQ(downloads->added[0].first, QStringLiteral("SERIESBUY00000000005"));
  // The announcement carries a file path, so a real image file has to exist for the pane to load.
  const QString path = QDir::temp().filePath(QStringLiteral("zk-series-cover.png"));
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pngData(10, 14));
  }
  const QStringList before = outline();
  // Another book's cover is not this one.
  FakeDownloadManager::announce(QStringLiteral("SERIESBUY00000000006"), path);
  EXPECT_TRUE(section(zkutilities::kNextBook)->items->front()->image.isNull());
  FakeDownloadManager::announce(QStringLiteral("SERIESBUY00000000005"), path);
  EXPECT_FALSE(section(zkutilities::kNextBook)->items->front()->image.isNull());
  // The cover goes into the existing row. If it were added as a new row, the outline would differ.
  EXPECT_EQ(outline(), before);
  QFile::remove(path);
}

// The alert's check box starts from the stored setting. OK passes the user's choice to the
// download and stores it; Cancel does neither.
TEST_F(PaneSeries, TheCellsDownloadAsksWithTheStoredCheckBoxAndStoresTheAnswer) {
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  auto queuedBook = libraryBook(QStringLiteral("SERIESTRUNK000000003"), {});
  downloads->queued = {queuedBook};
  show(0);
  answer_({volume({"SERIESTRUNK000000003", true, true})});
  struct Case {
    bool stored;
    size_t button;
    bool tick;
    bool downloads;
  } cases[] = {{true, 0, false, true}, {false, 0, true, true}, {true, 1, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "stored " << c.stored << " button " << c.button << " tick " << c.tick);
    defaults.setBool(c.stored, QStringLiteral("shouldPartialDownload"));
    downloads->seriesInserted.clear();
    downloads->starts.clear();
    alerts.clear();
    // Reset so that each round has to set the mark itself and can't pass on the result of the one
    // before.
    queuedBook->setBeginningAfterDownload(false);
    answer = c.button;
    tick = c.tick;
    auto* cell = cellOf(QStringLiteral("SERIESTRUNK000000003"));
    ASSERT_NE(cell, nullptr);
    cell->performAction(platform::Selector("downloadButtonSelected:"), cell->downloadButton());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, L(zkutilities::kConfirmDownload));
    EXPECT_TRUE(alerts[0].checkBox);
    EXPECT_EQ(alerts[0].checked, c.stored);
    ASSERT_EQ(downloads->seriesInserted.size(), c.downloads ? 1u : 0u);
    if (c.downloads) {
      EXPECT_EQ(ids(downloads->seriesInserted[0].first), QStringList{"SERIESTRUNK000000003"});
      EXPECT_EQ(downloads->seriesInserted[0].second, c.tick);
      EXPECT_EQ(downloads->starts, std::vector<bool>{false});
      // Expected after every OK, also in the round where the box was cleared, so this mark doesn't
      // follow the check box.
      EXPECT_TRUE(queuedBook->beginningAfterDownload());
    }
    EXPECT_EQ(defaults.boolForKey(QStringLiteral("shouldPartialDownload")), c.downloads ? c.tick : c.stored);
  }
}

TEST_F(PaneSeries, TheMenuTakesTheSelectionWithTheClickedRowOnceInRowOrder) {
  auto held = libraryBook(QStringLiteral("SERIESFULL0000000004"), {});
  ZKNSeriesBook::BooksDictionary dictionary{{held->bookID(), held}};
  show(0);
  // The rows in order are buy, trunk room, buy, held, buy. Mixing the kinds lets one selection
  // cover books that suit a menu action and books that don't.
  answer_({volume({"SERIESBUY00000000001", false, false, 21}), volume({"SERIESTRUNK000000004", true, true}),
           volume({"SERIESBUY00000000002", false, false, 22}), volume({"SERIESFULL0000000004", true}, dictionary),
           volume({"SERIESBUY00000000003", false, false, 23})});
  auto* outlineView = pane.outlineView();
  const qint64 first = rowOfBook(QStringLiteral("SERIESBUY00000000001"));
  const qint64 third = rowOfBook(QStringLiteral("SERIESBUY00000000003"));

  // The right click on a series row builds the menu from the selection.
  outlineView->selectRowIndexes({rowOfBook(QStringLiteral("SERIESTRUNK000000004")), third}, false);
  // The rectangle is in the outline's coordinates, while a mouse event carries a window position,
  // hence the conversion of the row's centre.
  const platform::Rect r = outlineView->rectOfRow(first);
  outlineView->menuForEvent(platform::Event::mouseEvent(
      platform::EventType::RightMouseDown, outlineView->convertPointToView({r.midX(), r.midY()}, nullptr)));
  ASSERT_EQ(outlineView->clickedRow(), first);
  pane.menuNeedsUpdate(pane.seriesMenu().get());
  QStringList titles;
  for (const auto& item : pane.seriesMenu()->itemArray()) {
    titles << item->title();
    EXPECT_EQ(item->target(), &pane);
    EXPECT_EQ(item->representedObject().toLongLong(), first);
  }
  // The selection holds a trunk room book and a book for sale, and the clicked row is for sale. No
  // held book is among them, so there is no item for opening.
  EXPECT_EQ(titles, (QStringList{L("Download"), L("Purchase")}));

  // Buying takes the clicked row with the selection, each page once, in row order.
  outlineView->selectRowIndexes({third, first}, false);
  // The clicked row is outside the selection and joins it: 21, 22, 23, although the selection was
  // given in reverse. In the next call the clicked row is already selected and is not bought
  // twice: 21, 23.
  pane.purchaseSeriesMenuItemSelected(menuItemFor(QStringLiteral("SERIESBUY00000000002")).get());
  pane.purchaseSeriesMenuItemSelected(menuItemFor(QStringLiteral("SERIESBUY00000000001")).get());
  EXPECT_EQ(urls, (std::vector<QString>{"https://cart.example/qvm/additem.asp?sku=21",
                                        "https://cart.example/qvm/additem.asp?sku=22",
                                        "https://cart.example/qvm/additem.asp?sku=23",
                                        "https://cart.example/qvm/additem.asp?sku=21",
                                        "https://cart.example/qvm/additem.asp?sku=23"}));

  // Opening takes held books only, at their first page, in one call.
  outlineView->selectRowIndexes({third, rowOfBook(QStringLiteral("SERIESFULL0000000004"))}, false);
  // Three books are involved, the clicked one and two selected ones, but only the held one may
  // reach openBooks. The others are left out without a question.
  pane.openSeriesMenuItemSelected(menuItemFor(QStringLiteral("SERIESBUY00000000001")).get());
  ASSERT_EQ(opened.size(), 1u);
  ASSERT_EQ(opened[0].size(), 1u);
  EXPECT_EQ(opened[0][0], held);
  EXPECT_EQ(held->page(), QStringLiteral("0"));

  // The menu's download asks without a check box, never opens, keeps the
  // stored answer and clears the selection either way.
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  defaults.setBool(true, QStringLiteral("shouldPartialDownload"));
  // Cancel runs first and OK second, so the single insertion counted after the loop must come from
  // OK.
  for (size_t button : {size_t(1), size_t(0)}) {
    SCOPED_TRACE(button);
    answer = button;
    alerts.clear();
    outlineView->selectRowIndexes({first}, false);
    pane.downloadSeriesMenuItemSelected(menuItemFor(QStringLiteral("SERIESTRUNK000000004")).get());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_FALSE(alerts[0].checkBox);
    EXPECT_TRUE(outlineView->selectedRowIndexes().empty());
  }
  ASSERT_EQ(downloads->seriesInserted.size(), 1u);
  EXPECT_EQ(ids(downloads->seriesInserted[0].first), QStringList{"SERIESTRUNK000000004"});
  // False even though the stored setting is true: without a check box the menu neither uses nor
  // changes that setting.
  EXPECT_FALSE(downloads->seriesInserted[0].second);
  EXPECT_TRUE(defaults.boolForKey(QStringLiteral("shouldPartialDownload")));
  // Nothing downloadable: no question at all.
  alerts.clear();
  pane.downloadSeriesMenuItemSelected(menuItemFor(QStringLiteral("SERIESBUY00000000001")).get());
  EXPECT_TRUE(alerts.empty());
}

TEST_F(PaneSeries, OpenAndTryOpenTheLibraryCopyAtItsFirstPageOrFetchTheTrialLink) {
  auto held = libraryBook(QStringLiteral("SERIESFULL0000000005"), {});
  // Page and bookmark start with other values, so the checks below prove that opening resets them.
  held->setPage(QStringLiteral("9"));
  held->setPageToBookmark(QStringLiteral("4"));
  auto trial = libraryBook(QStringLiteral("SERIESTRIAL000000005"), {});
  trial->setFlagTrial(true);
  ZKNSeriesBook::BooksDictionary dictionary{{held->bookID(), held}, {trial->bookID(), trial}};
  show(0);
  answer_({volume({"SERIESFULL0000000005", true}, dictionary),
           volume({"SERIESBUY00000000007", false, false, 30, 7, "SERIESTRIAL000000005"}, dictionary),
           volume({"SERIESBUY00000000008", false, false, 31, 8})});
  press(QStringLiteral("SERIESFULL0000000005"), "openButtonSelected:");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], ZKUtilitiesViewController::Books{held});
  EXPECT_EQ(held->page(), QStringLiteral("0"));
  EXPECT_TRUE(held->pageToBookmark().isEmpty());

  // A trial in the library opens without asking the store.
  press(QStringLiteral("SERIESBUY00000000007"), "tryButtonSelected:");
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1], ZKUtilitiesViewController::Books{trial});
  EXPECT_TRUE(linkAsked.empty());

  // The three possible replies: a link is passed on to the download manager, an empty reply
  // without an error ends quietly, and an error is shown with its description as message and its
  // reason as the smaller text.
  struct Case {
    const char* link;
    platform::Error error;
    size_t links, alerts;
  } cases[] = {
      {"zkdl://trial-link", {}, 1, 0},
      {"", {}, 0, 0},
      {"", platform::Error(QStringLiteral("store"), 5,
                           {{platform::LocalizedDescriptionKey, QStringLiteral("No trial")},
                            {platform::LocalizedFailureReasonKey, QStringLiteral("Sold out")}}),
       0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    linkAsked.clear();
    downloads->links.clear();
    alerts.clear();
    linkAnswer = QString::fromLatin1(c.link);
    linkError = c.error;
    press(QStringLiteral("SERIESBUY00000000008"), "tryButtonSelected:");
    // The store is asked with the trial's sku, 8, and not with the sku of the full book, 31.
    EXPECT_EQ(linkAsked, std::vector<QString>{"8"});
    ASSERT_EQ(downloads->links.size(), c.links);
    if (c.links) {
      EXPECT_EQ(downloads->links[0], QString::fromLatin1(c.link));
    }
    ASSERT_EQ(alerts.size(), c.alerts);
    if (c.alerts) {
      EXPECT_EQ(alerts[0].message, QStringLiteral("No trial"));
      EXPECT_EQ(alerts[0].informative, QStringLiteral("Sold out"));
    }
  }
  // Still the two books from before: fetching a trial link opens nothing by itself.
  EXPECT_EQ(opened.size(), 2u);
}

TEST_F(PaneSeries, TheNextBookIsBoughtOpenedOrAskedForAsItStands) {
  auto held = libraryBook(QStringLiteral("SERIESFULL0000000006"), {});
  auto trial = libraryBook(QStringLiteral("SERIESTRIAL000000006"), {});
  trial->setFlagTrial(true);
  auto queuedBook = libraryBook(QStringLiteral("SERIESQUEUED00000006"), {});
  downloads->queued = {queuedBook};
  ZKNSeriesBook::BooksDictionary dictionary{{held->bookID(), held}, {trial->bookID(), trial}};
  NextBookDelegate delegate;
  pane.setDelegate(&delegate);
  struct Case {
    const char* what;
    Volume v;
    size_t button;
    // How often each effect must occur. The delegate is told only when the reader moves on, that
    // is after opening or after a confirmed download, and not after a purchase or Cancel.
    size_t urls, opened, asked, downloaded, told;
  } cases[] = {
      {"not bought", {"SERIESBUY00000000006", false, false, 40}, 0, 1, 0, 0, 0, 0},
      {"held", {"SERIESFULL0000000006", true}, 0, 0, 1, 0, 0, 1},
      {"only its trial held, OK", {"SERIESOWN00000000006", true, false, 0, 0, "SERIESTRIAL000000006"}, 0, 0, 0, 1, 1, 1},
      {"only its trial held, Cancel", {"SERIESOWN00000000006", true, false, 0, 0, "SERIESTRIAL000000006"}, 1, 0, 0, 1, 0, 0},
      {"in the trunk room", {"SERIESTRUNK000000006", true, true}, 0, 0, 0, 1, 1, 1},
      {"bought, nowhere", {"SERIESLOST0000000006", true}, 0, 0, 0, 0, 0, 0},
  };
  show(1);
  // The action must be harmless without a next book, since it can arrive before any reply.
  pane.nextBookSelected(nullptr);  // no next book yet
  EXPECT_TRUE(alerts.empty() && opened.empty() && urls.empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    urls.clear(), opened.clear(), alerts.clear(), delegate.told.clear();
    downloads->seriesInserted.clear();
    answer = c.button;
    // Each reply replaces the previous next book, so one pane can run through all the cases.
    answer_({}, volume(c.v, dictionary));
    pane.nextBookSelected(nullptr);
    EXPECT_EQ(urls.size(), c.urls);
    EXPECT_EQ(opened.size(), c.opened);
    ASSERT_EQ(alerts.size(), c.asked);
    if (c.asked) {
      EXPECT_EQ(alerts[0].message, L(zkutilities::kLastPageAskDownload));
    }
    ASSERT_EQ(downloads->seriesInserted.size(), c.downloaded);
    if (c.downloaded) {
      EXPECT_TRUE(downloads->seriesInserted[0].second);  // opened while it downloads
      EXPECT_TRUE(queuedBook->beginningAfterDownload());
    }
    EXPECT_EQ(delegate.told.size(), c.told);
  }
}

TEST_F(PaneSeries, PurchaseAddressesFollowTheEnvironmentAndTheShop) {
  // The largest unsigned 64-bit number. It would come out as -1 if the sku passed through a signed
  // type on its way into the address.
  auto book = volume({"SERIESBUY00000000010", false, false, 18446744073709551615ULL});
  struct Address {
    qint64 dealer;
    const char* url;
  } forms[] = {
      {1000, "https://a.example/qvm/additem.asp?sku=18446744073709551615"},
      {std::numeric_limits<qint64>::max(), "https://a.example/qvm/additem.asp?sku=18446744073709551615"},
      {77, "https://a.example?dealerid=77&bookid=SERIESBUY00000000010"},
  };
  // Dealer 1000 and the largest signed value both give the cart address with the sku. Another
  // dealer gets its own number and the book's ID as the query, and the path is left out.
  for (const Address& f : forms) {
    SCOPED_TRACE(f.dealer);
    EXPECT_EQ(ZKUtilitiesViewController::purchaseURLWithAddress(QStringLiteral("https://a.example"), f.dealer, *book)
                  .toString(),
              QString::fromLatin1(f.url));
  }
  // An empty address, one without a scheme, and schemes that don't lead to a web page must all
  // give an invalid URL, so a bad table entry can't be turned into a page.
  for (const char* bad : {"", "shop", "file:///tmp/x", "javascript:alert(1)"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ZKUtilitiesViewController::purchaseURLWithAddress(QString::fromLatin1(bad), 77, *book).isValid());
  }

  auto trunk = std::make_shared<EnvironmentTrunkManager>();
  ZKNTrunkManager::setSharedManager(trunk);
  struct Case {
    bool development, secondary;
    qint64 dealer;
    const char* asked;
  } cases[] = {
      {false, false, 1000, "Trunkroom/shop cart URL"},
      {false, false, 5, "Trunkroom/shop URL"},
      {true, true, 1000, "TrunkroomDevelopment/shop cart URL"},
      {true, false, 5, "TrunkroomDevelopment/shop URL"},
      {false, true, 1000, "TrunkroomDevelopment/shop cart URL2"},
      {false, true, 5, "TrunkroomDevelopment/shop URL2"},
  };
  // The development flag outweighs the secondary one: with both set, the plain key is asked,
  // without the trailing 2. The secondary flag alone uses the same development table but the key
  // ending in 2. The dealer only chooses between the cart and the shop key.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    trunk->development = c.development;
    trunk->secondary = c.secondary;
    shops->dealer = c.dealer;
    addressesAsked.clear();
    // Called only for the question it asks. Its result is ignored, since most of these addresses
    // aren't in the fixture's hash.
    ZKUtilitiesViewController::purchaseURLWithSeriesBook(*book);
    EXPECT_EQ(addressesAsked, std::vector<QString>{QString::fromLatin1(c.asked)});
  }
  // TearDown doesn't reset this manager, so the test has to do it, or the next one would run with
  // these environment flags.
  ZKNTrunkManager::setSharedManager(nullptr);
}

// The series list is asked again when downloads end or fail, when books go
// back to the trunk room, and when the pane's own window becomes key.
TEST_F(PaneSeries, DownloadsUploadsAndTheKeyWindowAskForTheSeriesAgain) {
  // The second window shows that the pane reacts to its own window and not to any window that
  // becomes key.
  platform::Window window, other;
  window.setContentViewController(panePtr);
  show(0);
  ASSERT_EQ(requests.size(), 1u);
  auto& center = platform::NotificationCenter::defaultCenter();
  for (const QString& name :
       {ZKNZknxFileDownloaderFinishedNotification, ZKNZknpreFileDownloaderFinishedNotification,
        ZKNZknxFileDownloaderCanceledNotification, ZKNZknxFileDownloaderFailedNotification,
        ZKNZknpreFileDownloaderFailedNotification, ZKNBookManagerDidUploadBooksNotification}) {
    SCOPED_TRACE(name.toStdString());
    const size_t before = requests.size();
    center.postNotificationName(name, nullptr);
    // Exactly one request for each notification: a second observer for the same event would show
    // up here as two.
    ASSERT_EQ(requests.size(), before + 1);
    EXPECT_EQ(requests.back().first, shown->bookID());
  }
  const size_t before = requests.size();
  center.postNotificationName(platform::WindowDidBecomeKeyNotification, &other);
  EXPECT_EQ(requests.size(), before);
  center.postNotificationName(platform::WindowDidBecomeKeyNotification, &window);
  ASSERT_EQ(requests.size(), before + 1);
  EXPECT_EQ(requests.back().first, shown->bookID());
  // The window is local to the test, so the pane is taken out before the window is destroyed.
  window.setContentViewController(nullptr);
}

TEST_F(PaneSeries, WithTwoShopsTheChooserComesFirstAndOnlyItsOkOpensThePages) {
  platform::Window window;
  // The chooser appears as a sheet on the window that holds the pane, so the pane needs one here.
  window.setContentViewController(panePtr);
  window.orderFront();
  const ZKNSeriesBookList books{volume({"SERIESBUY00000000011", false, false, 1}),
                                volume({"SERIESBUY00000000012", false, false, 2})};
  struct Case {
    qint64 shops;
    bool alwaysUse;
    bool sheet;
  } cases[] = {{0, false, false}, {1, false, false}, {2, true, false}, {2, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.shops << " shops" << (c.alwaysUse ? ", always use" : ""));
    shops->shops = c.shops;
    shops->alwaysUse = c.alwaysUse;
    urls.clear();
    pane.openPurchaseURLWithSeriesBooks(books);
    ASSERT_EQ(window.attachedSheet() != nullptr, c.sheet);
    // Without a chooser both pages open at once. With one, nothing may open before the user has
    // decided.
    EXPECT_EQ(urls.size(), c.sheet ? 0u : 2u);
  }
  // Cancel opens nothing; a fresh chooser's OK opens every page.
  window.endSheet(window.attachedSheet(), 0);
  EXPECT_TRUE(urls.empty());
  pane.openPurchaseURLWithSeriesBooks(books);
  // A second chooser was made after the first was cancelled, so this also shows that the pane
  // doesn't keep the old one.
  EXPECT_EQ(pane.shopsWindowController(), shops->sheets.back().get());
  window.endSheet(window.attachedSheet(), 1);
  EXPECT_EQ(urls, (std::vector<QString>{"https://cart.example/qvm/additem.asp?sku=1",
                                        "https://cart.example/qvm/additem.asp?sku=2"}));
  window.setContentViewController(nullptr);
}
