#pragma once

#include <memory>
#include <vector>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/WindowController.h"

namespace platform {
class Button;
class ProgressIndicator;
class TextField;
class Timer;
}  // namespace platform

class ZKFontSizeWindowController;
class ZKNBook;
class ZKNZknpreFontSizeID;
class ZKSlider;

using ZKFontSizeList = std::vector<std::shared_ptr<ZKNZknpreFontSizeID>>;

class ZKFontSizeWindowControllerDelegate {
 public:
  virtual ~ZKFontSizeWindowControllerDelegate() = default;
  // The book's sizes in order; the small button moves towards the front.
  virtual ZKFontSizeList fontSizesForFontSizeWindowController(ZKFontSizeWindowController* sheet) = 0;
  virtual std::shared_ptr<ZKNZknpreFontSizeID> selectedFontSizeForFontSizeWindowController(
      ZKFontSizeWindowController* sheet) = 0;
  // True when the book shows in the size at once, false while it downloads.
  virtual bool fontSizeWindowControllerDidSelectFontSize(
      ZKFontSizeWindowController* sheet, const std::shared_ptr<ZKNZknpreFontSizeID>& size) = 0;
};

// The sheet in which the reader steps through a zknpre book's font sizes.
// A button click moves the slider and reports on the next pass of the run
// loop (a later click replaces the pending report); the slider reports on
// release. While a chosen size downloads the size controls are off until
// the header of this book's download has been validated.
class ZKFontSizeWindowController : public platform::WindowController {
 public:
  ZKFontSizeWindowController();
  ~ZKFontSizeWindowController() override;

  const std::shared_ptr<ZKNBook>& book() const { return book_; }
  void setBook(std::shared_ptr<ZKNBook> book) { book_ = std::move(book); }
  ZKFontSizeWindowControllerDelegate* delegate() const { return delegate_; }
  // Sets the controls up from the delegate's sizes, once per new delegate.
  void setDelegate(ZKFontSizeWindowControllerDelegate* delegate);
  bool hideAfterIndicator() const { return hideAfterIndicator_; }
  void setHideAfterIndicator(bool v) { hideAfterIndicator_ = v; }

  void showIndicator();
  void hideIndicator();
  void smallButtonSelected(QObject* sender = nullptr);
  void largeButtonSelected(QObject* sender = nullptr);
  void sliderChanged(QObject* sender = nullptr);
  void okButtonSelected(QObject* sender = nullptr);
  void fontDidSelect();
  void downloaderHeaderValidated(const platform::Notification& n);

  platform::TextField* label() const { return label_; }
  platform::TextField* messageLabel() const { return messageLabel_; }
  platform::Button* smallButton() const { return smallButton_; }
  platform::Button* largeButton() const { return largeButton_; }
  platform::Button* okButton() const { return okButton_; }
  ZKSlider* slider() const { return slider_; }
  platform::ProgressIndicator* indicator() const { return indicator_; }
  const std::shared_ptr<platform::Timer>& waitTimer() const { return waitTimer_; }

 private:
  qint64 sizeCount();
  void setStep(qint64 index);
  void setSizeControlsEnabled(bool enabled);
  void setWaitTimer(std::shared_ptr<platform::Timer> timer);

  std::shared_ptr<ZKNBook> book_;
  ZKFontSizeWindowControllerDelegate* delegate_ = nullptr;
  bool hideAfterIndicator_ = false;
  platform::TextField* label_ = nullptr;
  platform::TextField* messageLabel_ = nullptr;
  platform::Button* smallButton_ = nullptr;
  platform::Button* largeButton_ = nullptr;
  platform::Button* okButton_ = nullptr;
  ZKSlider* slider_ = nullptr;
  platform::ProgressIndicator* indicator_ = nullptr;
  std::shared_ptr<platform::Timer> waitTimer_;
  platform::NotificationObserver headerObserver_;
};
