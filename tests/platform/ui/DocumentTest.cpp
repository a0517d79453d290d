#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QMimeData>

#include "platform/ui/Document.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"
#include "support/TestEnvironment.h"
#include "tests/support/EventLoopWaits.h"

using namespace platform;

namespace {

using zktest::spinUntil;

struct Log {
  QStringList lines;
};

struct BookWindowController : WindowController {
  Log* log;
  explicit BookWindowController(Log* l) : log(l) {}
  ~BookWindowController() override { log->lines << "controller gone"; }
  void windowDidLoad() override { log->lines << "windowDidLoad"; }
  QString windowTitleForDocumentDisplayName(const QString& name) const override { return name + " - reader"; }
};

struct BookDocument : Document {
  Log* log;
  bool allowClose = true;
  explicit BookDocument(Log* l) : log(l) {}
  void makeWindowControllers() override {
    log->lines << "makeWindowControllers";
    addWindowController(std::make_unique<BookWindowController>(log));
  }
  void shouldClose(std::function<void(bool)> completion) override {
    completion(allowClose);
    completion(allowClose);  // a second answer must be dropped
  }
};

QString touch(const QString& name) {
  const QString path = QString::fromStdString((zktest::makeTempDir("doc") / name.toStdString()).string());
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  return path;
}

}  // namespace

TEST(DocumentController, OpensAFileOnceAndShowsItsWindows) {
  Log log;
  DocumentController controller;
  controller.registerDocumentType("image book", {"zknx", "zknpre"}, [&] { return std::make_shared<BookDocument>(&log); });
  const QString path = touch("Book.ZKNX");
  EXPECT_EQ(controller.typeForContentsOfURL(path), QStringLiteral("image book"));
  EXPECT_TRUE(controller.typeForContentsOfURL("/x/readme.txt").isEmpty());

  std::shared_ptr<Document> opened;
  int calls = 0;
  controller.openDocumentWithContentsOfURL(path, true, [&](std::shared_ptr<Document> d, bool again, const Error& e) {
    ++calls;
    EXPECT_FALSE(again);
    EXPECT_TRUE(e.isNull());
    opened = d;
  });
  EXPECT_EQ(calls, 0);  // never inside the call
  ASSERT_TRUE(spinUntil([&] { return calls >= 1; }));
  ASSERT_EQ(calls, 1);
  ASSERT_TRUE(opened);
  EXPECT_EQ(controller.documents().size(), 1u);
  EXPECT_EQ(log.lines, (QStringList{"makeWindowControllers", "windowDidLoad"}));
  ASSERT_EQ(opened->windowControllers().size(), 1u);
  WindowController* wc = opened->windowControllers()[0].get();
  EXPECT_TRUE(wc->isWindowShown());
  EXPECT_EQ(wc->windowTitle(), QStringLiteral("Book.ZKNX - reader"));
  EXPECT_TRUE(wc->window()->isKeyWindow());

  // A second open finds the same document.
  controller.openDocumentWithContentsOfURL(path, true, [&](std::shared_ptr<Document> d, bool again, const Error&) {
    EXPECT_TRUE(again);
    EXPECT_EQ(d, opened);
    ++calls;
  });
  ASSERT_TRUE(spinUntil([&] { return calls >= 2; }));
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(controller.documents().size(), 1u);

  // Unknown kinds and missing files fail with an error.
  Error error;
  controller.openDocumentWithContentsOfURL("/x/readme.txt", true, [&](std::shared_ptr<Document> d, bool, const Error& e) {
    EXPECT_FALSE(d);
    error = e;
  });
  ASSERT_TRUE(spinUntil([&] { return !error.isNull(); }));
  EXPECT_EQ(error.code(), DocumentErrorNoType);
  EXPECT_FALSE(controller.makeDocumentWithContentsOfURL("/no/such.zknx", "image book", &error));
  EXPECT_EQ(error.code(), DocumentErrorCannotRead);
}

TEST(DocumentController, ClosingTheLastWindowClosesTheDocument) {
  Log log;
  auto& shared = DocumentController::sharedDocumentController();
  auto doc = std::make_shared<BookDocument>(&log);
  doc->setFileURL(touch("a.zknx"));
  shared.addDocument(doc);
  doc->makeWindowControllers();
  doc->showWindows();
  std::weak_ptr<Document> weak = doc;
  WindowController* wc = doc->windowControllers()[0].get();
  doc.reset();
  wc->close();
  spinUntil([&] { return shared.documents().empty() && weak.expired(); });
  EXPECT_TRUE(shared.documents().empty());
  EXPECT_TRUE(weak.expired());
  EXPECT_TRUE(log.lines.contains("controller gone"));
}

TEST(DocumentController, CloseAllStopsAtADocumentThatRefuses) {
  Log log;
  auto& shared = DocumentController::sharedDocumentController();
  auto first = std::make_shared<BookDocument>(&log);
  auto second = std::make_shared<BookDocument>(&log);
  second->allowClose = false;
  shared.addDocument(first);
  shared.addDocument(second);
  shared.addDocument(first);  // once only
  ASSERT_EQ(shared.documents().size(), 2u);
  std::vector<bool> answers;
  shared.closeAllDocuments([&](bool all) { answers.push_back(all); });
  EXPECT_EQ(answers, std::vector<bool>{false});
  spinUntil([&] { return shared.documents().size() == 1; });
  ASSERT_EQ(shared.documents().size(), 1u);
  EXPECT_EQ(shared.documents()[0], second);
  second->allowClose = true;
  answers.clear();
  shared.closeAllDocuments([&](bool all) { answers.push_back(all); });
  EXPECT_EQ(answers, std::vector<bool>{true});
  spinUntil([&] { return shared.documents().empty(); });
  EXPECT_TRUE(shared.documents().empty());
}

TEST(ViewController, LoadsItsViewOnceAndHandsItOver) {
  struct Controller : ViewController {
    int loads = 0, didLoad = 0;
    void loadView() override {
      ++loads;
      setView(std::make_unique<View>(Rect{0, 0, 120, 40}));
    }
    void viewDidLoad() override { ++didLoad; }
  } controller;
  EXPECT_FALSE(controller.isViewLoaded());
  View* v = controller.view();
  ASSERT_TRUE(v);
  EXPECT_EQ(controller.view(), v);
  EXPECT_EQ(controller.loads, 1);
  EXPECT_EQ(controller.didLoad, 1);
  View parent(Rect{0, 0, 200, 200});
  parent.addSubview(controller.takeView().release());
  EXPECT_EQ(v->superview(), &parent);
  EXPECT_EQ(controller.view(), v);  // still its view, now owned by the parent
}

TEST(Pasteboard, PropertyListsTravelUnderTheirOwnType) {
  const QVariantMap item{{"bookID", "BT000012345600100001"}, {"index", 3}};
  std::unique_ptr<QMimeData> data(Pasteboard::mimeDataWithPropertyList("book drag type", item));
  EXPECT_EQ(Pasteboard::mimeTypeForType("book drag type"), QStringLiteral("application/x-zkreader-book-drag-type"));
  EXPECT_TRUE(Pasteboard::hasType(data.get(), "book drag type"));
  EXPECT_FALSE(Pasteboard::hasType(data.get(), "trunk book drag type"));
  EXPECT_EQ(Pasteboard::propertyListForType(data.get(), "book drag type").toMap(), item);
  EXPECT_FALSE(Pasteboard::propertyListForType(data.get(), "trunk book drag type").isValid());

  QMimeData broken;
  broken.setData(Pasteboard::mimeTypeForType("book drag type"), "not a plist");
  EXPECT_FALSE(Pasteboard::propertyListForType(&broken, "book drag type").isValid());
  EXPECT_FALSE(Pasteboard::hasType(nullptr, "book drag type"));
}
