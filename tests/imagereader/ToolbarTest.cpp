// The reader's toolbar items, their anchors and states, and the docked pane.

#include <gtest/gtest.h>

#include "foundation/ZKButton.h"
#include "imagereader/ZKBookView.h"
#include "imagereader/ZKBookWindowController.h"
#include "imagereader/ZKDocument.h"
#include "imagereader/support/FakeInformationPane.h"
#include "imagereader/support/ReaderFixtures.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"

using readertest::bookSpec;
using readertest::makeReaderBook;
using readertest::openReader;
using readertest::ReaderEnvironment;

namespace {

// Lists the items in the order the toolbar holds them, so comparing with a list checks both
// presence and position.
QStringList identifiers(ZKBookWindowController* wc) {
  QStringList out;
  for (const auto& item : wc->window()->toolbar()->items()) out << item->itemIdentifier();
  return out;
}

}  // namespace

TEST(Toolbar, ItemsFollowTheBookAndThePage) {
  ReaderEnvironment env;
  readertest::ReaderBookSpec spec = bookSpec(6);
  // Needed further down, where startNavigations has to find something to show.
  spec.navigations = 2;
  auto book = makeReaderBook(QStringLiteral("TOOL0000000000000001"), spec);
  // One page per index, so index 5 is the last of the six pages, the colophon.
  ZKNBookManager::sharedManager()->writeBookPreferences(QVariantMap{{"pageLayout", qint64(0)}}, book->bookID());
  ZKBookWindowController* wc = openReader(env, book);
  ASSERT_TRUE(wc);
  EXPECT_EQ(wc->window()->toolbar()->identifier(), book->bookID());
  const QStringList plain = {"AutoPlay", "Return", "Layout", "Scale", "Jump", "Zoom", "Tag",
                             "Bookmark", "PageSlider", "Expose", "Utilities"};
  wc->setIndex(0);
  EXPECT_EQ(identifiers(wc), plain);
  ASSERT_TRUE(wc->bookmarkButton());
  EXPECT_FALSE(wc->bookmarkButton()->isEnable());  // page 0
  EXPECT_FALSE(wc->returnButton()->isEnable());     // no link jumps
  wc->setIndex(2);
  EXPECT_TRUE(wc->bookmarkButton()->isEnable());
  // The slider is the controller's, shown in its item.
  EXPECT_TRUE(wc->pageSlider()->superview());

  // The colophon page: "ReadEnd" right after "Tag", and back.
  wc->setIndex(5);
  QStringList colophon = plain;
  // Entry 7 of the plain list is "Bookmark"; on the colophon page "ReadEnd" stands in its place.
  colophon[7] = "ReadEnd";
  EXPECT_EQ(identifiers(wc), colophon);
  // The button goes away with its item, so callers must expect null on this page.
  EXPECT_FALSE(wc->bookmarkButton());
  wc->setIndex(4);
  EXPECT_EQ(identifiers(wc), plain);

  // Navigation mode disables the bookmark on every page and the auto-play button.
  wc->startNavigations();
  // The state is checked after a page turn, since turning to a page other than the first would
  // otherwise enable the bookmark.
  wc->goNextPage();
  EXPECT_FALSE(wc->bookmarkButton()->isEnable());
  EXPECT_FALSE(wc->autoplayButton()->isEnable());
  wc->endNavigation();
  EXPECT_TRUE(wc->autoplayButton()->isEnable());

  // A zknpre file name (any case) brings "FontSize" just before "Jump".
  ASSERT_TRUE(book->setFileName(QStringLiteral("book.ZKNPRE")));
  wc->updateToolbarItems();
  QStringList pre = plain;
  // Entry 4 is "Jump", so the insertion puts "FontSize" between "Scale" and "Jump".
  pre.insert(4, "FontSize");
  EXPECT_EQ(identifiers(wc), pre);
  // The delegate's answer for the window's own toolbar has to agree with the items on show.
  EXPECT_EQ(wc->toolbarDefaultItemIdentifiers(wc->window()->toolbar().get()), pre);
  EXPECT_TRUE(wc->toolbarDefaultItemIdentifiers(nullptr).isEmpty());  // another toolbar

  wc->toggleAuto();
  EXPECT_TRUE(wc->autoplayButton()->isSelected());
  wc->toggleAuto();
  EXPECT_FALSE(wc->autoplayButton()->isSelected());
}

// Showing the pane while it is already visible reloads it but does not add its view again. Hiding
// takes the view out of the window's content.
TEST(Toolbar, ThePaneIsAddedOnceAndReloadedEachTime) {
  ReaderEnvironment env;
  std::shared_ptr<readertest::FakeInformationPane> pane;
  // The maker is shared by all windows, and this lambda refers to a local variable. It is
  // therefore set just before the reader opens and cleared right after.
  ZKBookInformationPane::maker() = [&] {
    pane = std::make_shared<readertest::FakeInformationPane>();
    return pane;
  };
  auto book = makeReaderBook(QStringLiteral("TOOL0000000000000002"), bookSpec(4));
  ZKBookWindowController* wc = openReader(env, book);
  ZKBookInformationPane::maker() = nullptr;
  // The maker is already cleared here, so a pane that exists was made while the window opened.
  ASSERT_TRUE(wc && pane);
  // Opening may have reloaded the pane already, so only the difference is checked.
  const int before = pane->reloads;
  wc->setVisibleInspector(true);
  wc->setVisibleInspector(true);
  EXPECT_EQ(pane->reloads, before + 2);
  EXPECT_EQ(pane->view()->superview(), wc->contentView());
  int added = 0;
  // The comparison adds 1 for each match, so a view added twice would give 2.
  for (platform::View* v : wc->contentView()->subviews()) added += v == pane->view();
  EXPECT_EQ(added, 1);
  EXPECT_EQ(pane->view()->frame().size.width, 280);
  EXPECT_EQ(pane->book, book);
  EXPECT_TRUE(wc->utilitiesButton()->isSelected());
  wc->toggleInspector();
  EXPECT_FALSE(pane->view()->superview());
  EXPECT_FALSE(wc->utilitiesButton()->isSelected());
  // Brings the hidden pane back and switches it to the book information in one call.
  wc->showBookInformation();
  EXPECT_TRUE(wc->visibleInspector());
  EXPECT_EQ(pane->type, ZKBookInformationPane::TypeBookInformation);
  wc->setVisibleInspector(false);
}
