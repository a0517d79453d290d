/*
 * Builds the sheet's window in code and hands it to the window controller. The subviews belong to
 * the content view; the members only point at them. A press of either button ends the sheet or
 * reaches the subclass, which fills the range text and reads the field.
 */
#include "imagereader/ZKNumberSheet.h"

#include <functional>
#include <memory>

#include "foundation/ZKWindow.h"
#include "imagereader/ZKImageReaderStrings.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"

using namespace platform;

namespace {

// Starts empty; the caller sets the text, as the range label's text depends on the subclass.
std::unique_ptr<TextField> staticLabel(const Rect& frame) {
  auto label = TextField::labelWithString(QString());
  label->setFrame(frame);
  label->setFont(Font::systemFont(13));
  label->setTextColor(Color::black());
  label->setAlignment(TextAlignment::Center);
  return label;
}

}  // namespace

ZKNumberSheet::ZKNumberSheet(const QString& labelKey) {
  auto window = std::make_unique<ZKWindow>(Rect{0, 0, 360, 97}, WindowStyleMask::Titled);
  View* content = window->contentView();

  auto text = staticLabel({17, 60, 81, 17});
  text->setStringValue(ZKImageReaderLocalizedString(labelKey));
  label_ = content->addSubview(std::move(text));

  auto entry = std::make_unique<TextField>(Rect{103, 57, 96, 22});
  entry->setEditable(true);
  entry->setSelectable(true);
  entry->setFont(Font::systemFont(13));
  entry->setTextColor(Color::black());
  entry->setAlignment(TextAlignment::Left);
  entry->setAutoresizingMask(AutoresizingMask::WidthSizable | AutoresizingMask::MinYMargin);
  field_ = content->addSubview(std::move(entry));

  rangeLabel_ = content->addSubview(staticLabel({204, 60, 139, 17}));

  // The handler drops the sending control, so the actions run with their default null sender.
  auto button = [&](const Rect& frame, const QString& key, const QString& equivalent,
                    std::function<void()> action) {
    auto b = std::make_unique<Button>(frame);
    b->setTitle(ZKImageReaderLocalizedString(key));
    b->setKeyEquivalent(equivalent);
    b->setAutoresizingMask(AutoresizingMask::MinXMargin | AutoresizingMask::MaxYMargin);
    b->setActionHandler([action = std::move(action)](Control*) { action(); });
    return content->addSubview(std::move(b));
  };
  cancelButton_ = button({145, 12, 105, 32}, QStringLiteral("Cancel"), QStringLiteral("\x1b"),
                         [this] { cancelButtonSelected(); });
  // The virtual call happens at the press, not during construction, so it reaches the subclass's
  // override.
  okButton_ =
      button({250, 12, 96, 32}, QStringLiteral("OK"), QStringLiteral("\r"), [this] { okButtonSelected(); });
  // Comes last because `content` is borrowed from the window until it is handed over.
  setWindow(std::move(window));
}

ZKNumberSheet::~ZKNumberSheet() = default;

void ZKNumberSheet::end(qint64 code) {
  // Without a ZKWindow the cast gives null and the code goes nowhere.
  if (auto* w = dynamic_cast<ZKWindow*>(window())) w->endSheetWithResponse(code);
}
