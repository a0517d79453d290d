#include "foundation/ZKTextLabel.h"

#include <QLineEdit>

using namespace platform;

namespace {
// QLineEdit keeps this much room on each side of its text.
constexpr double kLineEditMargin = 2;
}  // namespace

ZKTextLabel::ZKTextLabel(const Rect& frame) : TextField(frame) {
  setDrawsBackground(false);
  setBordered(false);
  setBezeled(false);
  setEditable(false);
  setSelectable(false);
  TextField::setFont(Font::systemFont(13));
  setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

void ZKTextLabel::setUserInteractionEnabled(bool enabled) {
  userInteractionEnabled_ = enabled;
  setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
}

View* ZKTextLabel::hitTest(Point point) { return userInteractionEnabled_ ? TextField::hitTest(point) : nullptr; }

void ZKTextLabel::setLineBreakMode(LineBreakMode mode) {
  lineBreakMode_ = mode;
  updateShownText();
}

void ZKTextLabel::setStringValue(const QString& text) {
  text_ = text.isNull() ? QStringLiteral("") : text;
  updateShownText();
}

QString ZKTextLabel::shownText() const { return lineEdit()->text(); }

void ZKTextLabel::setFont(const Font& font) {
  TextField::setFont(font);
  updateShownText();
}

void ZKTextLabel::setFrame(const Rect& frame) {
  TextField::setFrame(frame);
  updateShownText();
}

void ZKTextLabel::updateShownText() {
  QString shown = text_;
  const bool truncating = lineBreakMode_ == LineBreakMode::TruncatingHead ||
                          lineBreakMode_ == LineBreakMode::TruncatingTail ||
                          lineBreakMode_ == LineBreakMode::TruncatingMiddle;
  if (truncating && !font().isNull())
    shown = truncatedText(text_, std::max(0.0, frame().width() - 2 * kLineEditMargin), lineBreakMode_, font());
  if (shown != lineEdit()->text()) TextField::setStringValue(shown);
}
