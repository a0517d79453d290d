/*
 * Runs the sheet that lists the shops, writing each choice straight to the organizer or the user
 * defaults. The constructor records the selected shop and the always-use flag, and
 * cancelButtonSelected() writes them back. Whether the other shops are expanded is kept in the
 * organizer: showOtherShops() and hideOtherShops() change it, reload the table and call
 * updateWindowRect() to fit the sheet. Organizer updates arrive as notifications and reload the
 * table too.
 */
#include "app/ZKShopsWindowController.h"

#include <tuple>

#include "app/ZKSettingsControls.h"
#include "app/ZKSettingsShopSectionTableCellView.h"
#include "app/ZKShopsOrganizer.h"
#include "foundation/ZKWindow.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"

using platform::Rect;
namespace C = ZKSettingsControls;

ZKShopsWindowController::ZKShopsWindowController() {
  // The sheet opens in the state the organizer remembers. The pairs of heights and positions below
  // are repeated in updateWindowRect(), so change them in both places.
  const bool expanded = organizer().shouldExpandOtherShops();
  using namespace platform::WindowStyleMask;
  auto window = std::make_unique<ZKWindow>(Rect{0, 0, 480, expanded ? 260.0 : 200.0}, Titled);
  window_ = window.get();
  platform::View* content = window->contentView();

  auto label = C::label(Rect{20, expanded ? 228.0 : 168.0, 440, 20}, C::text("Shop shops message"));
  label->setAutoresizingMask(C::kMaxX | C::kMaxY);
  shopTextLabel_ = content->addSubview(std::move(label));
  // The table is handed back through &shopsTableView_, while the returned scroll view goes into
  // the content view. This object is passed twice, as data source and as delegate, and the
  // destructor clears both.
  auto scroll = C::list(Rect{20, 67, 440, expanded ? 150.0 : 90.0}, &shopsTableView_, this, this, 32);
  scroll->setAutoresizingMask(C::kWidth | C::kMaxY);
  shopsScrollView_ = content->addSubview(std::move(scroll));
  auto check = C::checkBox(Rect{20, 44, 305, 18}, C::text("Always Use Selected Shop"), this,
                           "alwaysUseSelectedShopButtonSelected:");
  check->setAutoresizingMask(C::kMaxX | C::kMaxY);
  alwaysUseSelectedShopButton_ = content->addSubview(std::move(check));
  std::tie(cancelButton_, okButton_) = C::addCancelAndOK(content, this, Rect{280, 12, 105, 32}, Rect{380, 12, 85, 32}, C::kMinX | C::kMaxY);
  setWindow(std::move(window));

  registerAction("alwaysUseSelectedShopButtonSelected:", &ZKShopsWindowController::alwaysUseSelectedShopButtonSelected);
  registerAction("okButtonSelected:", &ZKShopsWindowController::okButtonSelected);
  registerAction("cancelButtonSelected:", &ZKShopsWindowController::cancelButtonSelected);
  // The sender comes as a bare QObject, so the cast lets shop cells through and drops anything
  // else, null included.
  registerAction("shopButtonInCellSelected:", [this](QObject* sender) {
    if (auto* cell = dynamic_cast<ZKSettingsShopTableCellView*>(sender)) shopButtonInCellSelected(cell);
  });

  // These two values must be read before the user can change anything, because Cancel restores
  // exactly them.
  initialSelectedShopIdentifier_ = organizer().selectedShopIdentifier();
  initialAlwaysUseSelected_ = alwaysUseSelected();
  alwaysUseSelectedShopButton_->setState(initialAlwaysUseSelected_ ? platform::ControlState::On
                                                                   : platform::ControlState::Off);
  // Observing starts before the reordering below, so an update posted by it would not be missed.
  // The explicit reloadData() fills the table even if none is posted.
  platform::NotificationCenter::defaultCenter().addObserver(
      this, ZKShopsOrganizerDidUpdateShopInfosNotification, nullptr,
      [this](const platform::Notification& n) { shopsOrganizerDidUpdateShopInfos(n); });
  organizer().updateOrderOfShopInfos();
  shopsTableView_->reloadData();
}

// The notification handler captures this object and the table points back to it, so both ties are
// cut here; a later update or table query would otherwise reach a destroyed controller.
ZKShopsWindowController::~ZKShopsWindowController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  shopsTableView_->setDataSource(nullptr);
  shopsTableView_->setDelegate(nullptr);
}

bool ZKShopsWindowController::alwaysUseSelected() const {
  return platform::UserDefaults::standardUserDefaults().boolForKey(ZKAlwaysUseSelectedShopKey);
}

void ZKShopsWindowController::setAlwaysUseSelected(bool use) {
  // An unchanged value posts nothing, so Cancel stays silent when the flag was never touched.
  if (use == alwaysUseSelected()) return;
  // The value is stored before the notification goes out, so an observer that reads the default
  // finds the new one.
  platform::UserDefaults::standardUserDefaults().setBool(use, ZKAlwaysUseSelectedShopKey);
  platform::NotificationCenter::defaultCenter().postNotificationName(
      ZKShopsWindowControllerDidSelectAlwaysUseShopButtonNotification, this);
}

void ZKShopsWindowController::alwaysUseSelectedShopButtonSelected(QObject*) {
  setAlwaysUseSelected(alwaysUseSelectedShopButton_->state() == platform::ControlState::On);
}

void ZKShopsWindowController::okButtonSelected(QObject*) { window_->endSheetWithResponse(1); }

// Choices were already in effect, so they are undone before the sheet ends, and whoever handles
// the response sees the old values. The expanded state is not part of what is restored.
void ZKShopsWindowController::cancelButtonSelected(QObject*) {
  organizer().setSelectedShopIdentifier(initialSelectedShopIdentifier_);
  setAlwaysUseSelected(initialAlwaysUseSelected_);
  window_->endSheetWithResponse(0);
}

void ZKShopsWindowController::shopsOrganizerDidUpdateShopInfos(const platform::Notification&) {
  shopsTableView_->reloadData();
}

void ZKShopsWindowController::shopButtonInCellSelected(ZKSettingsShopTableCellView* cell) {
  // A cell whose dealerID() is ZKNotSet must not replace the current selection.
  if (!cell || cell->dealerID() == ZKNotSet) return;
  organizer().setSelectedShopIdentifier(cell->dealerID());
  updateShopRadioButtons();
}

// A null cell is accepted: only the cell's own state is skipped, while the list and the window
// still change. The organizer's flag is set before updateWindowRect(), which reads it back from
// there.
void ZKShopsWindowController::showOtherShops(ZKSettingsShopSectionTableCellView* cell) {
  if (cell) cell->setExpanded(true);
  organizer().setShouldExpandOtherShops(true);
  shopsTableView_->reloadData();
  updateWindowRect();
}

void ZKShopsWindowController::hideOtherShops(ZKSettingsShopSectionTableCellView* cell) {
  if (cell) cell->setExpanded(false);
  organizer().setShouldExpandOtherShops(false);
  shopsTableView_->reloadData();
  updateWindowRect();
}

// The three values differ by 60 points between the states, which keeps the layout together: the
// list's top is at 67 + 150 = 217 with the label at 228, or at 67 + 90 = 157 with the label at
// 168, a gap of 11 both times.
void ZKShopsWindowController::updateWindowRect() {
  const bool expanded = organizer().shouldExpandOtherShops();
  // The content's height changes; the frame keeps its origin and width.
  Rect content = window_->contentRectForFrameRect(window_->frame());
  content.size.height = expanded ? 260 : 200;
  Rect frame = window_->frame();
  // The window converts the size back, so the frame again includes whatever it adds around the
  // content.
  frame.size = window_->frameRectForContentRect(content).size;
  Rect label = shopTextLabel_->frame();
  label.origin.y = expanded ? 228 : 168;
  Rect scroll = shopsScrollView_->frame();
  scroll.size.height = expanded ? 150 : 90;
  // The label and list frames were worked out before the resize and are applied after it, so they
  // override whatever autoresizing does to the two views.
  window_->setFrame(frame, true, true);
  shopTextLabel_->setFrame(label);
  shopsScrollView_->setFrame(scroll);
}
