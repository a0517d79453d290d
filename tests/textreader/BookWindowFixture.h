#pragma once

// Text books of the test library opened through the book document in their
// window, with the scripted renderer, a main screen of 1200 x 900 points, a
// user who answers alerts with a chosen button, a recorded context menu and
// a sync manager answering when told.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTimer>
#include <memory>
#include <vector>

#include "TextReaderFixtures.h"
#include "cloud/ZKNSyncManager.h"
#include "foundation/ZKWindow.h"
#include "imagereader/ZKBookWindowController.h"
#include "imagereader/ZKDocument.h"
#include "imagereader/ZKDocumentController.h"
#include "library/ZKNBook.h"
#include "library/ZKNBookManager.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Window.h"
#include "support/EventLoopWaits.h"
#include "support/FakeXmdfRenderer.h"
#include "textreader/ZKLiteralBookPageSlider.h"
#include "textreader/ZKLiteralBookView.h"
#include "textreader/ZKLiteralBookWindowController.h"

namespace texttest {

// A text book of the library whose file `name` ("book.txt" or "book.zknx")
// holds `bytes`.
inline std::shared_ptr<ZKNBook> makeTextBookFile(const QString& bookID, const QString& name,
                                                 const qxwriter::Bytes& bytes) {
  ZKNZknxFile::libraryInitialize();
  auto manager = ZKNBookManager::sharedManager();
  if (!manager) return nullptr;
  if (const QString old = manager->bookDirectoryWithBookID(bookID); !old.isEmpty()) QDir(old).removeRecursively();
  const QString dir = manager->bookDirectoryWithBookID(bookID);
  if (dir.isEmpty() || !writeFile(dir + u'/' + name, bytes)) return nullptr;
  auto book = ZKNBook::insertNewBook(manager->objectContext());
  book->setBookID(bookID);
  book->setFileName(name);
  book->setBookName(QStringLiteral("猫の本"));
  book->setBookFormat(1);
  book->setBodyFormat(QStringLiteral("xmdf"));
  book->setState(qint64(ZKNBookStateLocal));
  return book;
}

// A text book of the library: a QX text book, or with `plainText` a
// Shift_JIS ".txt" file.
inline std::shared_ptr<ZKNBook> makeTextBook(const QString& bookID, const FixedPages& pages, bool plainText = false,
                                             const std::vector<qxwriter::JumpRecord>& linkJumps = {}) {
  if (plainText) return makeTextBookFile(bookID, QStringLiteral("book.txt"), qxwriter::Bytes{0x82, 0xa0, 0x82, 0xa2});
  return makeTextBookFile(bookID, QStringLiteral("book.zknx"), qxTextBook(pages, "テキスト", linkJumps));
}

// A sync manager whose answers wait until the test releases them.
class HeldSyncManager : public ZKNSyncManager {
 public:
  void getBookCondition(const std::shared_ptr<ZKNBook>&, bool, GetConditionCompletion c) override {
    c(QString(), {}, QString(), platform::Error());
  }
  void updateBookCondition(const std::shared_ptr<ZKNBook>& book, bool async, UpdateConditionCompletion c) override {
    asyncFlags.push_back(async);
    updates.push_back({book, std::move(c)});
  }
  // Answers every request so far; a null date is a failure.
  void answerAll(const QString& date) {
    auto pending = std::move(updates);
    updates.clear();
    for (auto& u : pending) u.second(date, QString(), platform::Error());
  }
  std::vector<std::pair<std::shared_ptr<ZKNBook>, UpdateConditionCompletion>> updates;
  std::vector<bool> asyncFlags;
};

// The window's surroundings without a renderer: the book document, the
// screen, alerts, menus and the chapter menu.
struct TextWindowShell {
  ZKDocumentController controller;
  ScopedScreenScale screen{1.0};
  // Alerts shown, and the index of the button the user presses (-1: none).
  std::vector<QString> alerts;
  std::vector<int> alertButtonCounts;
  int press = 0;
  std::vector<std::shared_ptr<platform::Menu>> contextMenus;
  std::shared_ptr<platform::Menu> chapterMenu = std::make_shared<platform::Menu>(QStringLiteral("Chapters"));

  TextWindowShell() {
    platform::DocumentController::setSharedDocumentController(&controller);
    platform::Screen::setFrameOverride(platform::Rect{0, 0, 1200, 900}, platform::Rect{0, 0, 1200, 900});
    ZKLiteralBookWindowControllerInstall();
    ZKBookWindowController::setChapterMenu(chapterMenu);
    platform::Alert::setPresenter([this](platform::Alert& alert, bool show) {
      if (!show) return;
      alerts.push_back(alert.messageText());
      alertButtonCounts.push_back(int(alert.buttons().size()));
      if (press < 0 || size_t(press) >= alert.buttons().size()) return;
      platform::Alert* a = &alert;
      const int which = press;
      QTimer::singleShot(0, [a, which] { a->buttons()[size_t(which)]->performClick(); });
    });
    platform::Menu::setContextMenuPresenter(
        [this](const std::shared_ptr<platform::Menu>& menu, const platform::Event&, platform::View*) {
          contextMenus.push_back(menu);
        });
  }
  ~TextWindowShell() {
    closeAll();
    platform::Menu::setContextMenuPresenter(nullptr);
    platform::Alert::setPresenter(nullptr);
    ZKBookWindowController::setChapterMenu(nullptr);
    ZKTextBookWindowController::maker() = nullptr;
    platform::Screen::resetOverrides();
    ZKNSyncManager::setSharedManager(nullptr);
    platform::DocumentController::setSharedDocumentController(nullptr);
  }

  void closeAll() {
    controller.closeAllBookDocuments();
    platform::RunLoop::mainQueueAsync([] {});
    QCoreApplication::processEvents();
  }

  ZKLiteralBookWindowController* windowOf(const std::shared_ptr<ZKNBook>& book) {
    auto doc = controller.documentForBook(book.get());
    if (!doc || doc->windowControllers().empty()) return nullptr;
    return dynamic_cast<ZKLiteralBookWindowController*>(doc->windowControllers().front().get());
  }

  // Opens the book through the document and waits for its delayed opening.
  ZKLiteralBookWindowController* open(const std::shared_ptr<ZKNBook>& book) {
    controller.openBooks({book});
    ZKLiteralBookWindowController* wc = windowOf(book);
    if (!wc) return nullptr;
    if (!zktest::spinUntil([wc] { return wc->isMenuInitialized(); })) return nullptr;
    return wc;
  }

  void close(const std::shared_ptr<ZKNBook>& book) {
    if (auto doc = controller.documentForBook(book.get())) doc->close();
    QCoreApplication::processEvents();
  }
};

// The surroundings with the scripted renderer.
struct TextWindowEnvironment : TextWindowShell {
  std::shared_ptr<FakeXmdfRenderer> fake = std::make_shared<FakeXmdfRenderer>();
  ScopedFakeRenderer maker{fake};
  // The windows go while the scripted renderer is still installed.
  ~TextWindowEnvironment() { closeAll(); }
};

// A book ID of the test library's form: 20 characters.
inline QString textBookID(const char* tag, int n) {
  return QStringLiteral("TW%1%2").arg(QString::fromLatin1(tag)).arg(n, 20 - 2 - int(strlen(tag)), 10, QLatin1Char('0'));
}

// Window points of a view point: the view fills the content view.
inline platform::Event mouse(ZKLiteralBookWindowController* wc, platform::EventType type, platform::Point viewPoint) {
  const platform::Point p = wc->bookView()->convertPointToView(viewPoint, nullptr);
  return platform::Event::mouseEvent(type, p, 0, 1, wc->window());
}

// Shows a body page of the scripted renderer.
inline void goToBodyPage(ZKLiteralBookWindowController* wc, int page) {
  wc->bookView()->setPosition(ZKNLiteralPagePosition::initWithBodyOffset(FakeXmdfRenderer::offsetOfPage(page)));
  wc->updateControls(false);
}

// Ends the sheet shown on the window as its button would.
inline void endSheet(ZKLiteralBookWindowController* wc, qint64 code) {
  auto* sheet = dynamic_cast<ZKWindow*>(wc->window()->attachedSheet());
  ASSERT_TRUE(sheet);
  sheet->endSheetWithResponse(code);
  QCoreApplication::processEvents();
}

inline void click(ZKLiteralBookWindowController* wc, platform::Point viewPoint) {
  wc->mouseDown(mouse(wc, platform::EventType::LeftMouseDown, viewPoint));
  wc->mouseUpWithEvent(mouse(wc, platform::EventType::LeftMouseUp, viewPoint));
}

}  // namespace texttest
