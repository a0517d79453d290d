#pragma once

#include <QString>
#include <QVariant>

#include <optional>

#include "platform/graphics/Font.h"
#include "platform/graphics/Text.h"
#include "platform/ui/View.h"

namespace platform {

// A view that sends an action to a target when the user changes it.
class Control : public View {
  Q_OBJECT
 public:
  explicit Control(const Rect& frame = {});
  ~Control() override;

  Responder* target() const { return targetAction_.target.get(); }
  void setTarget(Responder* target) { targetAction_.target = target; }
  const std::optional<Selector>& action() const { return targetAction_.action; }
  void setAction(std::optional<Selector> action) { targetAction_.action = std::move(action); }
  // Also for code that wants a callback instead of a responder.
  void setActionHandler(std::function<void(Control*)> handler) { handler_ = std::move(handler); }
  // Sends the action (to the target, else along the responder chain) and
  // the handler; answers whether anybody took it.
  bool sendAction();

  bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool enabled);
  bool isContinuous() const { return continuous_; }
  void setContinuous(bool v) { continuous_ = v; }

  virtual QString stringValue() const { return objectValue().toString(); }
  virtual void setStringValue(const QString& s) { setObjectValue(s); }
  virtual QVariant objectValue() const { return value_; }
  virtual void setObjectValue(const QVariant& v) { value_ = v; setNeedsDisplay(); }
  qint64 integerValue() const;
  double doubleValue() const;
  virtual void setDoubleValue(double v) { setObjectValue(v); }
  void setIntegerValue(qint64 v) { setDoubleValue(double(v)); }

  const Font& font() const { return font_; }
  virtual void setFont(const Font& font) { font_ = font; }
  TextAlignment alignment() const { return alignment_; }
  virtual void setAlignment(TextAlignment a) { alignment_ = a; }

 private:
  TargetAction targetAction_;
  std::function<void(Control*)> handler_;
  bool enabled_ = true;
  bool continuous_ = false;
  QVariant value_;
  Font font_;
  TextAlignment alignment_ = TextAlignment::Natural;
};

}  // namespace platform
