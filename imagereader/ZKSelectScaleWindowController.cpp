/*
 * Runs a sheet for choosing a zoom from fixed rows, with two buttons that zoom without closing it.
 * The three tables hold each row's text, action, tag and answer code, and rowAt looks rows up for
 * the list callbacks. Whether a fit or scale row is enabled or ticked is not known here: a
 * throwaway menu item with the row's action and tag is put to responder_, whose validation
 * answers. Zoom commands go to target_ instead, and the list is reloaded afterwards to ask again.
 */
#include "imagereader/ZKSelectScaleWindowController.h"

#include "foundation/ZKWindow.h"
#include "imagereader/ZKBookPlayerButton.h"
#include "imagereader/ZKImageReaderStrings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Menu.h"

using namespace platform;

namespace {

struct Row {
  const char* text;    // null: a separator
  const char* action;  // null: no probe item
  qint64 tag;
  qint64 response;
};

// The three fits share tag 0 and differ by action. The closing row of nulls is the separator.
constexpr Row kFits[] = {{"Select Scale Fit", "setPageFitAll:", 0, 100},
                         {"Select Scale Fit Vertical", "setPageFitVertical:", 0, 101},
                         {"Select Scale Fit Horizontal", "setPageFitHorizontal:", 0, 102},
                         {nullptr, nullptr, 0, 0}};
// No action means no probe item, so this entry is enabled without asking the responder and is
// never ticked.
constexpr Row kType[] = {{"Select Scale Type", nullptr, 0, 200}, {nullptr, nullptr, 0, 0}};
// These rows share one action, so the tag, the zoom in per cent, tells them apart. The code is 300
// plus the row: row 3, 75 per cent, answers 303.
constexpr Row kScales[] = {
    {"Select Scale 200", "selectScale:", 200, 300}, {"Select Scale 150", "selectScale:", 150, 301},
    {"Select Scale 100", "selectScale:", 100, 302}, {"Select Scale 75", "selectScale:", 75, 303},
    {"Select Scale 50", "selectScale:", 50, 304},   {"Select Scale 25", "selectScale:", 25, 305}};

// Holds the bounds check for the tables: null for a negative row, a row past the table's end or an
// unknown section, which callers must test.
const Row* rowAt(qint64 row, qint64 section) {
  if (row < 0) return nullptr;
  switch (section) {
    case 0:
      return row < qint64(std::size(kFits)) ? &kFits[row] : nullptr;
    case 1:
      return row < qint64(std::size(kType)) ? &kType[row] : nullptr;
    case 2:
      return row < qint64(std::size(kScales)) ? &kScales[row] : nullptr;
    default:
      return nullptr;
  }
}

}  // namespace

ZKSelectScaleWindowController::ZKSelectScaleWindowController() {
  auto window = std::make_unique<ZKWindow>(Rect{0, 0, 320, 318}, WindowStyleMask::Borderless);
  window->setAcceptsMouseMovedEvents(true);
  View* content = window->contentView();

  auto list = std::make_unique<ZKMenuTableView>(Rect{0, 54, 320, 264});
  list->setDataSource(this);
  list->setDelegate(this);
  menuTableView_ = content->addSubview(std::move(list));

  auto player = [&](const Rect& frame, const char* image,
                    void (ZKSelectScaleWindowController::*action)(QObject*), const char* selector) {
    auto b = std::make_unique<ZKBookPlayerButton>(frame);
    b->setAutoresizingMask(AutoresizingMask::MaxXMargin | AutoresizingMask::MaxYMargin);
    b->setImageName(QString::fromLatin1(image));
    b->setTarget(this);
    b->setAction(Selector(selector));
    // The button carries the action by name only; registering the member function under the same
    // name lets this object answer it.
    registerAction(selector, action);
    return content->addSubview(std::move(b));
  };
  zoomInButton_ = player({14, 14, 32, 32}, "player_zoomin",
                         &ZKSelectScaleWindowController::zoomInButtonSelected, "zoomInButtonSelected:");
  zoomOutButton_ = player({46, 14, 32, 32}, "player_zoomout",
                          &ZKSelectScaleWindowController::zoomOutButtonSelected, "zoomOutButtonSelected:");

  auto close = std::make_unique<Button>(Rect{195, 13, 111, 32});
  close->setTitle(ZKImageReaderLocalizedString(QStringLiteral("Close")));
  close->setAutoresizingMask(AutoresizingMask::MinXMargin | AutoresizingMask::MaxYMargin);
  close->setActionHandler([this](Control*) { cancelButtonSelected(); });
  cancelButton_ = content->addSubview(std::move(close));
  setWindow(std::move(window));
  menuTableView_->reloadItems();
}

ZKSelectScaleWindowController::~ZKSelectScaleWindowController() {
  clearWeakReferences();
  // The list is still in the window's view tree at this point, so its pointers to this object are
  // cleared before the object goes.
  menuTableView_->setDataSource(nullptr);
  menuTableView_->setDelegate(nullptr);
}

void ZKSelectScaleWindowController::zoom(const std::optional<Selector>& selector) {
  Responder* t = target_.get();
  if (!t || !selector || !t->respondsToSelector(*selector)) return;
  sendAction(selector, t, nullptr);
  // The zoom may have changed which scale is current, so the rows' ticks and enabled states are
  // asked for again.
  menuTableView_->reloadItems();
}

void ZKSelectScaleWindowController::zoomInButtonSelected(QObject*) {
  zoom(zoomInSelector_);
}
void ZKSelectScaleWindowController::zoomOutButtonSelected(QObject*) {
  zoom(zoomOutSelector_);
}
void ZKSelectScaleWindowController::cancelButtonSelected(QObject*) {
  end(0);
}

qint64 ZKSelectScaleWindowController::responseAtRow(qint64 row, qint64 section) {
  const Row* r = rowAt(row, section);
  return r ? r->response : 0;
}

// Built anew for each question and never shown; the caller owns it. Null for separators and for
// the typed-scale row.
std::unique_ptr<MenuItem> ZKSelectScaleWindowController::probeItemAtRow(qint64 row, qint64 section) {
  const Row* r = rowAt(row, section);
  if (!r || !r->action) return nullptr;
  auto item = std::make_unique<MenuItem>(QStringLiteral("dummy"), Selector(r->action), QString());
  item->setTag(r->tag);
  return item;
}

qint64 ZKSelectScaleWindowController::menuTableViewNumberOfRowsAtSection(ZKMenuTableView*, qint64 section) {
  switch (section) {
    case 0:
      return qint64(std::size(kFits));
    case 1:
      return qint64(std::size(kType));
    case 2:
      return qint64(std::size(kScales));
    default:
      return 0;
  }
}

QString ZKSelectScaleWindowController::menuTableViewItemText(ZKMenuTableView*, qint64 row, qint64 section) {
  const Row* r = rowAt(row, section);
  return r && r->text ? ZKImageReaderLocalizedString(QString::fromLatin1(r->text)) : QString();
}

bool ZKSelectScaleWindowController::menuTableViewIsItemEnabled(ZKMenuTableView*, qint64 row, qint64 section) {
  const Row* r = rowAt(row, section);
  if (!r || !r->text) return false;
  auto item = probeItemAtRow(row, section);
  if (!item) return true;  // the typed-scale entry
  Responder* who = responder_.get();
  // A responder that gives no verdict leaves the row enabled; with no responder at all the row is
  // disabled.
  return who ? who->validateMenuItem(item.get()).value_or(true) : false;
}

bool ZKSelectScaleWindowController::menuTableViewIsItemOn(ZKMenuTableView*, qint64 row, qint64 section) {
  auto item = probeItemAtRow(row, section);
  Responder* who = responder_.get();
  if (!item || !who) return false;
  // Called for its effect on the item: the responder can set the state while validating, and the
  // returned verdict is not needed here.
  who->validateMenuItem(item.get());
  return item->state() == MenuItem::On;
}

void ZKSelectScaleWindowController::menuTableViewItemDidSelect(ZKMenuTableView*, qint64 row, qint64 section) {
  end(responseAtRow(row, section));
}

void ZKSelectScaleWindowController::end(qint64 code) {
  if (auto* w = dynamic_cast<ZKWindow*>(window())) w->endSheetWithResponse(code);
}
