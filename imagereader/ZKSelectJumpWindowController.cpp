/*
 * Runs a sheet with a list of seven sections: section 3 holds the chapters, the others one command
 * each. responseAtRow is the one place that turns a row into a code; both the enabled state and
 * the selection go through it, so a row without a code cannot end the sheet. The four flags decide
 * whether the bookmark, navigation and link rows have a code. After the chapters change,
 * updateMenuTableView recounts the rows and resizes the window, which must therefore exist first.
 */
#include "imagereader/ZKSelectJumpWindowController.h"

#include <algorithm>

#include "foundation/ZKWindow.h"
#include "imagereader/ZKImageReaderStrings.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"

using namespace platform;

namespace {

constexpr double kMaxHeight = 720;
// Codes of chapter rows: positions 0-99 answer 400 + position, later ones
// 1000 + position, so that no chapter answers a command's code.
constexpr qint64 kChapterBase = 400, kLateChapterBase = 1000, kEarlyChapters = 100;

}  // namespace

ZKSelectJumpWindowController::ZKSelectJumpWindowController() {
  auto window = std::make_unique<ZKWindow>(Rect{0, 0, 320, 318}, WindowStyleMask::Borderless);
  window->setAcceptsMouseMovedEvents(true);
  View* content = window->contentView();

  auto scroll = std::make_unique<ScrollView>(Rect{0, 54, 320, 264});
  scroll->setAutoresizingMask(AutoresizingMask::WidthSizable | AutoresizingMask::HeightSizable);
  scroll->setHasVerticalScroller(true);
  scroll->setHasHorizontalScroller(false);
  scroll->setAutohidesScrollers(true);
  auto list = std::make_unique<ZKMenuTableView>(Rect{0, 0, 320, 264});
  list->setDataSource(this);
  list->setDelegate(this);
  menuTableView_ = list.get();
  scroll->setDocumentView(std::move(list));
  scrollView_ = content->addSubview(std::move(scroll));

  auto close = std::make_unique<Button>(Rect{195, 13, 111, 32});
  close->setTitle(ZKImageReaderLocalizedString(QStringLiteral("Close")));
  close->setAutoresizingMask(AutoresizingMask::MinXMargin | AutoresizingMask::MaxYMargin);
  close->setActionHandler([this](Control*) { cancelButtonSelected(); });
  cancelButton_ = content->addSubview(std::move(close));
  setWindow(std::move(window));
  updateMenuTableView();
}

// The list lives in the window's view tree and is not deleted here, so it must drop its pointers
// to this object before they dangle.
ZKSelectJumpWindowController::~ZKSelectJumpWindowController() {
  menuTableView_->setDataSource(nullptr);
  menuTableView_->setDelegate(nullptr);
}

void ZKSelectJumpWindowController::setChapters(const QVariantList& chapters) {
  const QString invisible = ZKImageReaderLocalizedString(QStringLiteral("Invisible"));
  chapters_.clear();
  // Hidden chapters are dropped here, so positions and row codes count kept chapters only: with
  // the second of three hidden, the third is at position 1.
  for (const QVariant& chapter : chapters)
    if (QString::localeAwareCompare(chapter.toMap().value(QStringLiteral("title")).toString(), invisible) != 0)
      chapters_.push_back(chapter);
  updateMenuTableView();
}

std::optional<QVariantMap> ZKSelectJumpWindowController::chapterAtIndex(qint64 position) const {
  if (position < 0 || position >= chapters_.size()) return std::nullopt;
  return chapters_[qsizetype(position)].toMap();
}

std::optional<qint64> ZKSelectJumpWindowController::chapterPositionOfResponse(qint64 code) {
  // Codes 400 to 499 give positions 0 to 99 and 1100 upward gives 100 upward, so 1100 is position
  // 100. Codes 1000 to 1099 belong to no row and give none.
  if (code >= kChapterBase && code < kChapterBase + kEarlyChapters) return code - kChapterBase;
  if (code >= kLateChapterBase + kEarlyChapters) return code - kLateChapterBase;
  return std::nullopt;
}

qint64 ZKSelectJumpWindowController::menuTableViewNumberOfRowsAtSection(ZKMenuTableView*, qint64 section) {
  switch (section) {
    case 0: case 1: case 2: return 2;
    // One more row than there are chapters: the separator below them.
    case 3: return qint64(chapters_.size()) + 1;
    case 4: case 5: case 6: return 1;
    default: return 0;
  }
}

QString ZKSelectJumpWindowController::menuTableViewItemText(ZKMenuTableView*, qint64 row, qint64 section) {
  // Indexed by section; the null for section 3 is not reached, as chapters return earlier.
  static const char* const commands[] = {"Book Information", "Bookmark", "Page Jump", nullptr,
                                         "Full Index", "End Navigations H", "Return Link Page"};
  if (section == 3) {
    const auto chapter = chapterAtIndex(row);
    return chapter ? chapter->value(QStringLiteral("title")).toString() : QString();
  }
  if (section < 0 || section > 6 || row != 0) return {};
  return ZKImageReaderLocalizedString(QString::fromLatin1(commands[section]));
}

bool ZKSelectJumpWindowController::menuTableViewIsItemEnabled(ZKMenuTableView*, qint64 row, qint64 section) {
  return responseAtRow(row, section) != 0;
}

qint64 ZKSelectJumpWindowController::responseAtRow(qint64 row, qint64 section) const {
  if (row < 0) return 0;
  // Position 99 answers 499 and position 100 answers 1100. The row after the last chapter is the
  // separator and answers 0.
  if (section == 3)
    return row < chapters_.size() ? (row < kEarlyChapters ? kChapterBase : kLateChapterBase) + row : 0;
  if (row != 0) return 0;
  switch (section) {
    case 0: return 100;
    case 1: return hasBookmark_ ? 200 : 0;
    case 2: return 300;
    case 4: return hasNavigation_ ? 500 : 0;
    case 5: return isNavigating_ ? 600 : 0;
    case 6: return hasLinkJump_ ? 700 : 0;
    default: return 0;
  }
}

void ZKSelectJumpWindowController::menuTableViewItemDidSelect(ZKMenuTableView*, qint64 row, qint64 section) {
  if (const qint64 code = responseAtRow(row, section)) end(code);
}

void ZKSelectJumpWindowController::cancelButtonSelected(QObject*) { end(0); }

void ZKSelectJumpWindowController::end(qint64 code) {
  if (auto* w = dynamic_cast<ZKWindow*>(window())) w->endSheetWithResponse(code);
}

void ZKSelectJumpWindowController::updateMenuTableView() {
  double rows = 0;
  for (qint64 s = 0; s < 7; ++s) rows += double(menuTableViewNumberOfRowsAtSection(menuTableView_, s));
  const double h = rows * menuTableView_->rowHeight();
  // The window is the list's height plus the chrome below the scroll view,
  // limited to 720; the list may have been taller or shorter before.
  Rect frame = window()->frame();
  // The part of the window outside the scroll view, 318 - 264 = 54 at first. With no chapters
  // there are 10 rows; at 24 a row the window would be 240 + 54 = 294 high, while 40 chapters want
  // 1254 and get 720 with a scroller.
  const double chrome = frame.size.height - scrollView_->frame().size.height;
  const double height = std::min(h + chrome, kMaxHeight);
  scrollView_->setHasVerticalScroller(h + chrome > kMaxHeight);
  frame.size.height = height;
  window()->setFrame(frame, true);
  // The list keeps its full height even when the window is capped, which is what gives the scroll
  // view something to scroll.
  menuTableView_->setFrame({menuTableView_->frame().origin, {frame.size.width, h}});
}
