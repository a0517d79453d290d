/*
 * Builds the world the shelf tests run in, in two layers. ShelfLibrary points the process-wide
 * managers, defaults, screen and document controller at test objects and fills a fresh library;
 * ShelfWindowFixture then opens the real shelf window over it. The order matters: the shared
 * objects must be in place before the window is made, and the window must be gone before they are
 * taken away. Tests normally choose a folder in the sidebar, wait for its browse to end, and only
 * then ask for places or select books. AlertDesk is separate and is created by a test that expects
 * alerts.
 */
#pragma once

// A library in a private data root with books in the library folder (two
// volumes of one series, a single book, a text book, a trunk-room copy), the
// trash, a document controller that really opens image books, a recorder of
// text-book windows, alerts answered by the test, and a main menu with the
// shell's sort submenu.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTimer>
#include <deque>
#include <map>

#include "downloads/ZKNDownloadManager.h"
#include "imagereader/ZKDocument.h"
#include "imagereader/ZKDocumentController.h"
#include "imagereader/neighbours/ZKTextBookWindowController.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookFolder.h"
#include "library/ZKNBookManager.h"
#include "library/ZKNBookStack.h"
#include "library/ZKNBookUserFolder.h"
#include "library/ZKNLibraryEnvironment.h"
#include "library/neighbours/ZKNTrunkManager.h"
#include "tests/support/FieldTrunkBook.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Menu.h"
#include "shelf/ZKShelfViewController.h"
#include "shelf/ZKShelfWindowController.h"
#include "sidebar/ZKFoldersViewController.h"
#include "support/EventLoopWaits.h"
#include "support/TestEnvironment.h"
#include "tools/qxwriter/QxPageImages.h"
#include "tools/qxwriter/QxWriter.h"
#include "zknqxlib/facades/ZKNZknxFile.h"

namespace shelftest {

inline QByteArray pngData(int width, int height, QColor color = Qt::darkCyan) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  // The buffer writes straight into `bytes`, and has to be open before the image can be saved to
  // it.
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// A 20-character book ID; `trial` puts '9' at index 17.
inline QString bookID(int n, bool trial = false) {
  // Seven characters of prefix, ten digits and a three-character tail make 20. For n = 3 that is
  // "JPN-SHF", "0000000003", "0-0"; index 17 is the first character of the tail.
  return QStringLiteral("JPN-SHF%1").arg(n, 10, 10, QLatin1Char('0')) + (trial ? "9-0" : "0-0");
}

// The smallest book the tests need: one type image and one page. The name stored inside is the
// same for each book, so it differs from the record's own name, such as "Saga 1".
inline qxwriter::Bytes zknxBytes(const QString& id) {
  qxwriter::Book b;
  b.format = 1;
  b.bookId = id.toStdString();
  b.info[qxwriter::kBookName] = u"Shelf Book";
  b.typeImages.push_back({0, {}, qxwriter::MakeJpegPage(qxwriter::TestPattern(16, 24, 3, 1))});
  qxwriter::Page page;
  page.displayNumber = 1;
  // Width and height repeat the size of the 8 by 8 picture made just below.
  page.width = 8;
  page.height = 8;
  page.image = qxwriter::MakeJpegPage(qxwriter::TestPattern(8, 8, 3, 4));
  b.pages = {page};
  return qxwriter::WriteBook(b);
}

// Titles read as their keys.
class KeyTexts : public ZKNLibraryEnvironment {
 public:
  QString localizedString(const QString& key, const QString&) const override { return key; }
};

// The text-book window the document makes, recorded.
class FakeTextWindow : public ZKTextBookWindowController {
 public:
  // Loads nothing and has no view; it only keeps the book it was made for, so a test can ask which
  // one was opened.
  explicit FakeTextWindow(std::shared_ptr<ZKNBook> b) : book_(std::move(b)) {}
  std::shared_ptr<ZKNBook> book() const override { return book_; }
  void loadContents() override {}
  ZKTextBookView* textBookView() const override { return nullptr; }
  std::shared_ptr<ZKNBook> book_;
};

// A book listed by the trunk room only.
class FakeTrunkBook : public zktest::FieldTrunkBook {
 public:
  QString bookNameKana() const override { return name; }
};

// Signed out: no login parameters, no session.
class OfflineTrunkManager : public ZKNTrunkManager {
 public:
  std::shared_ptr<ZKNTrunkroom> connectedTrunkroom() const override { return nullptr; }
  bool hasLoginParameters() const override { return false; }
};

// Keeps what the shelf hands to the download manager. A second insertDownloadBooks replaces the
// books, folder and flag of the first, while `starts` adds up over all calls.
class RecordingDownloads : public ZKNDownloadManager {
 public:
  std::shared_ptr<ZKNDownloader> bookDownloader() const override { return nullptr; }
  void setBookDownloader(std::shared_ptr<ZKNDownloader>) override {}
  void startFontSizeDownloader(const std::shared_ptr<ZKNBook>&, const std::shared_ptr<ZKNZknpreFile>&) override {}
  void silentZknxFileDownloader(const std::shared_ptr<ZKNZknxFileDownloader>&) override {}
  void setBookSortOrder(qint64 order) override { sortOrder = order; }
  void insertDownloadBooks(const std::vector<std::shared_ptr<ZKNShelfTile>>& books,
                           const std::shared_ptr<ZKNBookUserFolder>& folder, bool open) override {
    queued = books;
    destination = folder;
    openWhileDownloading = open;
  }
  void start(bool) override { ++starts; }
  // A starting value that shows whether setBookSortOrder has been called at all.
  qint64 sortOrder = -99;
  std::vector<std::shared_ptr<ZKNShelfTile>> queued;
  std::shared_ptr<ZKNBookUserFolder> destination;
  bool openWhileDownloading = false;
  int starts = 0;
};

// The alerts shown, answered in order from `answers` (the code of the
// button pressed; 1000 when none is left), a turn of the loop later.
struct AlertDesk {
  struct Shown {
    QString message, informative;
    QStringList buttons;
    std::optional<platform::Color> alternateColor;
    bool checkBox = false, checked = false;
  };
  std::vector<Shown> shown;
  std::deque<int> answers;

  AlertDesk() {
    // The presenter captures `this`, so the desk must stay where it was built until its destructor
    // takes the presenter away.
    platform::Alert::setPresenter([this](platform::Alert& alert, bool show) {
      if (!show) return;
      Shown s{alert.messageText(), alert.informativeText(), {}, {}, alert.showsSuppressionButton()};
      for (platform::Button* b : alert.buttons()) s.buttons << b->title();
      if (s.checkBox) s.checked = alert.suppressionButton()->state() == 1;
      shown.push_back(s);
      // The answer is taken when the alert appears, not when the button is pressed, so alerts
      // shown in quick succession still get their answers in order of appearance.
      const int code = answers.empty() ? 1000 : answers.front();
      if (!answers.empty()) answers.pop_front();
      platform::Alert* a = &alert;
      // An index, not a reference, goes into the delayed call, because another alert may make the
      // vector grow and move its elements.
      const size_t index = shown.size() - 1;
      // Runs after the presenter has returned. The desk and the alert must both live until then,
      // and `shown` must not be emptied in between.
      QTimer::singleShot(0, [this, a, code, index] {
        if (a->buttons().size() > 1) shown[index].alternateColor = a->buttons()[1]->titleColor();
        // Codes count buttons from 1000, so 1001 presses the second one. A code below 1000 wraps
        // to a huge number, fails the range check and ends the alert with the code itself.
        const size_t button = size_t(code - 1000);
        if (button < a->buttons().size()) a->buttons()[button]->performClick();
        else a->endWithResponse(code);
      });
    });
  }
  ~AlertDesk() { platform::Alert::setPresenter(nullptr); }
  QStringList messages() const {
    QStringList out;
    for (const auto& s : shown) out << s.message;
    return out;
  }
  // The count is the total since the desk was built, not the number of further alerts. Once it is
  // reached, the events are drained so that the delayed answers take effect; the comma expression
  // turns that into true. On a timeout the result is false and nothing is drained.
  bool waitFor(size_t count) {
    return zktest::spinUntil([&] { return shown.size() >= count; }) &&
           (zktest::drainEvents(), true);
  }
};

// The library: folder "Library" with two volumes of title 500 (numbers 1
// and 2), a single image book (3), a text book (4), a book only in the
// trunk room (5); the trash with one book (6).
class ShelfLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = QString::fromStdString(zktest::makeTempDir("shelf").string());
    // Drops a manager left by an earlier test, so that sharedManager() below makes one for the new
    // directories.
    ZKNBookManager::forgetSharedManager();
    // Both variables have to be set before the manager is created, or its files would go to the
    // paths of the real user.
    qputenv("XDG_DATA_HOME", (base_ + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (base_ + "/cache").toUtf8());
    ZKNLibraryEnvironment::setCurrent(std::make_shared<KeyTexts>());
    clearDefaults();
    platform::Screen::setFrameOverride(platform::Rect{0, 0, 1920, 1080}, platform::Rect{0, 0, 1920, 1080});
    ZKNTrunkManager::setSharedManager(trunk);
    ZKNDownloadManager::setSharedManager(downloads);
    platform::DocumentController::setSharedDocumentController(&documents);
    // The maker captures the fixture and notes each text book asked for. TearDown must clear it,
    // since it is stored outside the fixture.
    ZKTextBookWindowController::maker() = [this](const std::shared_ptr<ZKNBook>& b) {
      textOpened.push_back(b);
      return std::make_unique<FakeTextWindow>(b);
    };
    m = ZKNBookManager::sharedManager();
    ASSERT_NE(m, nullptr);
    // Has to run before the library and trash folders are fetched for the books below.
    m->setupUserFolders();
    ZKNZknxFile::libraryInitialize();
    auto library = m->libraryFolder()->userFolder();
    auto trash = m->trashFolder()->userFolder();
    // Volumes 1 and 2 share title ID 500 and so form one series; a title ID of 0 leaves the record
    // without one.
    addBook(1, library, ZKNBookStateLocal, "Saga 1", 500);
    addBook(2, library, ZKNBookStateLocal, "Saga 2", 500);
    addBook(3, library, ZKNBookStateLocal, "Alone", 0);
    auto text = addBook(4, library, ZKNBookStateLocal, "Text", 0);
    // The file written for this book is built like the others; only these fields of the record
    // make it a text book.
    text->setBookFormat(qint64(1));
    text->setBodyFormat(QStringLiteral("lvf"));
    // The trunk room gives its books a downloadable value.
    addBook(5, library, ZKNBookStateUploaded, "Cloud", 0)->setDownloadable(true);
    addBook(6, trash, ZKNBookStateLocal, "Thrown", 0);
  }

  void TearDown() override {
    // Documents are closed first, while the managers they may turn to are still installed.
    documents.closeAllBookDocuments();
    // The empty block and the event pass give work already queued a chance to run before the
    // shared objects go.
    platform::RunLoop::mainQueueAsync([] {});
    QCoreApplication::processEvents();
    ZKTextBookWindowController::maker() = nullptr;
    // The controller is a member of the fixture, so the shared pointer to it must not outlast the
    // test.
    platform::DocumentController::setSharedDocumentController(nullptr);
    ZKNDownloadManager::setSharedManager(nullptr);
    ZKNTrunkManager::setSharedManager(nullptr);
    platform::Screen::resetOverrides();
    // The fixture's own reference goes first; otherwise it would keep the manager alive after it
    // has been forgotten.
    m.reset();
    ZKNBookManager::forgetSharedManager();
    clearDefaults();
  }

  // Leaves a known state, not an empty one: after removing the keys it turns stacking on and sets
  // the scale to 1. Running it in both SetUp and TearDown keeps settings from passing between
  // tests.
  static void clearDefaults() {
    auto& d = platform::UserDefaults::standardUserDefaults();
    for (const char* key : {"sortType", "sortAscending", "browseStacking", "browseScale", "collectionType",
                            "foldersVisible", "utilitiesVisible", "foldersWidth", "utilitiesWidth",
                            "shouldPartialDownload", "zkn cloud boos invisible", "zkn cloud cache compact", "selectedFolderName"})
      d.removeObjectForKey(QString::fromLatin1(key));
    d.removeObjectForKey(platform::Window::frameDefaultsKey(QStringLiteral("shelfWindowRect")));
    d.setBool(true, QStringLiteral("browseStacking"));
    d.setFloat(1.0f, QStringLiteral("browseScale"));
  }

  // Inserts a record and, for a local book only, writes a real file for it. Book 5 is uploaded and
  // therefore has no file on disk. The number serves as ID, volume index and key in `books`, so
  // using it twice replaces the earlier entry in the map.
  std::shared_ptr<ZKNBook> addBook(int n, const std::shared_ptr<ZKNBookUserFolder>& folder, quint16 state,
                                   const QString& name, qint64 titleID) {
    auto b = ZKNBook::insertNewBook(m->objectContext());
    b->setBookID(bookID(n));
    b->setState(qint64(state));
    b->setBookName(name);
    b->setBookNameKana(name);
    b->setWriterNameKana(QStringLiteral("writer"));
    if (titleID) b->setTitleID(titleID);
    b->setVolumeIndex(qint64(n));
    b->setThumbnailImage(pngData(30, 40));
    b->setFolder(folder);
    if (state == ZKNBookStateLocal) {
      const QString dir = m->bookDirectoryWithBookID(b->bookID());
      // QFile does not create directories, so the path must exist before the file is opened.
      QDir().mkpath(dir);
      b->setFileName(QStringLiteral("book.zknx"));
      QFile f(dir + QStringLiteral("/book.zknx"));
      if (f.open(QIODevice::WriteOnly)) {
        const auto bytes = zknxBytes(b->bookID());
        f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
      }
    }
    books[n] = b;
    return b;
  }

  // Waits until the library's browse of the shown folder has ended.
  void waitForBrowse() {
    // A failed assertion leaves only this method; the calling test goes on.
    ASSERT_TRUE(zktest::spinUntil([&] { return !m->isBrowsingFolder(); }));
    zktest::drainEvents();
  }

  QString base_;
  std::shared_ptr<ZKNBookManager> m;
  std::map<int, std::shared_ptr<ZKNBook>> books;
  std::shared_ptr<OfflineTrunkManager> trunk = std::make_shared<OfflineTrunkManager>();
  std::shared_ptr<RecordingDownloads> downloads = std::make_shared<RecordingDownloads>();
  ZKDocumentController documents;
  std::vector<std::shared_ptr<ZKNBook>> textOpened;
};

// Chooses the folder's row in the sidebar, as the user would.
inline bool chooseInSidebar(ZKShelfViewController* shelf, const std::shared_ptr<ZKNBookFolder>& folder) {
  ZKFoldersViewController* folders = shelf->foldersViewController();
  // Rows are rebuilt first, so that a folder added since the last load can be found. A folder
  // without a row gives false and leaves the selection alone.
  folders->reloadItems();
  const qint64 row = folders->outlineView()->rowForItem(ZKFoldersViewController::outlineItem(folder));
  if (row < 0) return false;
  folders->outlineView()->selectRowIndexes({row}, false);
  return true;
}

// The shelf window shown over the library, a folder chosen in its sidebar.
class ShelfWindowFixture : public ShelfLibrary {
 protected:
  void SetUp() override {
    // The window finds its library, defaults and screen through the shared objects, so these are
    // set up first.
    ShelfLibrary::SetUp();
    window = std::make_unique<ZKShelfWindowController>();
    window->showWindow();
    // This pointer and the next are borrowed from the window and must not be used after TearDown
    // has reset it.
    shelf = window->shelfViewController().get();
    browse = shelf->browseViewController();
  }
  void TearDown() override {
    window.reset();
    ShelfLibrary::TearDown();
  }
  void choose(const std::shared_ptr<ZKNBookFolder>& folder) {
    ASSERT_TRUE(chooseInSidebar(shelf, folder));
    waitForBrowse();
  }
  // The place of an object of the browsed folder in the main grid.
  ZKCollectionIndexPath place(const ZKNShelfTile* object) {
    // Needs a folder that has been browsed, so call choose() first. An object that is not in that
    // folder gives a default path.
    auto path = m->browsingFolder()->indexPathForObject(object);
    return path ? ZKCollectionIndexPath{path->indexAtPosition(0), path->indexAtPosition(1)} : ZKCollectionIndexPath{};
  }
  void select(std::initializer_list<int> numbers) {
    // Calls the browse controller directly, without mouse events, once per book. Use only numbers
    // passed to addBook, since books[n] would insert an empty entry for another one.
    for (int n : numbers) browse->didSelectItemViewsAtIndexPaths(browse->collectionView(), {place(books[n].get())});
  }

  std::unique_ptr<ZKShelfWindowController> window;
  ZKShelfViewController* shelf = nullptr;
  ZKBrowseViewController* browse = nullptr;
};

// The shell's main menu: "View" (tag 4) with the sort submenu (tag 407).
inline std::shared_ptr<platform::Menu> shellMenu() {
  auto main = std::make_shared<platform::Menu>();
  auto view = main->addItem(QStringLiteral("View"), std::nullopt);
  view->setTag(4);
  view->setSubmenu(std::make_shared<platform::Menu>());
  auto sort = view->submenu()->addItem(QStringLiteral("Sort"), std::nullopt);
  sort->setTag(407);
  sort->setSubmenu(std::make_shared<platform::Menu>());
  // The submenu starts with one item, so a test can tell whether its contents were replaced.
  sort->submenu()->addItem(QStringLiteral("placeholder"), std::nullopt);
  return main;
}

}  // namespace shelftest
