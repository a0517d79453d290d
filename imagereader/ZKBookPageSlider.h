#pragma once

#include <QString>
#include <optional>

#include "imagereader/ZKPageSliderBase.h"

class ZKBookPageSlider;

// Posted with the slider as object and no user information.
inline const QString ZKBookPageSliderDidChangeIndexNotification =
    QStringLiteral("ZKBookPageSliderDidChangeIndexNotification");
inline const QString ZKBookPageSliderWillStartPhaseKnobNotification =
    QStringLiteral("ZKBookPageSliderWillStartPhaseKnobNotification");
inline const QString ZKBookPageSliderWillEndPhaseKnobNotification =
    QStringLiteral("ZKBookPageSliderWillEndPhaseKnobNotification");
inline const QString ZKBookPageSliderDidSelectBookmarkNotification =
    QStringLiteral("ZKBookPageSliderDidSelectBookmarkNotification");
inline const QString ZKBookPageSliderDidSelectLabelNotification =
    QStringLiteral("ZKBookPageSliderDidSelectLabelNotification");

class ZKBookPageSliderDataSource {
 public:
  virtual ~ZKBookPageSliderDataSource() = default;
  // The page number shown for an image index; nullopt: does not answer.
  // A negative number (an image without one) shows the index + 1.
  virtual std::optional<qint64> displayPageNumberOfIndex(quint64 index,
                                                         ZKBookPageSlider* inBookPageSliderBar) {
    (void)index, (void)inBookPageSliderBar;
    return std::nullopt;
  }
};

// The reader's page slider: a bar with the read part filled, an invisible
// knob area, the bookmark mark and a "current/last" label at the right end.
// Maps x positions to image indices for both binding sides and for spreads
// (layout 4: image 0 alone, then pairs), and reports presses through the
// notifications above. Index changes are announced 0.15 s after the last.
class ZKBookPageSlider : public ZKPageSliderBase {
  Q_OBJECT
 public:
  static constexpr quint64 NotFound = quint64(INT64_MAX);
  static constexpr quint64 PageLayoutSpread = 4;

  explicit ZKBookPageSlider(const platform::Rect& frame = {});

  quint64 index() const { return index_; }
  void setIndex(quint64 index);
  quint64 bookmarkIndex() const { return bookmarkIndex_; }
  void setBookmarkIndex(quint64 index);
  quint64 pageLayout() const { return pageLayout_; }
  void setPageLayout(quint64 layout);
  quint64 numberOfPages() const { return numberOfPages_; }
  void setNumberOfPages(quint64 count);
  quint64 numberOfImages() const { return numberOfImages_; }
  void setNumberOfImages(quint64 count);
  quint64 logicalNumberOfImages() const;

  ZKBookPageSliderDataSource* dataSource() const { return dataSource_; }
  void setDataSource(ZKBookPageSliderDataSource* dataSource) { dataSource_ = dataSource; }

  quint64 indexAtPoint(platform::Point point) const;
  quint64 logicalIndexFromIndex(quint64 index) const;
  quint64 indexFromLogicalIndex(quint64 logicalIndex) const;

  platform::Rect knobRect() const override { return knobRectWithIndex(index_); }
  platform::Rect knobRectWithIndex(quint64 index) const;
  platform::Rect finishedRect() const override;
  platform::Rect bookmarkRect() const override;

  void updateLabel();

 private:
  bool isEmpty() const override { return numberOfImages_ == 0; }
  void trackKnob(platform::Point point) override;
  // Steps between the first and the last position (0 for one position).
  double steps() const;
  quint64 displayPage(quint64 index, quint64 fallback);

  quint64 index_ = 0;
  quint64 bookmarkIndex_ = NotFound;
  quint64 pageLayout_ = 0;
  quint64 numberOfImages_ = 0;
  ZKBookPageSliderDataSource* dataSource_ = nullptr;
};
