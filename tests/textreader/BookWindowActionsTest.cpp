/*
 * Drives open text-book windows through their menu actions, called by selector name, and checks
 * what follows in the view, the stored settings, the posted notifications and the page held by the
 * fake renderer. Settings live in the process-wide user defaults and reach other windows by
 * notification, so several tests open two books and act on one of them. Each test makes
 * FreshSettings before the environment. The defaults are therefore in place when a window opens,
 * and they are cleared after the environment has gone, since locals are destroyed in reverse
 * order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "BookWindowFixture.h"
#include "foundation/ZKNUtilityAdditions.h"
#include "foundation/ZKWindow.h"
#include "imagereader/ZKBookSegmentedControl.h"
#include "imagereader/ZKPageWindowController.h"
#include "imagereader/ZKScaleWindowController.h"
#include "imagereader/ZKSelectJumpWindowController.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Button.h"
#include "support/EventLoopWaits.h"

using namespace texttest;
using platform::Point;

namespace {

const FixedPages kAllPages{true, 2, true, true};

platform::UserDefaults& defaults() {
  return platform::UserDefaults::standardUserDefaults();
}

// The shared reader settings as registered, before and after a test.
struct FreshSettings {
  // Clearing comes first because only three keys get a value here; the others, such as the colour
  // index, must start absent and not with what an earlier test stored.
  FreshSettings() {
    clear();
    defaults().setInteger(3, QStringLiteral("literal font size index"));
    defaults().setInteger(1, QStringLiteral("literal margin index"));
    defaults().setBool(true, QStringLiteral("literal reading hashira"));
  }
  // The actions under test write to the shared defaults, so the keys are removed again for
  // whatever test runs next in this process.
  ~FreshSettings() { clear(); }
  static void clear() {
    for (const char* key : {"literal font size index", "literal margin index", "literal color index",
                            "literal line space index", "literal character space index",
                            "literal reading hashira", "literal reading number"})
      defaults().removeObjectForKey(QString::fromLatin1(key));
  }
};

// Counts one notification's postings by object.
struct Posts {
  // The null object means postings from every sender are collected. The callback holds this
  // object's address, so a Posts has to stay where it was made.
  explicit Posts(const QString& name)
      : observer(platform::NotificationCenter::defaultCenter().addObserverForName(
            name, nullptr, [this](const platform::Notification& n) { notes.push_back(n); })) {}
  // Declared before the observer on purpose: members are built in this order and destroyed in
  // reverse, so the list exists for as long as the observer can deliver into it.
  std::vector<platform::Notification> notes;
  platform::NotificationObserver observer;
};

// Runs an action by its selector name and hands back performAction's answer, so a test can assert
// that the action was accepted. The sender matters to actions that read a tag from it, such as
// selectMarginIndex:.
bool act(ZKLiteralBookWindowController* wc, const char* action, QObject* sender = nullptr) {
  return wc->performAction(platform::Selector(action), sender);
}

}  // namespace

// Runs the same key presses on a book of each binding and expects opposite directions.
TEST(TextBookWindowActions, ArrowKeysTurnByTheStitchSide) {
  FreshSettings fresh;
  TextWindowEnvironment env;
  for (qint32 binding : {0, 1}) {
    SCOPED_TRACE(binding);
    // Set before the book is opened, so the window is built with this binding.
    env.fake->initialBinding = binding;
    auto book = makeTextBook(textBookID("KEYS", binding), kAllPages);
    ZKLiteralBookWindowController* wc = env.open(book);
    ASSERT_TRUE(wc);
    // Page 5 leaves pages on both sides, so a turn either way can show up as a changed page
    // number.
    goToBodyPage(wc, 5);
    const int start = env.fake->page();
    // Left-bound books go back with the left arrow.
    ASSERT_TRUE(act(wc, "moveLeft:"));
    // One comparison serves both bindings: with 1 the page must have dropped below the start, with
    // 0 it must not have.
    EXPECT_EQ(env.fake->page() < start, binding == 1);
    EXPECT_FALSE(wc->pageSlider()->userInteractionEnabled());
    // Back to the same start, so that the right arrow is measured from there and not from the page
    // the left arrow reached.
    goToBodyPage(wc, 5);
    ASSERT_TRUE(act(wc, "moveRight:"));
    EXPECT_EQ(env.fake->page() > start, binding == 1);
    // Up and down are compared with the page after the last turn; neither may move the book.
    const int now = env.fake->page();
    act(wc, "moveUp:");
    act(wc, "moveDown:");
    EXPECT_EQ(env.fake->page(), now);
    env.close(book);
  }
}

// Three quick slider moves must lead to one delayed page change, not three.
TEST(TextBookWindowActions, TheSliderMovesTheBookHalfASecondAfterItsLastChange) {
  FreshSettings fresh;
  TextWindowEnvironment env;
  auto book = makeTextBook(textBookID("SLIDE", 1), kAllPages);
  ZKLiteralBookWindowController* wc = env.open(book);
  ASSERT_TRUE(wc);
  act(wc, "setPageLayoutSingle:");
  EXPECT_EQ(wc->bookView()->layout(), 0u);
  const auto before = wc->bookView()->position()->stringValue();
  auto* slider = wc->pageSlider();
  const uint64_t target = 6;
  // The timers are kept alive here so that the replaced ones can still be asked whether they are
  // valid.
  std::vector<std::shared_ptr<platform::Timer>> timers;
  // Taken before the first move, which makes moved + 0.5 a lower bound for the last timer's fire
  // date however long the loop takes. The 1e-6 below absorbs floating-point rounding.
  const platform::TimeInterval moved = platform::dateNow();
  for (uint64_t i : {uint64_t(4), uint64_t(5), target}) {
    // Setting the index is followed by a notification the test posts itself, with the slider as
    // its object, to tell the window of the change.
    slider->setIndex(i);
    platform::NotificationCenter::defaultCenter().postNotificationName(
        ZKLiteralBookPageSliderDidChangeIndexNotification, slider);
    timers.push_back(wc->sliderTimer());
  }
  // Each move restarts the one timer: the book moves half a second after the last.
  EXPECT_EQ(wc->bookView()->position()->stringValue(), before);
  ASSERT_TRUE(timers.back());
  EXPECT_FALSE(timers[0]->isValid());
  EXPECT_FALSE(timers[1]->isValid());
  EXPECT_TRUE(timers.back()->isValid());
  EXPECT_GE(timers.back()->fireDate(), moved + 0.5 - 1e-6);
  // The timer can fire only while the event loop runs, so the position is awaited here; the check
  // above, made before any spinning, still sees the old one.
  ASSERT_TRUE(zktest::spinUntil([&] { return wc->bookView()->position()->stringValue() != before; }));
  env.close(book);
}

// Walks the scale through its fixed steps, the choice sheet and the typed value. The parts run on
// one window and depend on the scale the previous part left.
TEST(TextBookWindowActions, ScaleStepsOffsetsAndFit) {
  FreshSettings fresh;
  TextWindowEnvironment env;
  auto book = makeTextBook(textBookID("SCALE", 1), kAllPages);
  ZKLiteralBookWindowController* wc = env.open(book);
  ASSERT_TRUE(wc);
  ZKLiteralBookView* v = wc->bookView();
  const double W = v->bounds().size.width, H = v->bounds().size.height;
  struct Step {
    const char* action;
    float scale;
    Point offset;
    bool fit;
  };
  // The offsets keep the middle of the page in place: at scale s the view is (s - 1) times wider
  // than its bounds, and half of that goes to the left. At 1.5 this gives W * 0.5 / 2 = W / 4, at
  // 2.0 it gives W / 2. The repeated rows at 2.0 and 1.0 show that a step past either end changes
  // nothing.
  const Step steps[] = {
      {"setLargerScale:", 1.5f, {-W / 4, -H / 4}, false}, {"setLargerScale:", 2.0f, {-W / 2, -H / 2}, false},
      {"setLargerScale:", 2.0f, {-W / 2, -H / 2}, false}, {"setSmallerScale:", 1.5f, {-W / 4, -H / 4}, false},
      {"setSmallerScale:", 1.0f, {0, 0}, true},           {"setSmallerScale:", 1.0f, {0, 0}, true},
  };
  for (const Step& s : steps) {
    act(wc, s.action);
    EXPECT_EQ(v->scale(), s.scale) << s.action;
    EXPECT_EQ(v->offset(), s.offset) << s.action;
    EXPECT_EQ(v->isFit(), s.fit) << s.action;
  }
  EXPECT_TRUE(wc->window()->title().contains(QStringLiteral("100%")));
  // A typed 1.2 goes to the neighbouring steps.
  v->setScale(1.2f);
  act(wc, "setLargerScale:");
  EXPECT_EQ(v->scale(), 1.5f);
  // The scale is put back to 1.2 because the step up has just moved it to 1.5, from where a step
  // down would also land on 1.0 and prove nothing about 1.2.
  v->setScale(1.2f);
  act(wc, "setSmallerScale:");
  EXPECT_EQ(v->scale(), 1.0f);
  // The choice sheet: 150 % and fit; the 75 % row changes nothing.
  for (const auto& [code, scale] :
       std::vector<std::pair<qint64, float>>{{301, 1.5f}, {304, 1.5f}, {100, 1.0f}}) {
    // The order of the codes matters: 301 sets 1.5, so 304 can show that it changes nothing by
    // leaving 1.5 in place, and 100 then brings the scale back to 1.0.
    act(wc, "showScale:");
    ASSERT_TRUE(wc->selectScaleWindowController());
    endSheet(wc, code);
    EXPECT_FALSE(wc->selectScaleWindowController());
    EXPECT_EQ(v->scale(), scale) << code;
  }
  // "Type a scale" opens the entry sheet once the choice sheet has gone.
  act(wc, "showScale:");
  endSheet(wc, 200);
  // The second sheet is not there yet when the first one ends, so the event loop has to run before
  // it can be looked for.
  EXPECT_TRUE(zktest::spinUntil([wc] { return wc->scaleWindowController() != nullptr; }));
  // Code 0 dismisses the entry sheet without taking a value; the typed cases below end it with 1.
  endSheet(wc, 0);
  EXPECT_FALSE(wc->scaleWindowController());
  // Typed: 150 at 100, then 100 at 150.
  v->setScale(1.0f);
  act(wc, "typeScale:");
  ASSERT_TRUE(wc->scaleWindowController());
  // The sheet counts in percent while the view counts in factors: 150 here becomes 1.5f there.
  wc->scaleWindowController()->setScale(150);
  endSheet(wc, 1);
  EXPECT_EQ(v->scale(), 1.5f);
  EXPECT_FALSE(v->isFit());
  act(wc, "typeScale:");
  wc->scaleWindowController()->setScale(100);
  endSheet(wc, 1);
  EXPECT_EQ(v->scale(), 1.0f);
  // Reaching exactly 1.0 by typing must also restore the fitted state, just as stepping down to it
  // does.
  EXPECT_TRUE(v->isFit());
  // 1.15 is held as 1.1499...; typing 115 is no change.
  v->setScale(1.15f);
  act(wc, "typeScale:");
  wc->scaleWindowController()->setScale(115);
  endSheet(wc, 1);
  // The comparison is exact. Cutting 114.99... down to 114 would make the typed 115 look like a
  // change, and the stored float must come through untouched.
  EXPECT_EQ(v->scale(), 1.15f);
  env.close(book);
}

// Changes settings in one window and follows them to a second open window, to the defaults and to
// a book opened later.
TEST(TextBookWindowActions, SettingsReachEveryOtherWindowOnceAndTheNextBook) {
  FreshSettings fresh;
  TextWindowEnvironment env;
  auto bookA = makeTextBook(textBookID("SETA", 1), kAllPages);
  auto bookB = makeTextBook(textBookID("SETB", 1), kAllPages);
  ZKLiteralBookWindowController* a = env.open(bookA);
  ZKLiteralBookWindowController* b = env.open(bookB);
  ASSERT_TRUE(a && b);
  // Made after both windows are open, so the counts below hold postings caused by the actions
  // alone.
  Posts fonts(QStringLiteral("literal window font size changed notification"));
  act(a, "upFontSize:");
  EXPECT_EQ(a->bookView()->fontSizeIndex(), 4u);
  EXPECT_EQ(b->bookView()->fontSizeIndex(), 4u);
  EXPECT_EQ(defaults().integerForKey(QStringLiteral("literal font size index")), 4);
  ASSERT_EQ(fonts.notes.size(), 1u);
  // The notification's object is the window that made the change, which lets a receiver tell its
  // own posting from another's.
  EXPECT_EQ(fonts.notes[0].object, a);
  // At the limits nothing is stored or posted.
  for (int i = 0; i < 4; ++i) act(a, "upFontSize:");
  EXPECT_EQ(a->bookView()->fontSizeIndex(), 6u);
  // From 4, four presses give 5, 6 and then two without effect: one posting from before plus two
  // makes 3.
  EXPECT_EQ(fonts.notes.size(), 3u);
  act(a, "defaultFontSize:");
  act(a, "defaultFontSize:");
  // The first call goes from 6 to 3 and posts; the second finds the default size already set and
  // adds nothing.
  EXPECT_EQ(fonts.notes.size(), 4u);
  EXPECT_EQ(b->bookView()->fontSizeIndex(), 3u);

  // Tags of the menu items; the view's clamped value is what is stored.
  platform::MenuItem wide(QStringLiteral("Wide"), platform::Selector("selectMarginIndex:"));
  wide.setTag(2);
  act(b, "selectMarginIndex:", &wide);
  EXPECT_EQ(a->bookView()->marginIndex(), 2);
  // A tag beyond the range: no fixed result is expected, only that the defaults and both windows
  // agree on the value the view settled for.
  wide.setTag(9);
  act(b, "selectMarginIndex:", &wide);
  EXPECT_EQ(defaults().integerForKey(QStringLiteral("literal margin index")), b->bookView()->marginIndex());
  EXPECT_EQ(a->bookView()->marginIndex(), b->bookView()->marginIndex());

  // The direction is this window's alone.
  const bool bHorizontal = b->bookView()->isDirectionHorizontal();
  act(a, "selectDirectionHorizontal:");
  EXPECT_EQ(b->bookView()->isDirectionHorizontal(), bHorizontal);

  // Running heads: twice is back where it started, posted twice.
  Posts heads(QStringLiteral("literal window reading hashira changed notification"));
  const bool shown = defaults().boolForKey(QStringLiteral("literal reading hashira"));
  act(a, "toggleDisplayHashira:");
  EXPECT_EQ(defaults().boolForKey(QStringLiteral("literal reading hashira")), !shown);
  act(a, "toggleDisplayHashira:");
  EXPECT_EQ(defaults().boolForKey(QStringLiteral("literal reading hashira")), shown);
  EXPECT_EQ(heads.notes.size(), 2u);
  // The other window lays its pages out anew at once, for page numbers too.
  // Held, not just their addresses: a new layer could take a freed one's place.
  const auto pagesOf = [](ZKLiteralBookWindowController* wc) {
    return wc->bookView()->visiblePageLayers().value_or(std::vector<std::shared_ptr<ZKLiteralBookPageLayer>>{});
  };
  const auto before = pagesOf(b);
  // An empty list would make the front() calls below undefined, so the test stops here if nothing
  // is laid out.
  ASSERT_FALSE(before.empty());
  act(a, "toggleDisplayNumber:");
  const auto after = pagesOf(b);
  ASSERT_EQ(after.size(), before.size());
  // Different pointers mean new layers. The event loop has not been run since the toggle, so the
  // layout was redone within the action itself.
  EXPECT_NE(after.front(), before.front());
  act(a, "toggleDisplayNumber:");

  // The next book opens with the stored size.
  act(a, "downFontSize:");
  auto bookC = makeTextBook(textBookID("SETC", 1), kAllPages);
  ZKLiteralBookWindowController* c = env.open(bookC);
  ASSERT_TRUE(c);
  // The size was 3 after the default action and 2 after one step down; book C never received a
  // notification, so it can have this value from the defaults alone.
  EXPECT_EQ(c->bookView()->fontSizeIndex(), 2u);
  for (auto& bk : {bookA, bookB, bookC}) env.close(bk);
}

// Works the settings sheet of window a and watches window b, which has no sheet of its own.
TEST(TextBookWindowActions, ThePageSettingsSheetChangesEveryWindow) {
  FreshSettings fresh;
  TextWindowEnvironment env;
  auto bookA = makeTextBook(textBookID("SHEETA", 1), kAllPages);
  auto bookB = makeTextBook(textBookID("SHEETB", 1), kAllPages);
  ZKLiteralBookWindowController* a = env.open(bookA);
  ZKLiteralBookWindowController* b = env.open(bookB);
  ASSERT_TRUE(a && b);
  act(a, "showFontSize:");
  ZKPageSettingsWindowController* sheet = a->pageSettingsWindowController();
  ASSERT_TRUE(sheet);
  // The segment number is the font size index itself; 3 is what FreshSettings stored.
  EXPECT_EQ(sheet->fontSizeSegmentedControl()->selectedSegment(), 3);
  // The colour in force is the selected radio button at open.
  ASSERT_TRUE(a->bookView()->isTextColorChangable());
  EXPECT_EQ(sheet->selectedTextColorColumn(), a->bookView()->colorIndex());
  EXPECT_GE(sheet->selectedTextColorColumn(), 0);
  act(a, "showFontSize:");
  // Asking again while the sheet is up must keep the same controller and not stack a second one.
  EXPECT_EQ(a->pageSettingsWindowController(), sheet);
  Posts fonts(QStringLiteral("literal window font size changed notification"));
  sheet->fontSizeSegmentedControl()->setSelectedSegment(5);
  // The test calls the change handler itself after selecting the segment. The count of one below
  // also shows that selecting alone posts nothing.
  sheet->fontSizeChanged();
  EXPECT_EQ(b->bookView()->fontSizeIndex(), 5u);
  EXPECT_EQ(fonts.notes.size(), 1u);
  // The same value again still stores and posts.
  sheet->fontSizeChanged();
  // This differs from the menu actions, which stay silent when the size would not change.
  EXPECT_EQ(fonts.notes.size(), 2u);
  const bool bHorizontal = b->bookView()->isDirectionHorizontal();
  // The segment is picked from b's present direction, and b must keep that direction, because the
  // direction belongs to one window.
  sheet->textDirectionSegmentedControl()->setSelectedSegment(bHorizontal ? 0 : 1);
  sheet->textDirectionChanged();
  EXPECT_EQ(b->bookView()->isDirectionHorizontal(), bHorizontal);
  sheet->okButton()->performClick();
  // The sheet's controller is checked after pending events have run, as its removal may be queued
  // by the click.
  QCoreApplication::processEvents();
  EXPECT_FALSE(a->pageSettingsWindowController());
  env.close(bookA);
  env.close(bookB);
}

// Toggles the bookmark and then the read-end mark on and off, checking the book's fields, its
// modified flags and the notifications for each.
TEST(TextBookWindowActions, BookmarkAndReadEndTellTheShelf) {
  FreshSettings fresh;
  TextWindowEnvironment env;
  auto book = makeTextBook(textBookID("BMRK", 1), kAllPages);
  ZKLiteralBookWindowController* wc = env.open(book);
  ASSERT_TRUE(wc);
  act(wc, "setPageLayoutSingle:");
  goToBodyPage(wc, 4);
  Posts changes(ZKLiteralBookWindowControllerDidChangeBookmarkNotification);
  // Cleared after the page moves, so a flag found below was set by the toggle.
  book->clearModifedFlags();
  act(wc, "toggleBookmark:");
  EXPECT_FALSE(book->bookmarkIndex().isEmpty());
  // Bit 2, value 4, marks a changed bookmark; the read-end toggle below uses bit 5, value 32.
  EXPECT_TRUE(book->modifiedFlags().toLongLong() & (1 << 2));
  // The slider counts steps, not pages, so the view has to translate the position before the two
  // can be compared.
  const int32_t step = wc->bookView()->stepWithPagePosition(wc->bookView()->position().get());
  EXPECT_EQ(wc->pageSlider()->bookmarkIndex(), step);
  act(wc, "toggleBookmark:");
  EXPECT_EQ(book->bookmarkIndex(), QStringLiteral("-1"));  // no bookmark
  EXPECT_EQ(wc->pageSlider()->bookmarkIndex(), -1);
  EXPECT_FALSE(wc->bookView()->bookmarkPosition());
  ASSERT_EQ(changes.notes.size(), 2u);
  // The book travels in the notification as a shared pointer, so a receiver gets the same object
  // and needs no lookup.
  EXPECT_EQ(changes.notes[1].userInfo.value(QStringLiteral("book")).value<std::shared_ptr<ZKNBook>>(), book);

  Posts ends(ZKLiteralBookWindowControllerDidChangeReadEndNotification);
  book->clearModifedFlags();
  act(wc, "toggleReadEnd:");
  EXPECT_TRUE(book->isReadFinish());
  EXPECT_EQ(book->finishDate(), ZKNUtilityAdditions::today());
  EXPECT_TRUE(book->modifiedFlags().toLongLong() & (1 << 5));
  act(wc, "toggleReadEnd:");
  EXPECT_FALSE(book->isReadFinish());
  // Taking the mark off also wipes the date; an unfinished book must not keep one.
  EXPECT_TRUE(book->finishDate().isEmpty());
  EXPECT_EQ(ends.notes.size(), 2u);
  env.close(book);
}

// Goes to places in the book by the jump sheet's codes, by a typed page number and by the return
// point of a link.
TEST(TextBookWindowActions, JumpCodesPageSheetAndReturnLink) {
  FreshSettings fresh;
  TextWindowEnvironment env;
  // The 150 chapters below start on pages 1 to 150, so the book is given 200 pages; both are set
  // before the open, when the window reads them.
  env.fake->pagesForScale = [](double) { return 200; };
  env.fake->chapterIndex = std::vector<XDBookIndex>{};
  for (int i = 0; i < 150; ++i)
    env.fake->chapterIndex->push_back(
        {QStringLiteral("章%1").arg(i), FakeXmdfRenderer::offsetOfPage(i + 1), i + 1, {}});
  auto book = makeTextBook(textBookID("JUMP", 1), kAllPages);
  ZKLiteralBookWindowController* wc = env.open(book);
  ASSERT_TRUE(wc);
  act(wc, "setPageLayoutSingle:");
  const QVariantList chapters = wc->bookView()->chapters().value_or(QVariantList());
  // Entry 150 is used below, so the list needs at least 151 entries.
  ASSERT_GT(chapters.size(), 150);
  // The end code carries the chapter's place in the list on top of a base: 412 is 400 + 12 and
  // 1150 is 1000 + 150, so both bases are covered.
  for (const auto& [code, i] : std::vector<std::pair<qint64, int>>{{412, 12}, {1150, 150}}) {
    act(wc, "showJump:");
    ASSERT_TRUE(wc->selectJumpWindowController());
    endSheet(wc, code);
    EXPECT_FALSE(wc->selectJumpWindowController());
    EXPECT_EQ(wc->bookView()->currentDisplayPage(), chapters[i].toMap().value(QStringLiteral("page")).toInt())
        << code;
  }
  // The page sheet starts at the page shown and goes to the typed one.
  goToBodyPage(wc, 30);
  const int32_t shown = wc->bookView()->currentDisplayPage();
  act(wc, "typePage:");
  ASSERT_TRUE(wc->pageWindowController());
  EXPECT_EQ(wc->pageWindowController()->page(), quint64(shown));
  // Ten pages past page 30 is well inside the 200, so the typed number does not meet a limit.
  wc->pageWindowController()->setPage(quint64(shown + 10));
  endSheet(wc, 1);
  EXPECT_EQ(wc->bookView()->currentDisplayPage(), shown + 10);
  // Back where the in-book link was followed.
  auto manager = ZKNBookManager::sharedManager();
  manager->addLinkJumpWithBook(
      book, ZKNLiteralPagePosition::initWithBodyOffset(FakeXmdfRenderer::offsetOfPage(7))->stringValue());
  act(wc, "returnLinkJump:");
  EXPECT_EQ(env.fake->page(), 7);
  // One return point was added and the first call has used it, so a second call must leave the
  // page as it is.
  act(wc, "returnLinkJump:");
  EXPECT_EQ(env.fake->page(), 7);
  env.close(book);
}
