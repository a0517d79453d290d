#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Text.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"

// The constraint scheme shared by the small list cells and panels of the
// shelf: visual formats over named subviews, text heights measured from the
// label's current text.
namespace ZKListCellLayout {

// One line of `text` in `font`; an empty text is measured as "x" so that an
// empty row keeps the height of a line.
inline double lineHeight(const QString& text, const platform::Font& font) {
  platform::TextAttributes attributes;
  attributes.font = font;
  return platform::boundingRect(text.isEmpty() ? QStringLiteral("x") : text, {0, 0},
                                platform::StringDrawingUsesLineFragmentOrigin |
                                    platform::StringDrawingTruncatesLastVisibleLine,
                                attributes)
      .height();
}

inline void append(platform::LayoutConstraintList& to, const platform::LayoutConstraintList& more) {
  to.insert(to.end(), more.begin(), more.end());
}

inline platform::LayoutConstraintList formats(const QStringList& list, const QVariantMap& metrics,
                                              const platform::ViewsDictionary& views) {
  platform::LayoutConstraintList out;
  for (const QString& format : list)
    append(out, platform::LayoutConstraint::constraintsWithVisualFormat(format, 0, metrics, views));
  return out;
}

inline std::shared_ptr<platform::LayoutConstraint> centreY(platform::View* view, platform::View* in) {
  return platform::LayoutConstraint::constraintWithItem(view, platform::LayoutAttribute::CenterY,
                                                        platform::LayoutRelation::Equal, in,
                                                        platform::LayoutAttribute::CenterY, 1, 0);
}

// Removes the set a view installed last; the caller installs the next one.
inline void removeInstalled(platform::View* view, platform::LayoutConstraintList& installed) {
  if (!installed.empty()) view->removeConstraints(installed);
  installed.clear();
}

inline void install(platform::View* view, platform::LayoutConstraintList& installed,
                    platform::LayoutConstraintList list) {
  installed = std::move(list);
  view->addConstraints(installed);
}

// Images count as the same object when they share their pixels.
inline bool sameImage(const platform::Image& a, const platform::Image& b) {
  if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
  return a.qimage().cacheKey() == b.qimage().cacheKey();
}

}  // namespace ZKListCellLayout
