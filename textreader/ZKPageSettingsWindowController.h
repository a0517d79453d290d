/*
 * Declares the controller of a settings sheet and the abstract interface it talks to. Values pass
 * through that interface in both directions: the query methods give the index or flag a control
 * has to show, and the void methods take a choice back. The controller stores no chosen index or
 * direction of its own, only a progress flag, two enabled flags and plain pointers to its views.
 * Those pointers start null, so the accessors give something usable only once the views exist.
 */
#pragma once

#include <QtGlobal>
#include <array>

#include "platform/ui/WindowController.h"

namespace platform {
// Forward declarations are enough because this header only stores and returns pointers; code that
// calls into a control needs the control's own header.
class Box;
class Button;
class ProgressIndicator;
class TextField;
}  // namespace platform

class ZKBookSegmentedControl;
// Named ahead of its definition because the delegate interface below takes pointers to it.
class ZKPageSettingsWindowController;

// The reader whose typographic settings the page settings sheet edits. The
// sheet holds none of them: it asks for each when its delegate is set and
// reports every click at once.
class ZKPageSettingsWindowControllerDelegate {
 public:
  // Virtual, so that deleting an implementer through this interface runs its own destructor.
  virtual ~ZKPageSettingsWindowControllerDelegate() = default;
  // The asking controller is passed to each method, so one delegate can serve several sheets and
  // tell them apart.
  virtual qint64 fontSizeIndexForPageSettingsWindowController(ZKPageSettingsWindowController*) = 0;
  virtual void pageSettingsWindowControllerFontSizeIndex(ZKPageSettingsWindowController*, qint64 index) = 0;
  // Asked separately from the direction itself, so a reader whose direction can't be changed still
  // reports which one it has.
  virtual bool isEnabledDirectionForPageSettingsWindowController(ZKPageSettingsWindowController*) = 0;
  virtual bool isDirectionHorizontalForPageSettingsWindowController(ZKPageSettingsWindowController*) = 0;
  // A flag, not an index like the font size: true is horizontal, false the other direction. The
  // choice is made on a segmented control, so segment and flag have to be mapped the same way here
  // and in the query above.
  virtual void pageSettingsWindowControllerDirectionHorizontal(ZKPageSettingsWindowController*,
                                                               bool horizontal) = 0;
  virtual bool isEnabledTextColorForPageSettingsWindowController(ZKPageSettingsWindowController*) = 0;
  virtual qint64 textColorIndexForPageSettingsWindowController(ZKPageSettingsWindowController*) = 0;
  virtual void pageSettingsWindowControllerTextColorIndex(ZKPageSettingsWindowController*, qint64 index) = 0;
  virtual bool displayHashiraForPageSettingsWindowController(ZKPageSettingsWindowController*) = 0;
  virtual void pageSettingsWindowControllerDisplayHashira(ZKPageSettingsWindowController*, bool display) = 0;
  virtual bool displayNumberForPageSettingsWindowController(ZKPageSettingsWindowController*) = 0;
  virtual void pageSettingsWindowControllerDisplayNumber(ZKPageSettingsWindowController*, bool display) = 0;
  virtual qint64 marginIndexForPageSettingsWindowController(ZKPageSettingsWindowController*) = 0;
  virtual void pageSettingsWindowControllerMarginIndex(ZKPageSettingsWindowController*, qint64 index) = 0;
  virtual qint64 lineSpaceIndexForPageSettingsWindowController(ZKPageSettingsWindowController*) = 0;
  virtual void pageSettingsWindowControllerLineSpaceIndex(ZKPageSettingsWindowController*, qint64 index) = 0;
  virtual qint64 characterSpaceIndexForPageSettingsWindowController(ZKPageSettingsWindowController*) = 0;
  virtual void pageSettingsWindowControllerCharacterSpaceIndex(ZKPageSettingsWindowController*,
                                                               qint64 index) = 0;
};

// The sheet of the text reader's font size, direction, colours, running
// heads, page numbers and spacing. There is no cancel: each choice is in
// force once made, and OK (Return) only ends the sheet with 1.
class ZKPageSettingsWindowController : public platform::WindowController {
 public:
  ZKPageSettingsWindowController();
  ~ZKPageSettingsWindowController() override;

  // Null until a delegate has been set, so callers have to allow for that.
  ZKPageSettingsWindowControllerDelegate* delegate() const { return delegate_; }
  // Loads every control from a new delegate; the same one again reads nothing.
  void setDelegate(ZKPageSettingsWindowControllerDelegate* delegate);

  bool isProgress() const { return progress_; }
  void setProgress(bool progress);

  // The sender defaults to null in these handlers, so they can also be called directly, without a
  // control behind the call.
  void fontSizeChanged(QObject* sender = nullptr);
  void textDirectionChanged(QObject* sender = nullptr);
  void hashiraDisplayChanged(QObject* sender = nullptr);
  void numberDisplayChanged(QObject* sender = nullptr);
  void marginChanged(QObject* sender = nullptr);
  void lineSpaceChanged(QObject* sender = nullptr);
  void characterSpaceChanged(QObject* sender = nullptr);
  void textColorSelected(QObject* sender = nullptr);
  // Selects the swatch's radio button (column 0 to 2), then reports it.
  void textColorImageButtonSelected(qint64 column);
  void okButtonSelected(QObject* sender = nullptr);

  // The colour radio button on; -1 when none is.
  qint64 selectedTextColorColumn() const;

  // The accessors return the controller's own views, not copies: even through a const controller a
  // caller can change them.
  platform::TextField* label() const { return label_; }
  // The index must be 0 to 3. The array is read without a range check, and the cast turns -1 into
  // a huge index.
  platform::Box* box(int i) const { return boxes_[size_t(i)]; }
  platform::TextField* fontSizeLabel() const { return fontSizeLabel_; }
  ZKBookSegmentedControl* fontSizeSegmentedControl() const { return fontSize_; }
  platform::TextField* textDirectionLabel() const { return textDirectionLabel_; }
  ZKBookSegmentedControl* textDirectionSegmentedControl() const { return textDirection_; }
  platform::TextField* textColorLabel() const { return textColorLabel_; }
  // The colour matrix: three radio buttons of one group.
  platform::Button* textColorRadioButton(int column) const { return radios_[size_t(column)]; }
  // Takes the same column numbers, 0 to 2, as the radio buttons, so column 1 here belongs to radio
  // button 1.
  platform::Button* textColorImageButton(int column) const { return swatches_[size_t(column)]; }
  ZKBookSegmentedControl* hashiraSegmentedControl() const { return hashira_; }
  ZKBookSegmentedControl* numberSegmentedControl() const { return number_; }
  ZKBookSegmentedControl* marginSegmentedControl() const { return margin_; }
  ZKBookSegmentedControl* lineSpaceSegmentedControl() const { return lineSpace_; }
  ZKBookSegmentedControl* characterSpaceSegmentedControl() const { return characterSpace_; }
  platform::ProgressIndicator* progressIndicator() const { return progressIndicator_; }
  platform::TextField* progressLabel() const { return progressLabel_; }
  platform::Button* okButton() const { return okButton_; }

 private:
  // Takes no arguments, so any member it depends on has to be stored before the call.
  void updateEnabledStates();

  // A plain pointer that doesn't follow the delegate's lifetime: the delegate must stay alive as
  // long as the sheet may call it.
  ZKPageSettingsWindowControllerDelegate* delegate_ = nullptr;
  bool progress_ = false;
  // Both enabled flags start true, so before any delegate has answered, direction and colour count
  // as changeable.
  bool directionEnabled_ = true;
  bool colorEnabled_ = true;
  platform::TextField* label_ = nullptr;
  // The braces set all four pointers to null; without them the elements would start with
  // indeterminate values.
  std::array<platform::Box*, 4> boxes_{};
  platform::TextField* fontSizeLabel_ = nullptr;
  ZKBookSegmentedControl* fontSize_ = nullptr;
  platform::TextField* textDirectionLabel_ = nullptr;
  ZKBookSegmentedControl* textDirection_ = nullptr;
  platform::TextField* textColorLabel_ = nullptr;
  // Runs parallel to swatches_ by column, so the two arrays must keep the same length and order.
  std::array<platform::Button*, 3> radios_{};
  std::array<platform::Button*, 3> swatches_{};
  ZKBookSegmentedControl* hashira_ = nullptr;
  ZKBookSegmentedControl* number_ = nullptr;
  ZKBookSegmentedControl* margin_ = nullptr;
  ZKBookSegmentedControl* lineSpace_ = nullptr;
  ZKBookSegmentedControl* characterSpace_ = nullptr;
  platform::ProgressIndicator* progressIndicator_ = nullptr;
  platform::TextField* progressLabel_ = nullptr;
  platform::Button* okButton_ = nullptr;
};
