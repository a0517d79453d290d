#pragma once

#include <QString>

#include "platform/graphics/Color.h"
#include "platform/ui/Control.h"

class QLineEdit;

namespace platform {

class TextField;

inline const QString ControlTextDidBeginEditingNotification = QStringLiteral("NSControlTextDidBeginEditingNotification");
inline const QString ControlTextDidChangeNotification = QStringLiteral("NSControlTextDidChangeNotification");
inline const QString ControlTextDidEndEditingNotification = QStringLiteral("NSControlTextDidEndEditingNotification");

// What a text field tells about editing; every callback is optional.
class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  virtual void controlTextDidBeginEditing(TextField*) {}
  virtual void controlTextDidChange(TextField*) {}
  virtual void controlTextDidEndEditing(TextField*) {}
  // A command of the field editor ("insertNewline:", "cancelOperation:",
  // "insertTab:", "moveUp:", "moveDown:"); true when the delegate handled
  // it, which stops the field's own handling.
  virtual bool doCommandBySelector(TextField*, const Selector&) { return false; }
};

// One line of text on Qt's line edit, so that input methods work. Not
// editable and not selectable, it is a label.
class TextField : public Control {
  Q_OBJECT
 public:
  explicit TextField(const Rect& frame = {});
  ~TextField() override;
  // A label: not editable, not selectable, no border or background.
  static std::unique_ptr<TextField> labelWithString(const QString& text);

  QString stringValue() const override;
  void setStringValue(const QString& s) override;
  QVariant objectValue() const override { return stringValue(); }
  void setObjectValue(const QVariant& v) override { setStringValue(v.toString()); }

  const QString& placeholderString() const { return placeholder_; }
  void setPlaceholderString(const QString& s);
  bool isEditable() const { return editable_; }
  void setEditable(bool v);
  bool isSelectable() const { return selectable_; }
  void setSelectable(bool v);
  bool isBordered() const { return bordered_; }
  void setBordered(bool v);
  bool isBezeled() const { return bezeled_; }
  void setBezeled(bool v);
  bool drawsBackground() const { return drawsBackground_; }
  void setDrawsBackground(bool v);
  const Color& textColor() const { return textColor_; }
  void setTextColor(const Color& c);
  const Color& backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(const Color& c);
  void setFont(const Font& font) override;
  void setAlignment(TextAlignment a) override;
  void setEnabled(bool enabled) override;
  // Longest text in UTF-16 units; 0: no limit.
  void setMaximumLength(qint64 n);

  void setDelegate(TextFieldDelegate* d) { delegate_ = d; }
  TextFieldDelegate* delegate() const { return delegate_; }

  // Cut, copy, paste, undo, redo and select all, as the field can do them now.
  std::optional<bool> validateMenuItem(MenuItem* item) override;

  bool isEditing() const { return editing_; }
  // Where a window's first responder goes for this field.
  bool acceptsFirstResponder() const override { return editable_ || selectable_; }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;

  // As the user would: typing replaces the text (begin and change editing),
  // a field-editor command goes to the delegate first.
  void typeText(const QString& text);
  void performCommand(const Selector& selector);
  void endEditing();

  void setFrame(const Rect& frame) override;
  // Labels are as wide as their text (plus the cell's 2-point sides) and one
  // line high; editable or bezeled fields leave the width to the layout.
  Size intrinsicContentSize() const override;
  QLineEdit* lineEdit() const { return edit_; }

 protected:
  virtual void textChangedByUser();
  virtual void commandNotHandled(const Selector& selector);
  bool eventFilter(QObject* watched, QEvent* event) override;
  void updateLook();
  // Reports a change of the text by the user, once per change.
  void userChanged();
  bool settingText() const { return settingText_; }

 private:
  void beginEditingIfNeeded();

  QLineEdit* edit_ = nullptr;
  TextFieldDelegate* delegate_ = nullptr;
  QString placeholder_;
  bool editable_ = true, selectable_ = true, bordered_ = false, bezeled_ = true, drawsBackground_ = true;
  Color textColor_ = Color::deviceWhite(0);
  Color backgroundColor_ = Color::deviceWhite(1);
  bool editing_ = false;
  bool settingText_ = false;
  QString lastReported_;
};

// A field that shows bullets for what is typed.
class SecureTextField : public TextField {
  Q_OBJECT
 public:
  explicit SecureTextField(const Rect& frame = {});
};

// A search field: its action is sent as the text changes (or only on
// Return, when it does not send immediately); a clear button empties it.
class SearchField : public TextField {
  Q_OBJECT
 public:
  explicit SearchField(const Rect& frame = {});
  bool sendsSearchStringImmediately() const { return immediately_; }
  void setSendsSearchStringImmediately(bool v) { immediately_ = v; }
  bool sendsWholeSearchString() const { return whole_; }
  void setSendsWholeSearchString(bool v) { whole_ = v; }

 protected:
  void textChangedByUser() override;
  void commandNotHandled(const Selector& selector) override;

 private:
  bool immediately_ = false;
  bool whole_ = false;
};

}  // namespace platform
