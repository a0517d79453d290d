#include "platform/ui/TextView.h"

#include <QPalette>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>

namespace platform {

TextView::TextView(const Rect& frame) : View(frame) {
  browser_ = new QTextBrowser(this);
  browser_->setOpenLinks(false);
  browser_->setOpenExternalLinks(false);
  browser_->setFrameStyle(0);
  browser_->setGeometry(0, 0, int(frame.width()), int(frame.height()));
  browser_->show();
  QObject::connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
    if (linkHandler_) linkHandler_(url.toString());
  });
  updateFlags();
}

QString TextView::string() const { return browser_->toPlainText(); }
void TextView::setString(const QString& plain) { browser_->setPlainText(plain); }

void TextView::setRichText(const QString& html) {
  // No remote images or style sheets: the text may come from outside.
  browser_->document()->setMetaInformation(QTextDocument::DocumentUrl, QString());
  browser_->setHtml(html);
}

void TextView::setEditable(bool v) {
  editable_ = v;
  updateFlags();
}

void TextView::setSelectable(bool v) {
  selectable_ = v;
  updateFlags();
}

void TextView::updateFlags() {
  browser_->setReadOnly(!editable_);
  Qt::TextInteractionFlags flags = Qt::LinksAccessibleByMouse;
  if (selectable_ || editable_) flags |= Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard;
  if (editable_) flags |= Qt::TextEditable;
  browser_->setTextInteractionFlags(flags);
}

void TextView::setDrawsBackground(bool v) {
  drawsBackground_ = v;
  browser_->viewport()->setAutoFillBackground(v);
  browser_->setAutoFillBackground(v);
  browser_->setStyleSheet(v ? QString() : QStringLiteral("QTextBrowser { background: transparent; }"));
  browser_->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  browser_->setHorizontalScrollBarPolicy(v ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void TextView::setFont(const Font& font) {
  if (!font.isNull()) browser_->setFont(font.qfont(browser_));
}

void TextView::setTextColor(const Color& color) {
  QPalette palette = browser_->palette();
  palette.setColor(QPalette::Text, color.toQColor());
  browser_->setPalette(palette);
}

double TextView::textHeight() const {
  QTextDocument* doc = browser_->document();
  doc->setTextWidth(std::max(1.0, frame().width()));
  return doc->size().height();
}

void TextView::setTextContainerInset(Size inset) {
  inset_ = inset;
  // The document margin stands for the container inset (one value for all
  // sides in Qt; the larger is kept).
  browser_->document()->setDocumentMargin(std::max(inset.width, inset.height));
}

void TextView::setFrame(const Rect& frame) {
  View::setFrame(frame);
  if (browser_) browser_->setGeometry(0, 0, int(frame.width()), int(frame.height()));
}

}  // namespace platform
