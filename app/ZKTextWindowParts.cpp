/*
 * Makes ready-configured views for plain text windows. Each maker returns a new object that the
 * caller owns and places, and nothing is kept between calls. resourceTextView() takes its content
 * from resourceText(), which answers a null string on failure, so a missing resource gives an
 * empty view instead of an error.
 */
#include "app/ZKTextWindowParts.h"

#include <QFile>

#include "foundation/ZKNUtilityAdditions.h"
#include "platform/core/Bundle.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace ZKTextWindowParts {

uint64_t styleMask() { return WindowStyleMask::Titled | WindowStyleMask::Closable; }

std::unique_ptr<TextField> label(const Rect& frame, double fontSize, bool bold) {
  auto field = std::make_unique<TextField>(frame);
  field->setDrawsBackground(false);
  field->setBordered(false);
  field->setBezeled(false);
  field->setEditable(false);
  field->setSelectable(false);
  // A white level of 0 is black; on the same scale the 0.667 in borderLine() is a light gray.
  field->setTextColor(Color::white(0));
  field->setAlignment(TextAlignment::Center);
  field->setFont(bold ? Font::boldSystemFont(fontSize) : Font::systemFont(fontSize));
  return field;
}

// A resource that is missing and one that cannot be opened give the same null string, so callers
// cannot tell them apart. Bytes that are not valid UTF-8 become replacement characters and do not
// make the call fail.
QString resourceText(const QString& name, const QString& type, const QString& subdirectory) {
  const QString path = Bundle::mainBundle().pathForResource(name, type, subdirectory);
  if (path.isNull()) return QString();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(file.readAll());
}

std::unique_ptr<TextView> resourceTextView(const Rect& frame, const QString& resource) {
  auto text = std::make_unique<TextView>(frame);
  text->setEditable(false);
  // Not editable but still selectable, so the reader can copy from the text.
  text->setSelectable(true);
  text->setTextContainerInset({8, 6});
  // The type is fixed, so pass the name without its extension: "Licence" looks for Licence.txt.
  text->setString(resourceText(resource, QStringLiteral("txt")));
  text->setAutoresizingMask(AutoresizingMask::WidthSizable | AutoresizingMask::HeightSizable);
  return text;
}

// Only x is free; the fixed y and size keep the button alike in each window. The target has to
// handle the action name set below.
std::unique_ptr<Button> okButton(double x, Responder* target) {
  auto button = std::make_unique<Button>(Rect{x, 5, 96, 32});
  button->setTitle(ZKLocalizedString(QStringLiteral("OK")));
  button->setKeyEquivalent(QStringLiteral("\r"));
  button->setTarget(target);
  button->setAction(QByteArray("okButtonSelected:"));
  button->setAutoresizingMask(AutoresizingMask::MinXMargin | AutoresizingMask::MaxYMargin);
  return button;
}

std::unique_ptr<View> borderLine(const Rect& frame) {
  auto line = std::make_unique<View>(frame);
  // The layer is requested first because the next line uses layer() without a null check.
  line->setWantsLayer(true);
  line->layer()->setBackgroundColor(Color::white(0.667));
  line->setAutoresizingMask(AutoresizingMask::WidthSizable | AutoresizingMask::MaxYMargin);
  return line;
}

}  // namespace ZKTextWindowParts
