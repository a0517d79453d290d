#include "app/ZKCopyrightsWindowController.h"

#include "app/ZKApplicationDefaults.h"
#include "app/ZKTextWindowParts.h"
#include "foundation/ZKNUtilityAdditions.h"
#include "foundation/ZKWindow.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

using namespace platform;

ZKCopyrightsWindowController::ZKCopyrightsWindowController() {
  namespace parts = ZKTextWindowParts;
  auto window = std::make_unique<ZKWindow>(Rect{0, 0, parts::kWidth, parts::kHeight}, parts::styleMask());
  window->setTitle(ZKLocalizedString(QStringLiteral("About Copyright")));
  View* content = window->contentView();
  const Size size = content->frame().size;
  textView_ = content->addSubview(
      parts::resourceTextView(Rect{0, 45, size.width, size.height - 45}, QStringLiteral("Copyright")));
  borderView_ = content->addSubview(parts::borderLine(Rect{0, 44, 480, 1}));

  auto check = std::make_unique<Button>(Rect{18, 13, 352, 18}, ButtonType::Switch);
  check->setAutoresizingMask(AutoresizingMask::MaxXMargin | AutoresizingMask::MinYMargin);
  check->setTitle(ZKLocalizedString(QStringLiteral("Do not show this window again")));
  check->setTarget(this);
  check->setAction(QByteArray("displayWindowCheckChanged:"));
  // The stored flag says "show", the box says "do not show", so they are opposites: a stored true
  // gives an unticked box, and unticking it later stores true again.
  check->setState(UserDefaults::standardUserDefaults().boolForKey(ZKVisibleCopyrightKey) ? ControlState::Off
                                                                                          : ControlState::On);
  displayWindowCheck_ = content->addSubview(std::move(check));
  okButton_ = content->addSubview(parts::okButton(370, this));
  registerAction("okButtonSelected:", &ZKCopyrightsWindowController::okButtonSelected);
  registerAction("displayWindowCheckChanged:", &ZKCopyrightsWindowController::displayWindowCheckChanged);
  window->center();
  // The move leaves the local pointer empty, so centring has to come before it.
  setWindow(std::move(window));
}

ZKCopyrightsWindowController::~ZKCopyrightsWindowController() { clearWeakReferences(); }

void ZKCopyrightsWindowController::setSheet(bool sheet) {
  if (sheet == sheet_) return;
  sheet_ = sheet;
  displayWindowCheck_->setHidden(sheet);
}

void ZKCopyrightsWindowController::okButtonSelected(QObject*) {
  // A sheet ends with response 1 and must not stop a modal loop it did not start. Outside a sheet,
  // the loop is stopped and the window then taken off the screen.
  if (isSheet()) {
    if (auto* w = dynamic_cast<ZKWindow*>(window())) w->endSheetWithResponse(1);
    return;
  }
  Application::shared().stopModal();
  window()->orderOut();
}

void ZKCopyrightsWindowController::displayWindowCheckChanged(QObject*) {
  UserDefaults::standardUserDefaults().setBool(displayWindowCheck_->state() == ControlState::Off,
                                               ZKVisibleCopyrightKey);
}
