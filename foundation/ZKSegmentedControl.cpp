#include "foundation/ZKSegmentedControl.h"

#include <QPointer>

#include <algorithm>

using namespace platform;

ZKSegmentedControl::ZKSegmentedControl(const Rect& frame) : View(frame) {
  registerAction(kItemAction, &ZKSegmentedControl::segmentedItemSelected);
}

ZKSegmentedItemView* ZKSegmentedControl::addItemWithImage(const Image& image, const Image& selectedImage,
                                                          quint64 alignment) {
  auto item = std::make_unique<ZKSegmentedItemView>(Rect{});
  item->setImage(image);
  item->setSelectedImage(selectedImage);
  item->setAlignment(alignment);
  item->setTarget(this);
  item->setAction(kItemAction);
  item->setSelected(false);
  ZKSegmentedItemView* raw = addSubview(std::move(item));
  itemViews_.push_back(raw);
  setNeedsUpdateConstraints();
  return raw;
}

void ZKSegmentedControl::setSelectedIndex(qint64 index) {
  if (index == selectedIndex_) return;
  selectedIndex_ = index;
  for (size_t i = 0; i < itemViews_.size(); ++i) itemViews_[i]->setSelected(qint64(i) == index);
  if (targetAction_.targetRespondsToAction()) targetAction_.target.get()->performAction(*targetAction_.action, this);
}

void ZKSegmentedControl::segmentedItemSelected(QObject* sender) {
  auto it = std::find(itemViews_.begin(), itemViews_.end(), qobject_cast<ZKSegmentedItemView*>(sender));
  if (it == itemViews_.end()) return;
  setSelectedIndex(qint64(it - itemViews_.begin()));
}

void ZKSegmentedControl::updateConstraints() {
  View::updateConstraints();
  removeConstraints(constraints_);
  constraints_.clear();
  if (bounds().width() == 0 || itemViews_.empty()) return;
  const QVariantMap metrics{{"width", bounds().width() / double(itemViews_.size())}, {"height", bounds().height()}};
  ZKSegmentedItemView* previous = nullptr;
  for (ZKSegmentedItemView* item : itemViews_) {
    ViewsDictionary views{{"itemView", item}};
    if (previous) views.insert("previousItemView", previous);
    auto add = [&](const char* format) {
      auto list = LayoutConstraint::constraintsWithVisualFormat(format, 0, metrics, views);
      constraints_.insert(constraints_.end(), list.begin(), list.end());
    };
    add(previous ? "H:[previousItemView][itemView(==width)]" : "H:|[itemView(==width)]");
    add("V:|[itemView(==height)]|");
    previous = item;
  }
  addConstraints(constraints_);
}
