#include "app/ZKIJGWindowController.h"

#include "app/ZKTextWindowParts.h"
#include "foundation/ZKNUtilityAdditions.h"
#include "foundation/ZKWindow.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

using namespace platform;

ZKIJGWindowController::ZKIJGWindowController() {
  namespace parts = ZKTextWindowParts;
  auto window = std::make_unique<ZKWindow>(Rect{0, 0, parts::kWidth, parts::kHeight}, parts::styleMask());
  window->setTitle(ZKLocalizedString(QStringLiteral("IJG License")));
  View* content = window->contentView();
  const Size size = content->frame().size;
  textView_ = content->addSubview(
      parts::resourceTextView(Rect{0, 45, size.width, size.height - 45}, QStringLiteral("IJG_LICENSE")));
  okButton_ = content->addSubview(parts::okButton(370, this));
  registerAction("okButtonSelected:", &ZKIJGWindowController::okButtonSelected);
  setWindow(std::move(window));
}

ZKIJGWindowController::~ZKIJGWindowController() { clearWeakReferences(); }

void ZKIJGWindowController::okButtonSelected(QObject*) {
  if (auto* w = dynamic_cast<ZKWindow*>(window())) w->endSheetWithResponse(1);
}
