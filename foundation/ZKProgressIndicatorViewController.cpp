#include "foundation/ZKProgressIndicatorViewController.h"

#include "platform/ui/Layer.h"

using namespace platform;

namespace {
// A controller's root view: each constraint pass lets the controller
// rebuild its constraints, as a window does for its content controller.
class ControllerRootView : public View {
 public:
  explicit ControllerRootView(ViewController* controller) : controller_(controller) {}
  void updateConstraints() override {
    View::updateConstraints();
    if (auto* c = dynamic_cast<ViewController*>(controller_.get())) c->updateViewConstraints();
  }

 private:
  ResponderRef controller_;
};
}  // namespace

ZKProgressIndicatorViewController::ZKProgressIndicatorViewController(const QString& text) : text_(text) {}

ZKProgressIndicatorViewController::~ZKProgressIndicatorViewController() { clearWeakReferences(); }

void ZKProgressIndicatorViewController::setText(const QString& text) {
  text_ = text;
  if (!textLabel_) return;
  textLabel_->setStringValue(text);
  view()->setNeedsUpdateConstraints();
}

void ZKProgressIndicatorViewController::loadView() {
  auto root = std::make_unique<ControllerRootView>(this);
  root->setFrame({0, 0, kWidth, kHeight});
  root->setTranslatesAutoresizingMaskIntoConstraints(false);
  root->setWantsLayer(true);
  root->layer()->setBackgroundColor(Color::white());
  root->layer()->setOpaque(true);

  auto indicator = std::make_unique<ProgressIndicator>(Rect{});
  indicator->setTranslatesAutoresizingMaskIntoConstraints(false);
  indicator->startAnimation();
  progressIndicator_ = root->addSubview(std::move(indicator));

  auto label = std::make_unique<ZKTextLabel>(Rect{});
  label->setTranslatesAutoresizingMaskIntoConstraints(false);
  label->setAlignment(TextAlignment::Center);
  label->setStringValue(text_);
  textLabel_ = root->addSubview(std::move(label));
  setView(std::move(root));
}

void ZKProgressIndicatorViewController::updateViewConstraints() {
  View* v = view();
  if (!v) return;
  View* superview = v->superview();
  if (superview && superview->constraints().empty()) {
    const QVariantMap metrics{{"width", kWidth}, {"height", kHeight}};
    const ViewsDictionary views{{"view", v}};
    superview->addConstraints(LayoutConstraint::constraintsWithVisualFormat("H:|[view(>=width)]|", 0, metrics, views));
    superview->addConstraints(LayoutConstraint::constraintsWithVisualFormat("V:|[view(>=height)]|", 0, metrics, views));
  }
  ViewController::updateViewConstraints();
  v->removeConstraints(constraints_);
  constraints_.clear();
  if (v->bounds().height() == 0) return;

  TextAttributes attributes;
  attributes.font = textLabel_->font();
  const QString measured = text_.isEmpty() ? QStringLiteral("x") : text_;
  const double textHeight =
      boundingRect(measured, {0, 0}, StringDrawingUsesLineFragmentOrigin | StringDrawingTruncatesLastVisibleLine,
                   attributes)
          .height();
  const QVariantMap metrics{{"progressIndicatorSize", kIndicatorSize}, {"textHeight", textHeight}};
  const ViewsDictionary views{{"progressIndicator", progressIndicator_}, {"textLabel", textLabel_}};
  for (const char* format : {"H:[progressIndicator(==progressIndicatorSize)]", "H:|[textLabel]|",
                             "V:|-(8)-[progressIndicator(==progressIndicatorSize)]-(8)-[textLabel(==textHeight)]"}) {
    auto list = LayoutConstraint::constraintsWithVisualFormat(format, 0, metrics, views);
    constraints_.insert(constraints_.end(), list.begin(), list.end());
  }
  for (View* item : {static_cast<View*>(progressIndicator_), static_cast<View*>(textLabel_)})
    constraints_.push_back(LayoutConstraint::constraintWithItem(item, LayoutAttribute::CenterX, LayoutRelation::Equal, v,
                                                                LayoutAttribute::CenterX, 1, 0));
  v->addConstraints(constraints_);
}
