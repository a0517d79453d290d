#pragma once

#include "platform/graphics/Text.h"
#include "platform/ui/TextField.h"

// A read-only text field, the label of the application's drawn controls.
// It lets clicks pass through to the views beneath unless
// userInteractionEnabled is set. The cell settings of the platform (line
// break mode, wrapping, highlight) are kept here.
class ZKTextLabel : public platform::TextField {
  Q_OBJECT
 public:
  explicit ZKTextLabel(const platform::Rect& frame = {});

  bool userInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool enabled);
  platform::View* hitTest(platform::Point point) override;

  platform::LineBreakMode lineBreakMode() const { return lineBreakMode_; }
  void setLineBreakMode(platform::LineBreakMode mode);
  bool wraps() const { return wraps_; }
  void setWraps(bool wraps) { wraps_ = wraps; }
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted) { highlighted_ = highlighted; }

  // The whole text, also while a truncated form is shown.
  QString stringValue() const override { return text_; }
  void setStringValue(const QString& text) override;
  // What the field shows: the text shortened to the width as the line break
  // mode says.
  QString shownText() const;
  void setFont(const platform::Font& font) override;
  void setFrame(const platform::Rect& frame) override;

 private:
  void updateShownText();

  QString text_ = QStringLiteral("");
  bool userInteractionEnabled_ = false;
  platform::LineBreakMode lineBreakMode_ = platform::LineBreakMode::Clipping;
  bool wraps_ = false;
  bool highlighted_ = false;
};
