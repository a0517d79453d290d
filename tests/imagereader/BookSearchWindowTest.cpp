/*
 * Drives the search window controller with a fake delegate in place of a reader. One test types a
 * text, checks the rows built from the delegate's answer and selects rows to see which ones reach
 * the delegate as jumps. The other runs the window modally and checks what ends the run and with
 * which code.
 */
#include <gtest/gtest.h>

#include <QTimer>

#include "imagereader/ZKBookSearchWindowController.h"
#include "platform/ui/Application.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "tests/support/EventLoopWaits.h"

namespace {

// Answers a fixed list and records what the window asked.
struct FakeSearchDelegate : ZKBookSearchWindowControllerDelegate {
  // Unset stands for a search with no answer, and the window must then show an empty table.
  std::optional<QVariantList> hits;
  std::vector<QString> searched;
  std::vector<std::pair<quint64, QVariant>> jumps;
  std::optional<QVariantList> bookSearchWindowControllerSearchWithString(ZKBookSearchWindowController*,
                                                                         const QString& text) override {
    searched.push_back(text);
    return hits;
  }
  void bookSearchWindowControllerJumpToOffset(ZKBookSearchWindowController*, quint64 offset,
                                              const QVariant& result) override {
    jumps.emplace_back(offset, result);
  }
};

QVariantMap hit(const QString& string, const QString& after, int page, const QVariant& hitChar, int result) {
  return {{"string", string}, {"after", after}, {"page", page}, {"hitChar", hitChar}, {"result", result}};
}

}  // namespace

TEST(BookSearchWindow, ListsTheDelegatesHitsAndJumpsToTheChosenOne) {
  ZKBookSearchWindowController wc;
  FakeSearchDelegate delegate;
  wc.setDelegate(&delegate);
  // The rows differ in what they can break: "bad" cannot be read as a number, and 1 << 40 needs
  // more than 32 bits, so a narrowed offset would arrive as 0.
  delegate.hits = QVariantList{hit("cat", " sat on", 3, quint64(120), 7), hit("cat", "", 12, "bad", 8),
                               hit("cat", "s", 40, quint64(1) << 40, 9)};
  wc.search();
  EXPECT_TRUE(delegate.searched.empty());  // empty text: the delegate is not asked
  EXPECT_FALSE(wc.results());

  wc.field()->setStringValue("cat");
  wc.searchButtonSelected(nullptr);
  ASSERT_EQ(delegate.searched, std::vector<QString>{"cat"});
  ASSERT_EQ(wc.tableView()->numberOfRows(), 3);
  EXPECT_EQ(wc.textOfRow(0), "cat sat on");
  EXPECT_EQ(wc.textOfRow(1), "cat");  // no "after"
  EXPECT_TRUE(wc.pageOfRow(0).startsWith("3"));
  EXPECT_TRUE(wc.textOfRow(3).isEmpty());

  wc.tableView()->selectRowIndexes({2}, false);
  ASSERT_EQ(delegate.jumps.size(), 1u);
  EXPECT_EQ(delegate.jumps[0].first, quint64(1) << 40);
  EXPECT_EQ(delegate.jumps[0].second.toInt(), 9);
  // A hit without a readable offset does not jump.
  wc.tableView()->selectRowIndexes({1}, false);
  EXPECT_EQ(delegate.jumps.size(), 1u);

  // No hits: an empty list.
  delegate.hits.reset();
  wc.search();
  EXPECT_EQ(wc.tableView()->numberOfRows(), 0);
}

TEST(BookSearchWindow, ClosingItsWindowEndsTheModalRunWithOne) {
  ZKBookSearchWindowController wc;
  platform::Window other(platform::Rect{0, 0, 100, 100});
  bool stillRunning = false;
  // Both timers need the loop that runModalForWindow starts below. The inner one is queued after
  // the other window has closed, so it shows that the run went on past that close.
  QTimer::singleShot(0, [&] {
    other.close();  // another window's closing leaves the run going
    QTimer::singleShot(0, [&] {
      stillRunning = true;
      wc.window()->close();
    });
  });
  // The code 99 differs from the expected 1, so a run that does not end by itself fails the
  // comparison instead of blocking the test program.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] { platform::Application::shared().stopModalWithCode(99); });
  guard.start(zktest::kLoopWaitMs);  // only a hang reaches it
  EXPECT_EQ(platform::Application::shared().runModalForWindow(wc.window()), 1);
  EXPECT_TRUE(stillRunning);
}
