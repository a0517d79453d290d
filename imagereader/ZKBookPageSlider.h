#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "platform/core/RunLoop.h"
#include "platform/graphics/Text.h"
#include "platform/ui/View.h"

namespace platform {
class ImageView;
class TextField;
}  // namespace platform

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
class ZKBookPageSlider : public platform::View {
  Q_OBJECT
 public:
  static constexpr quint64 NotFound = quint64(INT64_MAX);
  static constexpr quint64 PageLayoutSpread = 4;

  enum Phase : quint64 { PhaseNone = 0, PhaseBookmark = 1, PhaseKnob = 2, PhaseLabel = 3 };

  explicit ZKBookPageSlider(const platform::Rect& frame = {});
  ~ZKBookPageSlider() override;

  bool leftStitch() const { return leftStitch_; }
  void setLeftStitch(bool leftStitch) { leftStitch_ = leftStitch; }
  bool userInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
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

  platform::TextField* label() const { return label_; }
  platform::View* bar() const { return bar_; }
  platform::View* knob() const { return knob_; }
  platform::View* finishedView() const { return finishedView_; }
  platform::ImageView* bookmarkView() const { return bookmarkView_; }
  bool hasPendingIndexNotification() const { return postTimer_ != nullptr; }

  // Edge insets: top 0, left 10, bottom 0, right 10.
  static double paddingLeft() { return 10; }
  static double paddingRight() { return 10; }
  static platform::Size knobSize() { return {7, 7}; }
  static platform::Size bookmarkSize() { return {10, 15}; }

  quint64 indexAtPoint(platform::Point point) const;
  quint64 phaseWithPoint(platform::Point point) const;
  quint64 logicalIndexFromIndex(quint64 index) const;
  quint64 indexFromLogicalIndex(quint64 logicalIndex) const;

  platform::Rect labelRect() const;
  platform::Rect barRect() const;
  platform::Rect knobRect() const { return knobRectWithIndex(index_); }
  platform::Rect knobRectWithIndex(quint64 index) const;
  platform::Rect finishedRect() const;
  platform::Rect bookmarkRect() const;
  platform::ParagraphStyle paragraphStyle() const;

  void updateLabel();
  void layoutSubviews();

  void setFrame(const platform::Rect& frame) override;
  bool mouseDownCanMoveWindow() const override { return false; }
  // Presses anywhere on the slider are the slider's, not its subviews'.
  platform::View* hitTest(platform::Point point) override;
  void mouseDown(const platform::Event& e) override;
  void mouseDragged(const platform::Event& e) override;
  void mouseUp(const platform::Event& e) override;

 private:
  void createSubviews();
  void postDidChangeIndexNotification();
  void post(const QString& name);
  // The bar position of a logical index: the centre x of the knob there.
  double centreForLogicalIndex(quint64 logicalIndex) const;
  quint64 displayPage(quint64 index, quint64 fallback);

  quint64 phase_ = PhaseNone;
  bool leftStitch_ = false;
  bool userInteractionEnabled_ = true;
  quint64 index_ = 0;
  quint64 bookmarkIndex_ = NotFound;
  quint64 pageLayout_ = 0;
  quint64 numberOfPages_ = 0;
  quint64 numberOfImages_ = 0;
  platform::LineBreakMode labelLineBreakMode_ = platform::LineBreakMode::Clipping;

  platform::TextField* label_ = nullptr;
  platform::View* bar_ = nullptr;
  platform::View* knob_ = nullptr;
  platform::View* finishedView_ = nullptr;
  platform::ImageView* bookmarkView_ = nullptr;
  ZKBookPageSliderDataSource* dataSource_ = nullptr;
  std::shared_ptr<platform::Timer> postTimer_;
};
