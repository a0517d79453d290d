/*
 * Declares a reusable section strip that keeps its section number itself and its text only in the
 * label.
 */
#pragma once

#include "foundation/ZKGradientView.h"
#include "foundation/ZKTextLabel.h"
#include "platform/ui/View.h"

// The strip above a section of the grid: its title and a faint line under it.
class ZKCollectionSectionHeaderView : public platform::View {
  Q_OBJECT
 public:
  explicit ZKCollectionSectionHeaderView(const platform::Rect& frame = {});

  qint64 section() const { return section_; }
  // Only stores the number; the title shown must be set separately.
  void setSection(qint64 section) { section_ = section; }
  QString text() const { return textLabel_->stringValue(); }
  void setText(const QString& text);
  ZKTextLabel* textLabel() const { return textLabel_; }
  ZKGradientView* lowerlineView() const { return lowerlineView_; }

  // Returns the section to 0 and the text to empty; an override should call this version too.
  virtual void prepareForReuse();
  void setFrame(const platform::Rect& frame) override;
  void layoutSubviews();

 private:
  qint64 section_ = 0;
  ZKTextLabel* textLabel_ = nullptr;
  ZKGradientView* lowerlineView_ = nullptr;
};
