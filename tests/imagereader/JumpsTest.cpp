// The page-number sheet, chapters, links on pages and the way back, and the
// shop address of a store link.

#include <gtest/gtest.h>

#include "foundation/ZKButton.h"

#include "foundation/ZKNEncodings.h"
#include "foundation/ZKWindow.h"
#include "imagereader/ZKBookView.h"
#include "imagereader/ZKBookWindowController.h"
#include "imagereader/ZKDocument.h"
#include "imagereader/ZKImageReaderStrings.h"
#include "imagereader/ZKLinkJump.h"
#include "imagereader/ZKPageWindowController.h"
#include "imagereader/support/ReaderFixtures.h"
#include "imagereader/support/ReaderTestWaits.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Workspace.h"

using readertest::bookSpec;
using readertest::makeReaderBook;
using readertest::openReader;
using readertest::ReaderEnvironment;

namespace {

// Pads the number to 16 digits, so 1 gives "JUMP0000000000000001" and different numbers give
// different books.
QString bookID(int n) { return QStringLiteral("JUMP%1").arg(n, 16, 10, QLatin1Char('0')); }

// Stands in for a click on a page link. The book view is passed as the sender, and the value is a
// QVariant so that tests can also send negative numbers and text.
void postJump(ZKBookWindowController* wc, QVariant j) {
  platform::NotificationCenter::defaultCenter().postNotificationName(ZKBookViewJumpClickedNotification, wc->bookView(),
                                                                     {{QStringLiteral("jump index"), j}});
}

QVariantMap chapter(const QString& title, QVariant page) {
  return {{QStringLiteral("title"), title}, {QStringLiteral("page"), page}};
}

}  // namespace

TEST(PageSheet, AcceptsNumbersFromOneToTheCountOnly) {
  ZKWindow parent(platform::Rect{0, 0, 400, 300});
  ZKPageWindowController sheet;
  sheet.setPage(7);
  // The count sets both the label and the upper limit that the OK button checks against.
  sheet.setNumberOfPages(120);
  EXPECT_EQ(sheet.field()->stringValue(), "7");
  EXPECT_EQ(sheet.numberOfPagesLabel()->stringValue(), "(1~120)");
  // The same page again leaves what the user typed.
  sheet.field()->setStringValue(QStringLiteral("12"));
  sheet.setPage(7);
  EXPECT_EQ(sheet.field()->stringValue(), "12");

  std::vector<qint64> codes;
  ASSERT_TRUE(parent.beginSheet(sheet.window(), [&](qint64 code) { codes.push_back(code); }));
  // One past the count, zero, empty text, letters and a negative number: the sheet has to stay
  // open for each of them, so no code may arrive.
  for (const char* refused : {"121", "0", "", "abc", "-3"}) {
    SCOPED_TRACE(refused);
    sheet.field()->setStringValue(QString::fromLatin1(refused));
    sheet.okButtonSelected();
    // The end of a sheet is reported through the event loop, so the check waits a little; at once
    // it would pass even if the sheet were closing.
    readertest::spinPast(5);
    EXPECT_TRUE(codes.empty());
  }
  // After the last refusal page() reads 0, not the 7 set earlier.
  EXPECT_EQ(sheet.page(), 0u);
  sheet.field()->setStringValue(QStringLiteral("120"));
  sheet.okButtonSelected();
  readertest::runUntil([&] { return !codes.empty(); });
  // One code in the list shows that the sheet ended once, with 1 for OK. The count itself, 120, is
  // still accepted.
  EXPECT_EQ(codes, std::vector<qint64>{1});
  EXPECT_EQ(sheet.page(), 120u);
}

TEST(LinkJump, BuildsTheShopAddress) {
  // Store links are 3000 to 5999, and the same range raised by 50000, which is taken off again:
  // 53000 - 50000 = 3000. Other numbers give no store ID; the values below sit on the borders of
  // both ranges.
  EXPECT_EQ(ZKLinkJump::storeJumpID(3000), 3000u);
  EXPECT_EQ(ZKLinkJump::storeJumpID(5999), 5999u);
  EXPECT_EQ(ZKLinkJump::storeJumpID(53000), 3000u);
  EXPECT_EQ(ZKLinkJump::storeJumpID(55999), 5999u);
  for (quint64 inBook : {0ull, 2999ull, 6000ull, 52999ull, 56000ull}) EXPECT_FALSE(ZKLinkJump::storeJumpID(inBook));

  ZKLinkJump fresh;
  const QString affiliate = fresh.affiliate();
  // A fresh link leaves out the book, page, jump and language, while the device ID has a default
  // and is written with two digits.
  EXPECT_EQ(fresh.parametersString(), "deviceid=02&affil=" + affiliate);
  EXPECT_EQ(fresh.URLStringWithBase(QStringLiteral("https://shop.example/link")),
            "https://shop.example/link?deviceid=02&affil=" + affiliate);
  // A null base gives a null address, not a bare query string.
  EXPECT_TRUE(fresh.URLStringWithBase(QString()).isNull());

  ZKLinkJump link;
  link.setBookID(QStringLiteral("B1"));
  // Zero is a real page and a real jump: once set, both appear in the parameters, unlike the unset
  // ones of the fresh link.
  link.setPage(0);
  link.setJumpID(0);
  link.setDeviceID(7);
  link.setLanguage(QStringLiteral("en"));
  link.setAffiliate(QStringLiteral("x"));
  // The order of the parameters is fixed and does not follow the calls above. Device 7 is padded
  // to 07, while 12 stays as it is.
  EXPECT_EQ(link.parametersString(), "bookid=B1&page=0&jump=0&deviceid=07&lang=en&affil=x");
  link.setDeviceID(12);
  EXPECT_TRUE(link.parametersString().contains("deviceid=12&"));

  // Five groups joined by "00"; missing, empty and non-ASCII parts are "?".
  const quint8 mask = ZKNBinHexAdditions::SHexBinMask();
  const QString unknown = ZKNBinHexAdditions::SHexBin(QStringLiteral("?"), mask);
  const QString apple = ZKNBinHexAdditions::SHexBin(QStringLiteral("Apple"), mask);
  EXPECT_EQ(ZKLinkJump::affiliateWithComponents({QStringLiteral("1.2.3"), QString(), QStringLiteral(""),
                                                 QStringLiteral("\u00e9t\u00e9"), QStringLiteral("Apple")}),
            ZKNBinHexAdditions::SHexBin(QStringLiteral("1.2.3"), mask) + "00" + unknown + "00" + unknown + "00" +
                unknown + "00" + apple);
  // The default affiliate is checked by its last two groups only; the fourth is the unknown mark.
  EXPECT_TRUE(affiliate.endsWith("00" + unknown + "00" + apple));
}

TEST(Jumps, InBookLinksAskPushAndComeBack) {
  ReaderEnvironment env;
  std::vector<QUrl> opened;
  // Catches addresses in a list instead of opening them. The function refers to a local variable,
  // so it is taken out again at the end of the test.
  platform::Workspace::setURLOpener([&](const QUrl& url) {
    opened.push_back(url);
    return true;
  });
  auto book = makeReaderBook(bookID(1), bookSpec(10));
  ZKBookWindowController* wc = openReader(env, book);
  ASSERT_TRUE(wc);
  ZKDocument* doc = wc->bookDocument();
  // The page left behind by a jump becomes its return point, so this 2 comes back as the text "2"
  // below.
  wc->setIndex(2);
  ZKButton* back = wc->returnButton();
  ASSERT_TRUE(back);
  EXPECT_FALSE(back->isEnable());

  // Without the shop's address a store link opens nothing and stays put.
  postJump(wc, 3000ull);
  postJump(wc, 53000ull);
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(wc->index(), 2u);
  EXPECT_FALSE(doc->linkJumps());

  // Hostile targets change nothing and push nothing.
  for (QVariant bad : {QVariant(10ull), QVariant(6000ull), QVariant(-1), QVariant(QStringLiteral("x"))}) postJump(wc, bad);
  platform::NotificationCenter::defaultCenter().postNotificationName(ZKBookViewJumpClickedNotification, wc->bookView());
  // The question before a jump may come up late, so the loop runs on before the alerts are
  // counted.
  readertest::spinPast(20);
  EXPECT_EQ(wc->index(), 2u);
  EXPECT_FALSE(doc->linkJumps());
  EXPECT_TRUE(env.alerts.empty());

  postJump(wc, 7ull);
  // The page changes only after the alert has been answered, hence the wait.
  ASSERT_TRUE(readertest::runUntil([&] { return wc->index() == 7u; }));
  ASSERT_EQ(env.alerts.size(), 1u);
  ASSERT_TRUE(doc->linkJumps());
  EXPECT_EQ(*doc->linkJumps(), QStringList{"2"});
  EXPECT_TRUE(back->isEnable());  // the page shown after the jump offers the way back

  // A cancelled jump keeps its return point.
  env.pressOnShow = false;
  postJump(wc, 9ull);
  readertest::spinPast(20);
  EXPECT_EQ(wc->index(), 7u);
  EXPECT_EQ(doc->linkJumps()->size(), 2);
  // Takes off the 7, which is the page already shown, so the index does not change; the next call
  // takes off the 2.
  wc->returnLinkJump();
  EXPECT_EQ(wc->index(), 7u);
  EXPECT_TRUE(back->isEnable());  // one return point left
  wc->returnLinkJump();
  EXPECT_EQ(wc->index(), 2u);
  // Once the last point is used the list is absent, not merely empty, just as before the first
  // jump.
  EXPECT_FALSE(doc->linkJumps());
  EXPECT_FALSE(back->isEnable());
  wc->returnLinkJump();  // nothing left
  EXPECT_EQ(wc->index(), 2u);
  EXPECT_FALSE(back->isEnable());
  platform::Workspace::setURLOpener(nullptr);
}

TEST(Jumps, ChaptersAndTheChapterMenu) {
  ReaderEnvironment env;
  auto menu = std::make_shared<platform::Menu>(QStringLiteral("Chapters"));
  // The menu belongs to the class, not to a window: the books below share it, and the window that
  // becomes main fills it with its own chapters.
  ZKBookWindowController::setChapterMenu(menu);
  auto first = makeReaderBook(bookID(10), bookSpec(8));
  auto second = makeReaderBook(bookID(11), bookSpec(8));
  ZKBookWindowController* a = openReader(env, first);
  ZKBookWindowController* b = openReader(env, second);
  ASSERT_TRUE(a && b);
  // Positions count all six entries, the hidden one too: One is 0, Invisible 1, Three 2, Bad 3,
  // Negative 4 and No page 5.
  a->bookView()->setChapters({chapter("One", 1), chapter(ZKImageReaderLocalizedString("Invisible"), 3),
                              chapter("Three", 5), chapter("Bad", 8), chapter("Negative", -1),
                              QVariantMap{{QStringLiteral("title"), QStringLiteral("No page")}}});
  b->bookView()->setChapters({chapter("Only", 2)});

  auto titles = [&] {
    QStringList out;
    // Separators are written as "-", so one list of strings checks order and grouping together.
    for (const auto& item : menu->itemArray()) out << (item->isSeparatorItem() ? QStringLiteral("-") : item->title());
    return out;
  };
  const QStringList commands = {"-", ZKImageReaderLocalizedString("Full Index"), "-",
                                ZKImageReaderLocalizedString("End Navigations H"), "-",
                                ZKImageReaderLocalizedString("Return Link Page")};
  // The second round shows that a refill removes the chapters of the other book and does not
  // repeat the fixed commands.
  for (int round = 0; round < 2; ++round) {
    a->windowDidBecomeMain({});
    // Bad page numbers do not keep a chapter out of the menu; they are dealt with when it is
    // chosen.
    EXPECT_EQ(titles(), QStringList({"One", "Three", "Bad", "Negative", "No page"}) + commands);
    b->windowDidBecomeMain({});
    EXPECT_EQ(titles(), QStringList{"Only"} + commands);
  }

  // Tags are the chapter's position; pages out of the book move nothing.
  a->setIndex(0);
  auto item = [&](qint64 tag) {
    auto i = std::make_shared<platform::MenuItem>(QStringLiteral("c"), platform::Selector("jumpChapter:"));
    i->setTag(tag);
    return i;
  };
  // Tags 3 to 5 are chapters with page 8 of an 8-page book, page -1 and no page; 6 and -1 are no
  // positions in the list.
  for (qint64 tag : {3, 4, 5, 6, -1}) a->jumpChapter(item(tag).get());
  EXPECT_EQ(a->index(), 0u);
  // Tag 2 leads to page 5, the chapter "Three". Counted without the hidden entry it would be
  // "Bad", and nothing would move.
  a->jumpChapter(item(2).get());
  EXPECT_EQ(a->index(), 5u);
  a->jumpChapter(nullptr);
  EXPECT_EQ(a->index(), 5u);
  // The menu outlives the windows of this test because the class holds it, so it is taken away for
  // the tests that follow.
  ZKBookWindowController::setChapterMenu(nullptr);
}
