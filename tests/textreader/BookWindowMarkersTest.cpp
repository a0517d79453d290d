/*
 * Drives a text book window against a fake renderer and checks its page markers, text markers,
 * searches, look-ups and edit hint. MarkerWindow opens a book, keeps it for the test's life and
 * closes it at the end; the fake inside its environment both supplies answers, such as selection
 * text and hits, and holds what the window did to it. ScriptedModals stands in for the modal loop,
 * so dialogs end at once with codes chosen by the test. Where a change must mark the book, the
 * modified flags are cleared first, then the action runs, then one bit is read.
 */
#include <gtest/gtest.h>

#include "BookWindowFixture.h"
#include "foundation/ZKButton.h"
#include "foundation/ZKWindow.h"
#include "imagereader/ZKBookMarkerLayer.h"
#include "imagereader/ZKMarkerWindowController.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Workspace.h"
#include "textreader/ZKConnectMarkerWindowController.h"

using namespace texttest;
using platform::EventType;
using platform::Point;

namespace {

const FixedPages kAllPages{true, 2, true, true};

// Node 3 tests the value 8 and node 4 the value 16. In these tests bit 3 follows page markers and
// bit 4 text markers. The one is widened to qint64 before the shift, so a high node does not
// overflow an int.
bool modified(const std::shared_ptr<ZKNBook>& book, int node) {
  return book->modifiedFlags().toLongLong() & (qint64(1) << node);
}

// The modal windows of the selection answer with scripted codes.
struct ScriptedModals {
  // The installed lambda captures this, so the object must stay where it is until its destructor
  // runs. Inside the lambda this->codes is spelled out, because plain codes would name the
  // constructor's parameter, which has been moved from.
  explicit ScriptedModals(std::vector<int> codes) : codes(std::move(codes)) {
    // The runner is shared by the whole controller class, so the old one is kept and put back by
    // the destructor. Scripts that overlap must therefore end in reverse order.
    saved = ZKLiteralBookWindowController::modalRunner();
    ZKLiteralBookWindowController::modalRunner() = [this](platform::WindowController* c) {
      shown.push_back(c);
      // Other windows, such as the search window, are entered in shown but leave kinds alone.
      if (dynamic_cast<ZKConnectMarkerOneWindowController*>(c))
        kinds.push_back("one");
      else if (dynamic_cast<ZKConnectMarkerTwoWindowController*>(c))
        kinds.push_back("two");
      // Runs before a code is given back, so a test can inspect or use the window while its caller
      // still waits for the answer.
      if (onShow) onShow(c);
      // A script that runs out answers 1: with codes {0} the first window gets 0 and a second
      // would get 1.
      if (next >= this->codes.size()) return 1;
      return this->codes[next++];
    };
  }
  ~ScriptedModals() { ZKLiteralBookWindowController::modalRunner() = saved; }
  std::vector<int> codes;
  size_t next = 0;
  // Not owned. A controller may be gone once its run is over, so count these afterwards rather
  // than follow them.
  std::vector<platform::WindowController*> shown;
  std::vector<std::string> kinds;
  std::function<void(platform::WindowController*)> onShow;
  ZKLiteralBookWindowController::ModalRunner saved;
};

struct MarkerWindow {
  TextWindowEnvironment env;
  std::shared_ptr<ZKNBook> book;
  // Not owned, and null when opening fails, so each test asserts it before use.
  ZKLiteralBookWindowController* wc = nullptr;

  explicit MarkerWindow(const char* tag) {
    // Written before the book is opened, so the window finds markers switched on from the start.
    platform::UserDefaults::standardUserDefaults().setBool(true, QStringLiteral("display marker"));
    book = makeTextBook(textBookID(tag, 1), kAllPages);
    wc = env.open(book);
    if (wc) wc->setPageLayoutSingle();
  }
  ~MarkerWindow() {
    if (book) env.close(book);
  }
  // A drag that selects text and leaves the selection points behind.
  void select() {
    // The fake's answer is set before the drag. The selected text is whatever is scripted here,
    // not what lies between the two points.
    env.fake->selectRects = std::vector<platform::Rect>{{20, 20, 60, 16}};
    env.fake->selectString = QStringLiteral("ねこ");
    const platform::Rect b = wc->bookView()->bounds();
    const Point start{b.midX(), b.midY()}, end{b.midX() + 30, b.midY() - 20};
    wc->mouseDown(mouse(wc, EventType::LeftMouseDown, start));
    wc->mouseDraggedWithEvent(mouse(wc, EventType::LeftMouseDragged, end));
    wc->mouseUpWithEvent(mouse(wc, EventType::LeftMouseUp, end));
    // The recorded menu has closed; the selection is made again as the menu's action finds it.
    wc->bookView()->updateSelectionWithStartPoint({start.x, b.height() - start.y}, wc->mouseUpPoint());
  }
  // Makes a page marker on the page shown through the marker sheet.
  void addPageMarker(const QString& memo) {
    // The page shown must not have a marker yet; on a page that has one, the same call opens the
    // sheet for editing. A failed ASSERT here leaves only this helper, and the calling test goes
    // on.
    wc->toggleMarker();
    ASSERT_TRUE(wc->markerWindowController());
    ASSERT_TRUE(wc->markerWindowController()->isCreate());
    wc->markerWindowController()->textView()->setString(memo);
    // Code 1 accepts the memo. The controller must let go of the sheet afterwards, or the next
    // toggle would find the old one.
    endSheet(wc, 1);
    EXPECT_FALSE(wc->markerWindowController());
  }
};

}  // namespace

// A on page 6 is made before B on page 2, so creation order and page order differ. A list that
// merely appended would put A first and fail.
TEST(TextBookWindowMarkers, PageMarkersStayOneOrderInDocumentStateAndTabs) {
  MarkerWindow w("PMRK");
  ASSERT_TRUE(w.wc);
  ZKDocument* document = w.wc->bookDocument();
  ASSERT_TRUE(document);
  goToBodyPage(w.wc, 6);
  const auto a = w.wc->bookView()->positionForBookmark();
  // Position and step are taken while page 6 is showing, and serve below as the expected values
  // for A's stored index and pageIndex.
  const int32_t stepA = w.wc->bookView()->stepWithPagePosition(a.get());
  w.addPageMarker(QStringLiteral("memo A"));
  goToBodyPage(w.wc, 2);
  w.addPageMarker(QStringLiteral("memo B"));
  ASSERT_EQ(document->numberOfMarkers(), 2u);
  // B is earlier: first everywhere, and its index is its step.
  const auto markerB = document->markerAtIndex(0), markerA = document->markerAtIndex(1);
  EXPECT_EQ(markerA->index(), quint64(stepA));
  EXPECT_EQ(markerA->pageIndex(), a->stringValue());
  ASSERT_EQ(w.book->markers().size(), 2);
  EXPECT_EQ(w.book->markers()[0].toMap().value(QStringLiteral("comment")).toString(),
            QStringLiteral("memo B"));
  EXPECT_EQ(w.wc->bookView()->markerAtIndex(0)->marker(), markerB);
  EXPECT_EQ(w.wc->bookView()->markerAtIndex(1)->marker(), markerA);
  EXPECT_TRUE(modified(w.book, 3));

  // Opening the sheet on A's page edits A.
  goToBodyPage(w.wc, 6);
  w.wc->toggleMarker();
  ASSERT_TRUE(w.wc->markerWindowController());
  EXPECT_EQ(w.wc->markerWindowController()->editingMarker(), markerA);
  w.wc->markerWindowController()->textView()->setString(QStringLiteral("memo A2"));
  endSheet(w.wc, 1);
  // Called directly as the sheet's delegate method, so null stands for the sender.
  w.wc->markerWindowControllerRemoveMarkers(nullptr, {markerB});
  ASSERT_EQ(w.book->markers().size(), 1);
  // What is left must carry both the edited memo and the old position: the edit reached the book's
  // saved list, and removing B did not disturb A.
  const QVariantMap left = w.book->markers()[0].toMap();
  EXPECT_EQ(left.value(QStringLiteral("comment")).toString(), QStringLiteral("memo A2"));
  EXPECT_EQ(left.value(QStringLiteral("pageindex")).toString(), a->stringValue());
  EXPECT_EQ(w.wc->bookView()->numberOfMarkers(), 1u);
  EXPECT_EQ(w.wc->bookView()->markerAtIndex(0)->marker(), markerA);
  EXPECT_EQ(w.wc->markerWindowControllerDisplayPageOfMarker(nullptr, *markerA),
            w.wc->bookView()->displayPageWithPosition(a.get()));

  // A marker the document does not know changes in memory only.
  auto stray = ZKBookMarker::markerWithIndex(3, 0);
  // Earlier steps have already set bit 3, so without this the check below would say nothing about
  // the stray marker.
  w.book->clearModifedFlags();
  w.wc->markerWindowControllerSetMarkerComment(nullptr, stray, QStringLiteral("x"));
  EXPECT_EQ(stray->comment(), QStringLiteral("x"));
  EXPECT_FALSE(modified(w.book, 3));

  // Three at once, from the last.
  goToBodyPage(w.wc, 3);
  // With A on page 6, pages 3 and 8 make three markers.
  w.addPageMarker(QStringLiteral("c"));
  goToBodyPage(w.wc, 8);
  w.addPageMarker(QStringLiteral("d"));
  w.book->clearModifedFlags();
  w.wc->markerWindowControllerRemoveMarkers(nullptr, document->markers().value());
  EXPECT_EQ(document->numberOfMarkers(), 0u);
  EXPECT_TRUE(w.book->markers().isEmpty());
  EXPECT_EQ(w.wc->bookView()->numberOfMarkers(), 0u);
  EXPECT_TRUE(modified(w.book, 3));
}

// The renderer's flags decide whether a dialog is needed, and its codes decide the type. In dialog
// one 0 connects, 1 does not and 2 is closing; in dialog two 0 is after, 1 before, 2 both and 3
// closing. Flags 24 with codes 0 and 1 thus pass both dialogs and end in type 2.
TEST(TextBookWindowMarkers, EachConnectionTypeEndsInItsMarkerAndSelection) {
  struct Case {
    quint16 flags;  // the renderer's answer: type 0 (1), 1 (8), 2 (16), 3 (24), 4 (6)
    // Used up in the order the dialogs appear.
    std::vector<int> codes;
    std::vector<std::string> dialogs;
    // The types handed to the renderer; empty means that no marker was asked for and the book
    // stays unmodified.
    std::vector<quint16> kinds;
    // Also an input: true makes the renderer refuse the marker.
    bool selectionKept;
  };
  // 24 is 8 plus 16, and only its rows reach the second dialog. Closing the first dialog gives up
  // the marker for 8 and 24, but for 6 it still makes one, of type 4.
  const Case cases[] = {
      {1, {}, {}, {0}, false},
      {8, {0}, {"one"}, {1}, false},
      {16, {0}, {"one"}, {2}, false},
      {16, {1}, {"one"}, {0}, false},
      {8, {2}, {"one"}, {}, false},
      {24, {1}, {"one"}, {0}, false},
      {24, {2}, {"one"}, {}, false},
      {24, {0, 0}, {"one", "two"}, {1}, false},
      {24, {0, 1}, {"one", "two"}, {2}, false},
      {24, {0, 2}, {"one", "two"}, {3}, false},
      {24, {0, 3}, {"one", "two"}, {}, false},
      {6, {0}, {"one"}, {8}, true},
      {6, {2}, {"one"}, {4}, true},
  };
  MarkerWindow w("CONN");
  ASSERT_TRUE(w.wc);
  goToBodyPage(w.wc, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.flags << " " << c.codes.size());
    // Selected afresh for each row, since a marker that is accepted drops the selection.
    w.select();
    ASSERT_TRUE(w.wc->bookView()->hasSelection());
    w.env.fake->makeFlags = c.flags;
    w.env.fake->powerOnTypes.clear();
    // A refused marker (which redraws no page, so the selection shows
    // what the window did) still counts as set.
    w.env.fake->powerOnStatus = c.selectionKept ? 1 : 0;
    w.book->clearModifedFlags();
    ScriptedModals modals(c.codes);
    w.wc->setLiteralMarker();
    EXPECT_EQ(modals.kinds, c.dialogs);
    EXPECT_EQ(w.env.fake->powerOnTypes, c.kinds);
    EXPECT_EQ(modified(w.book, 4), !c.kinds.empty());
    EXPECT_EQ(w.wc->bookView()->hasSelection(), c.selectionKept);
    // Rows that keep the selection would otherwise hand it on to the next row.
    w.wc->bookView()->removeSelection();
  }
}

TEST(TextBookWindowMarkers, TheMarkerListJumpsAndDeletes) {
  MarkerWindow w("LIST");
  ASSERT_TRUE(w.wc);
  // These go straight into the fake, as if the book already had them. The key equals the page
  // number, so the survivor of the deletion can be told apart.
  for (int p : {2, 7}) {
    XDMarkerInfo m;
    m.UniqueKey = quint64(p);
    m.offsetVal = FakeXmdfRenderer::offsetOfPage(p);
    m.StartPos = m.offsetVal;
    m.EndPos = m.offsetVal + 4;
    w.env.fake->markers.push_back(m);
  }
  ASSERT_EQ(w.wc->textMarkerListForMarkerListWindowController(nullptr).value_or(QVariantList()).size(), 2);
  w.wc->markerListWindowControllerJumpToIndex(nullptr, 1);
  EXPECT_EQ(w.env.fake->page(), 7);
  // There are two entries, so 9 is out of range and the page must not move.
  w.wc->markerListWindowControllerJumpToIndex(nullptr, 9);
  EXPECT_EQ(w.env.fake->page(), 7);
  w.book->clearModifedFlags();
  // Entry 0 is the marker on page 2, so the one with key 7 remains.
  w.wc->markerListWindowControllerDeleteMarkerAtIndex(nullptr, 0);
  ASSERT_EQ(w.env.fake->markers.size(), 1u);
  EXPECT_EQ(w.env.fake->markers[0].UniqueKey, 7u);
  EXPECT_TRUE(modified(w.book, 4));
  // The list sheet is shown and holds itself until it ends.
  w.wc->showMarkerList();
  ASSERT_TRUE(w.wc->window()->attachedSheet());
  endSheet(w.wc, 1);
  EXPECT_FALSE(w.wc->window()->attachedSheet());
}

TEST(TextBookWindowMarkers, SearchListsHitsJumpsAndHighlights) {
  MarkerWindow w("SRCH");
  ASSERT_TRUE(w.wc);
  XDSearchResult hit;
  hit.hitCharIndex = FakeXmdfRenderer::offsetOfPage(5);
  hit.hitEndCharIndex = hit.hitCharIndex + 2;
  hit.hitString = QStringLiteral("ねこ");
  w.env.fake->searchHits = {hit};
  // The rectangles are keyed by the hit's first character, the same offset the jump is given.
  w.env.fake->hitRects[hit.hitCharIndex] = {{40, 60, 20, 40}};

  // The toolbar's search: an empty field and no results.
  {
    ScriptedModals modals({1});
    modals.onShow = [](platform::WindowController* c) {
      auto* search = dynamic_cast<ZKBookSearchWindowController*>(c);
      // A failed ASSERT returns from this callback only, not from the test.
      ASSERT_TRUE(search);
      EXPECT_TRUE(search->field()->stringValue().isEmpty());
      EXPECT_FALSE(search->results());
    };
    w.wc->bookSearch();
    EXPECT_EQ(modals.shown.size(), 1u);
  }
  // From the selection menu: searched at once; a chosen hit is shown and highlighted.
  goToBodyPage(w.wc, 1);
  w.select();
  platform::MenuItem item(QStringLiteral("Book Search"), platform::Selector("bookSearch:"));
  ScriptedModals modals({1});
  modals.onShow = [&](platform::WindowController* c) {
    auto* search = dynamic_cast<ZKBookSearchWindowController*>(c);
    ASSERT_TRUE(search);
    EXPECT_EQ(search->field()->stringValue(), QStringLiteral("ねこ"));
    ASSERT_TRUE(search->results());
    ASSERT_EQ(search->results()->size(), 1);
    const QVariantMap row = search->results()->at(0).toMap();
    // The jump is made from the row's own values while the window is still up, as a click in the
    // list would do; the script's code 1 ends the run after it.
    w.wc->bookSearchWindowControllerJumpToOffset(search, row.value(QStringLiteral("hitChar")).toULongLong(),
                                                 row.value(QStringLiteral("result")));
  };
  w.wc->bookSearch(&item);
  EXPECT_EQ(w.env.fake->page(), 5);
  EXPECT_TRUE(w.wc->bookView()->hasSelection());
}

TEST(TextBookWindowMarkers, LookUpsOpenTheirAddressAndDropTheSelection) {
  MarkerWindow w("LOOK");
  ASSERT_TRUE(w.wc);
  std::vector<QUrl> opened;
  // The opener notes the address and, through the comma, reports success, so no browser is
  // started.
  platform::Workspace::setURLOpener([&](const QUrl& u) { return opened.push_back(u), true; });
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  defaults.setString(QStringLiteral("dict.example"), ZKLiteralLookUpHostKey(ZKLiteralLookUp::Dictionary));
  goToBodyPage(w.wc, 2);
  platform::MenuItem item(QStringLiteral("look"), platform::Selector("gooSearch:"));
  EXPECT_TRUE(w.wc->validateMenuItem(&item).value_or(false));
  w.select();
  // Replaced after the drag, so the address proves that the text is read when the look-up runs.
  // The ampersand must come out as %26 and each blank as %20.
  w.env.fake->selectString = QStringLiteral("猫 & 犬");
  w.wc->gooSearch(&item);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].toString(QUrl::FullyEncoded),
            QStringLiteral("https://dict.example/srch/all/%E7%8C%AB%20%26%20%E7%8A%AC/m0u/"));
  EXPECT_FALSE(w.wc->bookView()->hasSelection());
  // An emptied host: disabled, and nothing opens.
  defaults.setString(QString(), ZKLiteralLookUpHostKey(ZKLiteralLookUp::Dictionary));
  defaults.setString(QStringLiteral(""), ZKLiteralLookUpHostKey(ZKLiteralLookUp::Dictionary));
  EXPECT_FALSE(w.wc->validateMenuItem(&item).value_or(true));
  w.select();
  w.wc->gooSearch(&item);
  EXPECT_EQ(opened.size(), 1u);
  platform::MenuItem dict(QStringLiteral("dict"), platform::Selector("dictionarySearch:"));
  EXPECT_FALSE(w.wc->validateMenuItem(&dict).value_or(true));
  // Defaults and opener outlive the test. The opener refers to the local vector, so it must be
  // taken out before that is gone.
  defaults.removeObjectForKey(ZKLiteralLookUpHostKey(ZKLiteralLookUp::Dictionary));
  platform::Workspace::setURLOpener(nullptr);
}

TEST(TextBookWindowMarkers, TheEditHintCanBeTurnedOffForGood) {
  MarkerWindow w("EDIT");
  ASSERT_TRUE(w.wc);
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  // A value left by an earlier run would suppress the hint and leave no alert to count.
  defaults.removeObjectForKey(ZKLiteralNeverDisplayEditMarkerAlertKey);
  w.env.press = 1;  // "Never display later"
  w.wc->editLiteralMarkerEnd();
  EXPECT_TRUE(w.wc->bookView()->editingMarkerMode());
  ASSERT_EQ(w.env.alerts.size(), 1u);
  // The answer to the alert is handled later by the event loop, so the default is not yet written
  // when the call returns.
  zktest::spinUntil([&] { return defaults.boolForKey(ZKLiteralNeverDisplayEditMarkerAlertKey); });
  EXPECT_TRUE(defaults.boolForKey(ZKLiteralNeverDisplayEditMarkerAlertKey));
  // The count stays at 1: the stored choice silences the hint for the beginning as well as for the
  // end.
  w.wc->editLiteralMarkerBeginning();
  EXPECT_EQ(w.env.alerts.size(), 1u);
  defaults.removeObjectForKey(ZKLiteralNeverDisplayEditMarkerAlertKey);
}
