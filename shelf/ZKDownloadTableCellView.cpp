/*
 * Builds one row of the downloads list and lays it out by constraints. The constructor creates a
 * title label, a progress bar and a bottom line, which the row owns as subviews while the members
 * keep borrowed pointers to them. A new title or a new shown progress value asks for a constraint
 * update, and updateConstraints then replaces the row's constraints with ones computed from the
 * current height and title. Nothing is placed until the row has a height.
 */
#include "shelf/ZKDownloadTableCellView.h"

#include <cmath>
#include <limits>

#include "downloads/ZKNDownloadManager.h"
#include "foundation/ZKProgressbar.h"
#include "foundation/ZKTextLabel.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Layer.h"
#include "shelf/ZKListCellLayout.h"

using platform::Color;

ZKDownloadTableRowView::ZKDownloadTableRowView(const platform::Rect& frame) : platform::TableRowView(frame) {
  setTranslatesAutoresizingMaskIntoConstraints(false);
}

ZKDownloadTableCellView::ZKDownloadTableCellView(const platform::Rect& frame) : platform::View(frame) {
  setTranslatesAutoresizingMaskIntoConstraints(false);
  auto title = std::make_unique<ZKTextLabel>();
  title->setTranslatesAutoresizingMaskIntoConstraints(false);
  titleLabel_ = addSubview(std::move(title));
  auto bar = std::make_unique<ZKProgressbar>();
  bar->setTranslatesAutoresizingMaskIntoConstraints(false);
  progressbar_ = addSubview(std::move(bar));
  auto line = std::make_unique<platform::View>();
  line->setTranslatesAutoresizingMaskIntoConstraints(false);
  // The line is a view one point high whose border is one point wide, so the border fills it and
  // no drawing code is needed.
  line->setWantsLayer(true);
  line->layer()->setBorderColor(Color::lightGray());
  line->layer()->setBorderWidth(1);
  lowerlineView_ = addSubview(std::move(line));
}

ZKDownloadTableCellView::~ZKDownloadTableCellView() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

std::shared_ptr<ZKNDownloadManager> ZKDownloadTableCellView::downloadManager() const {
  return ZKNDownloadManager::sharedManager();
}

QString ZKDownloadTableCellView::title() const { return titleLabel_->stringValue(); }

void ZKDownloadTableCellView::setTitle(const QString& title) {
  // An unchanged title returns early, so refilling a row with the same book costs no constraint
  // pass. A changed one needs the pass because the text goes into the title height.
  if (title == titleLabel_->stringValue()) return;
  titleLabel_->setStringValue(title);
  setNeedsUpdateConstraints(true);
}

double ZKDownloadTableCellView::progressValue() const { return progressbar_->progressValue(); }

void ZKDownloadTableCellView::setProgressValue(double value) {
  if (value == progressbar_->progressValue()) return;
  if (value == std::numeric_limits<double>::max()) {
    progressbar_->setAlphaValue(0);
    return;
  }
  progressbar_->setAlphaValue(1);
  progressbar_->setProgressValue(value);
  setNeedsUpdateConstraints(true);
}

void ZKDownloadTableCellView::setBackgroundStyle(qint64 style) {
  titleLabel_->setTextColor(style == 0 ? Color::black() : Color::white());
}

void ZKDownloadTableCellView::updateConstraints() {
  platform::View::updateConstraints();
  ZKListCellLayout::removeInstalled(this, constraints_);
  const double h = frame().height();
  if (h == 0) return;
  const double titleHeight = ZKListCellLayout::lineHeight(titleLabel_->stringValue(), titleLabel_->font());
  const QVariantMap metrics{{"titleY", double(std::floor(float((h - titleHeight - 2 - 8) / 2)))},
                            {"titleHeight", titleHeight},
                            {"progressbarHeight", 8},
                            {"left", 8},
                            {"right", 8},
                            {"marginY", 2},
                            {"lowerlineHeight", 1}};
  const platform::ViewsDictionary views{
      {"titleLabel", titleLabel_}, {"progressbar", progressbar_}, {"lowerlineView", lowerlineView_}};
  ZKListCellLayout::install(
      this, constraints_,
      ZKListCellLayout::formats({"H:|-(left)-[titleLabel]-(right)-|", "H:|-(left)-[progressbar]-(right)-|",
                                 "H:|[lowerlineView]|",
                                 "V:|-(titleY)-[titleLabel(==titleHeight)]-(marginY)-[progressbar(==progressbarHeight)]",
                                 "V:[lowerlineView(==lowerlineHeight)]|"},
                                metrics, views));
}
