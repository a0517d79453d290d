#pragma once

#include <QMap>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <vector>

namespace platform {

class View;

// Attribute and relation numbers as the platform has them.
enum class LayoutAttribute {
  NotAnAttribute = 0,
  Left = 1,
  Right = 2,
  Top = 3,
  Bottom = 4,
  Leading = 5,
  Trailing = 6,
  Width = 7,
  Height = 8,
  CenterX = 9,
  CenterY = 10,
  LastBaseline = 11,
  FirstBaseline = 12,
};

enum class LayoutRelation { LessThanOrEqual = -1, Equal = 0, GreaterThanOrEqual = 1 };

enum class LayoutConstraintOrientation { Horizontal = 0, Vertical = 1 };

using LayoutPriority = float;
inline constexpr LayoutPriority LayoutPriorityRequired = 1000;
inline constexpr LayoutPriority LayoutPriorityDefaultHigh = 750;
inline constexpr LayoutPriority LayoutPriorityDefaultLow = 250;
inline constexpr LayoutPriority LayoutPriorityFittingSizeCompression = 50;

// Visual-format options: align all views of a chain on an attribute.
namespace LayoutFormatOption {
inline constexpr uint64_t AlignAllLeft = 1u << 1;
inline constexpr uint64_t AlignAllRight = 1u << 2;
inline constexpr uint64_t AlignAllTop = 1u << 3;
inline constexpr uint64_t AlignAllBottom = 1u << 4;
inline constexpr uint64_t AlignAllLeading = 1u << 5;
inline constexpr uint64_t AlignAllTrailing = 1u << 6;
inline constexpr uint64_t AlignAllCenterX = 1u << 9;
inline constexpr uint64_t AlignAllCenterY = 1u << 10;
}  // namespace LayoutFormatOption

class LayoutConstraint;
using LayoutConstraintList = std::vector<std::shared_ptr<LayoutConstraint>>;
// The views dictionary of the visual format: name -> view.
using ViewsDictionary = QMap<QString, View*>;

// One linear relation: first.attribute REL multiplier * second.attribute +
// constant. Vertical positions count downwards from the top edge, as the
// platform's layout does, whether or not a view is flipped.
class LayoutConstraint {
public:
  LayoutConstraint(View* firstItem, LayoutAttribute firstAttribute, LayoutRelation relation, View* secondItem,
                   LayoutAttribute secondAttribute, double multiplier, double constant);

  static std::shared_ptr<LayoutConstraint> constraintWithItem(View* view1, LayoutAttribute attr1,
                                                              LayoutRelation relation, View* view2,
                                                              LayoutAttribute attr2, double multiplier,
                                                              double constant);

  // Parses the visual format language: "H:|-(8)-[a(==w)]-[b(>=50@750)]|",
  // "V:|[v]|", "[a(==b)]". Metrics are numbers by name. A malformed format,
  // an unknown name or a view without superview next to "|" gives no
  // constraints and, when `error` is given, a message.
  static LayoutConstraintList constraintsWithVisualFormat(const QString& format, uint64_t options,
                                                          const QVariantMap& metrics, const ViewsDictionary& views,
                                                          QString* error = nullptr);

  View* firstItem() const { return first_; }
  LayoutAttribute firstAttribute() const { return firstAttr_; }
  LayoutRelation relation() const { return relation_; }
  View* secondItem() const { return second_; }
  LayoutAttribute secondAttribute() const { return secondAttr_; }
  double multiplier() const { return multiplier_; }
  double constant() const { return constant_; }
  void setConstant(double c);
  LayoutPriority priority() const { return priority_; }
  void setPriority(LayoutPriority p);
  const QString& identifier() const { return identifier_; }
  void setIdentifier(const QString& i) { identifier_ = i; }

  // Whether the items still exist (a constraint on a destroyed view is inert).
  bool isValid() const;

private:
  void touch();
  QPointer<View> first_;
  LayoutAttribute firstAttr_;
  LayoutRelation relation_;
  QPointer<View> second_;
  LayoutAttribute secondAttr_;
  double multiplier_;
  double constant_;
  LayoutPriority priority_ = LayoutPriorityRequired;
  QString identifier_;
  bool hasSecond_;
};

}  // namespace platform
