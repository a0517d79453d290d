/*
 * Builds the licence sheet: a read-only, selectable text view above a separator line and an OK
 * button. The terms are loaded from a resource when the controller is constructed, and OK ends the
 * sheet with response 1. There is no way to decline here, so a caller learns just that the sheet
 * was closed.
 */
#include "app/ZKEULAWindowController.h"

#include "app/ZKTextWindowParts.h"
#include "foundation/ZKWindow.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

using namespace platform;

ZKEULAWindowController::ZKEULAWindowController() {
  namespace parts = ZKTextWindowParts;
  auto window = std::make_unique<ZKWindow>(Rect{0, 0, parts::kWidth, parts::kHeight}, parts::styleMask());
  View* content = window->contentView();
  auto text = std::make_unique<TextView>(Rect{0, 45, 480, 225});
  text->setEditable(false);
  text->setSelectable(true);
  text->setAutoresizingMask(AutoresizingMask::WidthSizable | AutoresizingMask::HeightSizable);
  // Shown as rich text: the terms are a local page with no scripts or links to follow.
  text->setRichText(parts::resourceText(QStringLiteral("EULA_MAC_JP"), QStringLiteral("html"), QStringLiteral("License")));
  textView_ = content->addSubview(std::move(text));
  borderView_ = content->addSubview(parts::borderLine(Rect{0, 45, 480, 1}));
  okButton_ = content->addSubview(parts::okButton(372, this));
  registerAction("okButtonSelected:", &ZKEULAWindowController::okButtonSelected);
  setWindow(std::move(window));
}

ZKEULAWindowController::~ZKEULAWindowController() { clearWeakReferences(); }

void ZKEULAWindowController::okButtonSelected(QObject*) {
  // Ending a sheet needs the ZKWindow type, so the cast comes first; with no window or another
  // kind, the click does nothing.
  if (auto* w = dynamic_cast<ZKWindow*>(window())) w->endSheetWithResponse(1);
}
