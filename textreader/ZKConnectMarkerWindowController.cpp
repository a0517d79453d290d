#include "textreader/ZKConnectMarkerWindowController.h"

#include "platform/core/Bundle.h"
#include "platform/core/NotificationCenter.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

namespace {

QString text(const char* key) {
  return platform::Bundle::mainBundle().localizedStringForKey(QString::fromUtf8(key), QString(),
                                                              QStringLiteral("TextReader"));
}

}  // namespace

ZKConnectMarkerWindowController::ZKConnectMarkerWindowController(int closeCode) : closeCode_(closeCode) {
  using namespace platform::WindowStyleMask;
  setWindow(std::make_unique<platform::Window>(platform::Rect{0, 0, 360, 120}, Titled | Closable));
  auto label = std::make_unique<platform::TextField>(platform::Rect{18, 70, 324, 17});
  label->setDrawsBackground(false);
  label->setBordered(false);
  label->setBezeled(false);
  label->setEditable(false);
  label->setSelectable(false);
  label->setFont(platform::Font::systemFont(13));
  label->setTextColor(platform::Color::black());
  label->setAlignment(platform::TextAlignment::Left);
  label->setStringValue(text("Connect Marker Message"));
  label_ = window()->contentView()->addSubview(std::move(label));
  registerAction("windowWillClose:", &ZKConnectMarkerWindowController::windowWillClose);
  // Only this dialog's window: another window closing never ends the run.
  platform::NotificationCenter::defaultCenter().addObserver(
      this, platform::WindowWillCloseNotification, window(),
      [this](const platform::Notification&) { windowWillClose(nullptr); });
}

ZKConnectMarkerWindowController::~ZKConnectMarkerWindowController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void ZKConnectMarkerWindowController::windowWillClose(QObject*) {
  platform::Application::shared().stopModalWithCode(closeCode_);
}

platform::Button* ZKConnectMarkerWindowController::addButton(const char* titleKey,
                                                             const platform::Rect& frame, const char* action,
                                                             int code) {
  using namespace platform::AutoresizingMask;
  auto button = std::make_unique<platform::Button>(frame);
  button->setTitle(text(titleKey));
  button->setAutoresizingMask(MinXMargin | MaxYMargin);
  registerAction(action, [code](QObject*) { platform::Application::shared().stopModalWithCode(code); });
  button->setTarget(this);
  button->setAction(platform::Selector(action));
  return window()->contentView()->addSubview(std::move(button));
}

ZKConnectMarkerOneWindowController::ZKConnectMarkerOneWindowController()
    : ZKConnectMarkerWindowController(2) {
  connectButton_ = addButton("Connect", {14, 15, 160, 32}, "connectButtonSelected:", 0);
  notConnectButton_ = addButton("Not Connect", {186, 15, 160, 32}, "notConnectButtonSelected:", 1);
}

ZKConnectMarkerTwoWindowController::ZKConnectMarkerTwoWindowController()
    : ZKConnectMarkerWindowController(3) {
  connectBeforeButton_ = addButton("Connect Before", {14, 15, 100, 32}, "connectBeforeButtonSelected:", 1);
  connectBothButton_ = addButton("Connect Both", {130, 15, 100, 32}, "connectBothButtonSelected:", 2);
  connectAfterButton_ = addButton("Connect After", {246, 15, 100, 32}, "connectAfterButtonSelected:", 0);
}
