#pragma once

#include <QString>
#include <optional>

#include "platform/core/Geometry.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Text.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Responder.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

class ZKButton;
class ZKTextLabel;


// The rows of the book-information pane. Each cell lays out its subviews
// with constraints it rebuilds itself (`updatingConstraints`), replacing the
// set it installed last.

struct ZKEdgeInsets {
  double top = 0, left = 0, bottom = 0, right = 0;
};

// The base of the item cells: layer-backed, constraints rebuilt on update.
class ZKUtilitiesItemTableCellView : public platform::View {
  Q_OBJECT
 public:
  explicit ZKUtilitiesItemTableCellView(const platform::Rect& frame = {});

  static double height() { return 24; }
  const platform::LayoutConstraintList& installedConstraints() const { return constraints_; }

  void updateConstraints() override;
  // Removes the last set and builds a fresh one.
  virtual void updatingConstraints();

 protected:
  // Replaces the installed set by `list`.
  void install(platform::LayoutConstraintList list);
  void removeInstalled();
  // Visual formats over `views` with `metrics`.
  static platform::LayoutConstraintList formats(const QStringList& formats, const QVariantMap& metrics,
                                                const platform::ViewsDictionary& views);
  platform::LayoutConstraintList centre(platform::View* view, platform::LayoutAttribute attribute);
  static void append(platform::LayoutConstraintList& to, const platform::LayoutConstraintList& more) {
    to.insert(to.end(), more.begin(), more.end());
  }
  // A label of the cells' kind, added to `into`.
  static ZKTextLabel* addLabel(platform::View* into, const platform::Font& font, const platform::Color& color,
                               platform::TextAlignment alignment, platform::LineBreakMode mode, bool wraps);
  // The measured height of `text` in `font` (0 for a null text).
  static double measuredHeight(const QString& text, const platform::Font& font, platform::Size size,
                               unsigned options);
  // One line of the label's text; an empty one is measured as "x".
  static double lineHeight(const ZKTextLabel& label, unsigned options);

  platform::LayoutConstraintList constraints_;
};
