#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "platform/graphics/Image.h"
#include "platform/ui/Responder.h"

class ZKBookInformationPane;
class ZKButton;
class ZKNBook;

namespace platform {
class ToolbarDelegate;
class ToolbarItem;
class View;
class Window;
}  // namespace platform

// What both readers' toolbars share: the pictures of the application's
// resources, the buttons, the slider item and finding, adding and removing
// items by identifier on a window's toolbar.
class ZKExposeViewControllerDelegate;
namespace platform {
class Popover;
}  // namespace platform

namespace ZKReaderToolbar {

// Gives the window a small icon-only toolbar named by the book's ID
// ("bookWindowToolbar" without one), filled by the delegate.
void prepare(platform::Window* window, const std::shared_ptr<ZKNBook>& book,
             platform::ToolbarDelegate* delegate);

// Places a new book window one cascade step from the shown book windows,
// within the visible screen.
void cascade(platform::Window* window);

// A picture of the resources ("Play" is Play.png); none for an empty name
// or a missing file.
platform::Image picture(const QString& name);

struct ButtonLook {
  QString image, selected, enabled;
  platform::Selector action;
  QString toolTip;
};
// A 37 x 24 button of frame type 1 with the look's pictures, sending its
// action to the target.
std::unique_ptr<ZKButton> button(const ButtonLook& look, platform::Responder* target);

// An item showing the slider at its place in the toolbar, 100 to any width
// and 20 high; the slider stays its owner's.
std::shared_ptr<platform::ToolbarItem> sliderItem(const QString& identifier, platform::View* slider);

// The index of the first item with the identifier on the window's toolbar;
// -1 for none.
qint64 indexOf(platform::Window* window, const QString& identifier);
// That item's view when it is a button.
ZKButton* buttonOf(platform::Window* window, const QString& identifier);
// Puts the item at the anchor's index plus offset, unless it is there or
// the anchor is not.
void insert(platform::Window* window, const QString& identifier, const QString& anchor, qint64 offset);
void remove(platform::Window* window, const QString& identifier);

// Docks the pane's view 280 wide at the content view's right edge, the pane
// showing the book, or takes it away (the pane keeps its view). Nothing
// without a pane view or content view.
void dockPane(ZKBookInformationPane* pane, platform::View* content, const std::shared_ptr<ZKNBook>& book,
              bool visible);

// Shows a fresh window overview for the delegate in a transient 800 x 600
// popover below the anchor; the popover is made once and kept.
void showOverview(std::unique_ptr<platform::Popover>& popover, ZKExposeViewControllerDelegate* delegate,
                  platform::View* anchor);

}  // namespace ZKReaderToolbar
