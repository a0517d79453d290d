#pragma once

#include <QString>

#include "platform/core/Geometry.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/View.h"

class QTextBrowser;

namespace platform {

// Rich text on Qt's text browser: read-only by default, selectable, with
// an inset around the text container. Links are not followed here; the
// owner decides what a click on one does.
class TextView : public View {
  Q_OBJECT
 public:
  explicit TextView(const Rect& frame = {});
  QString string() const;
  void setString(const QString& plain);
  // A small subset of HTML as Qt's rich text knows it.
  void setRichText(const QString& html);
  bool isEditable() const { return editable_; }
  void setEditable(bool v);
  bool isSelectable() const { return selectable_; }
  void setSelectable(bool v);
  Size textContainerInset() const { return inset_; }
  void setTextContainerInset(Size inset);
  // Off: the view's superview shows through (a label of several lines).
  bool drawsBackground() const { return drawsBackground_; }
  void setDrawsBackground(bool v);
  void setFont(const Font& font);
  void setTextColor(const Color& color);
  // The height the text takes at the view's width.
  double textHeight() const;
  void setLinkHandler(std::function<void(const QString& href)> handler) { linkHandler_ = std::move(handler); }
  void setFrame(const Rect& frame) override;
  QTextBrowser* textBrowser() const { return browser_; }

 private:
  void updateFlags();
  QTextBrowser* browser_ = nullptr;
  bool editable_ = false, selectable_ = true, drawsBackground_ = true;
  Size inset_{0, 0};
  std::function<void(const QString&)> linkHandler_;
};

}  // namespace platform
