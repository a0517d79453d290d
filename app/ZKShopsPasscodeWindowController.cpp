/*
 * Builds a 496 x 190 titled sheet that asks for a passcode and ends it with 1 or 0. Two text
 * fields share one frame: the checkbox swaps which of them is visible, and an edit in one is
 * copied into the other, so a swap keeps the text. passcode() reads the visible field, so a caller
 * gets the answer whatever the checkbox says.
 */
#include "app/ZKShopsPasscodeWindowController.h"

#include <tuple>

#include "app/ZKSettingsControls.h"
#include "foundation/ZKWindow.h"
#include "platform/ui/Button.h"

using platform::Rect;
namespace C = ZKSettingsControls;

namespace {

// Both fields come from here with the same frame, font and autoresizing mask, so they go on
// covering each other when the window changes size.
template <class F>
std::unique_ptr<F> entryField(platform::TextFieldDelegate* delegate) {
  auto field = std::make_unique<F>(Rect{130, 88, 346, 22});
  field->setEditable(true);
  field->setSelectable(true);
  field->setFont(platform::Font::systemFont(13));
  field->setTextColor(platform::Color::black());
  field->setAlignment(platform::TextAlignment::Left);
  field->setAutoresizingMask(C::kWidth | C::kMinY);
  field->setDelegate(delegate);
  return field;
}

}  // namespace

ZKShopsPasscodeWindowController::ZKShopsPasscodeWindowController() {
  auto window = std::make_unique<ZKWindow>(Rect{0, 0, 496, 190}, platform::WindowStyleMask::Titled);
  // The plain pointer is taken now because setWindow() below moves the unique_ptr away. The view
  // members are likewise plain pointers to controls handed over to the content view.
  window_ = window.get();
  platform::View* content = window->contentView();
  auto message = C::label(Rect{20, 118, 456, 60}, C::text("Shop passcode message"));
  message->setAutoresizingMask(C::kWidth | C::kMinY);
  content->addSubview(std::move(message));
  content->addSubview(C::label(Rect{20, 87, 100, 20}, C::text("Passcode:"), 13, true));
  secureField_ = content->addSubview(entryField<platform::SecureTextField>(this));
  auto clear = entryField<platform::TextField>(this);
  clear->setHidden(true);
  field_ = content->addSubview(std::move(clear));
  auto show = C::checkBox(Rect{128, 56, 338, 18}, C::text("Show Passcode"), this, "showPasscodeButtonSelected:");
  show->setAutoresizingMask(C::kWidth | C::kMinY);
  showPasscodeButton_ = content->addSubview(std::move(show));
  std::tie(cancelButton_, okButton_) = C::addCancelAndOK(content, this, Rect{281, 12, 105, 32}, Rect{386, 12, 96, 32}, C::kMinX | C::kMaxY);
  // Nothing has been typed yet; controlTextDidChange() switches OK on with the first text.
  okButton_->setEnabled(false);
  setWindow(std::move(window));
  // The string must equal the one given to C::checkBox() above, since it links the button to the
  // method.
  registerAction("showPasscodeButtonSelected:", &ZKShopsPasscodeWindowController::showPasscodeButtonSelected);
  registerAction("okButtonSelected:", &ZKShopsPasscodeWindowController::okButtonSelected);
  registerAction("cancelButtonSelected:", &ZKShopsPasscodeWindowController::cancelButtonSelected);
}

// Both fields hold this object as their delegate, so they are detached while it is still whole.
// The body runs before the base class destructors and needs the fields alive.
ZKShopsPasscodeWindowController::~ZKShopsPasscodeWindowController() {
  secureField_->setDelegate(nullptr);
  field_->setDelegate(nullptr);
}

QString ZKShopsPasscodeWindowController::passcode() const {
  // The constructor and the checkbox leave exactly one field visible. If both were shown, the
  // secure one would win.
  if (!secureField_->isHidden()) return secureField_->stringValue();
  if (!field_->isHidden()) return field_->stringValue();
  return QString();
}

void ZKShopsPasscodeWindowController::showPasscodeButtonSelected(QObject*) {
  const bool clear = showPasscodeButton_->state() == platform::ControlState::On;
  secureField_->setHidden(clear);
  field_->setHidden(!clear);
  // Focus follows the swap, so typing goes on in the field that has just become visible.
  window_->makeFirstResponder(clear ? static_cast<platform::TextField*>(field_) : secureField_);
}

void ZKShopsPasscodeWindowController::controlTextDidChange(platform::TextField* edited) {
  // The pointer tells which way to copy. Any other control returns before OK's state is touched.
  if (edited == secureField_) field_->setStringValue(secureField_->stringValue());
  else if (edited == field_) secureField_->setStringValue(field_->stringValue());
  else return;
  // Only the length counts, as nothing is trimmed: a single blank enables OK, and deleting the
  // last character disables it again.
  okButton_->setEnabled(!edited->stringValue().isEmpty());
}

void ZKShopsPasscodeWindowController::okButtonSelected(QObject*) { window_->endSheetWithResponse(1); }

void ZKShopsPasscodeWindowController::cancelButtonSelected(QObject*) { window_->endSheetWithResponse(0); }
