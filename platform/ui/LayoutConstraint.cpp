#include "platform/ui/LayoutConstraint.h"

#include "platform/ui/View.h"

namespace platform {

LayoutConstraint::LayoutConstraint(View* firstItem, LayoutAttribute firstAttribute, LayoutRelation relation,
                                   View* secondItem, LayoutAttribute secondAttribute, double multiplier,
                                   double constant)
    : first_(firstItem), firstAttr_(firstAttribute), relation_(relation), second_(secondItem),
      secondAttr_(secondAttribute), multiplier_(multiplier), constant_(constant), hasSecond_(secondItem != nullptr) {}

std::shared_ptr<LayoutConstraint> LayoutConstraint::constraintWithItem(View* view1, LayoutAttribute attr1,
                                                                       LayoutRelation relation, View* view2,
                                                                       LayoutAttribute attr2, double multiplier,
                                                                       double constant) {
  return std::make_shared<LayoutConstraint>(view1, attr1, relation, view2, attr2, multiplier, constant);
}

// Placeholder until the visual-format parser lands.
LayoutConstraintList LayoutConstraint::constraintsWithVisualFormat(const QString&, uint64_t, const QVariantMap&,
                                                                   const ViewsDictionary&, QString* error) {
  if (error) *error = QStringLiteral("visual format not available");
  return {};
}

void LayoutConstraint::setConstant(double c) {
  constant_ = c;
  touch();
}

void LayoutConstraint::setPriority(LayoutPriority p) {
  priority_ = p;
  touch();
}

bool LayoutConstraint::isValid() const { return first_ && (!hasSecond_ || second_); }

void LayoutConstraint::touch() {
  if (first_) first_->setNeedsLayout();
  if (second_) second_->setNeedsLayout();
}

}  // namespace platform
