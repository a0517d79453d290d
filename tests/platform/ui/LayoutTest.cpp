#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QTimer>
#include <array>
#include <cmath>
#include <memory>
#include <optional>

#include "platform/graphics/Text.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/LayoutSolver.h"
#include "platform/ui/View.h"

using namespace platform;

namespace {

using A = LayoutAttribute;
using R = LayoutRelation;

// A view with a settable intrinsic content size, laid out by constraints.
class Piece : public View {
public:
  explicit Piece(const Rect& frame = {}, Size intrinsic = {ViewNoIntrinsicMetric, ViewNoIntrinsicMetric})
      : View(frame), intrinsic_(intrinsic) {
    setTranslatesAutoresizingMaskIntoConstraints(false);
  }
  Size intrinsicContentSize() const override { return intrinsic_; }
  void setIntrinsic(Size s) {
    intrinsic_ = s;
    invalidateIntrinsicContentSize();
  }

private:
  Size intrinsic_;
};

Piece* addPiece(View& parent, const Rect& frame = {}, Size intrinsic = {ViewNoIntrinsicMetric, ViewNoIntrinsicMetric}) {
  return parent.addSubview(std::make_unique<Piece>(frame, intrinsic));
}

LayoutConstraintList vfl(const QString& format, const ViewsDictionary& views, const QVariantMap& metrics = {},
                         uint64_t options = 0) {
  QString error;
  LayoutConstraintList list = LayoutConstraint::constraintsWithVisualFormat(format, options, metrics, views, &error);
  EXPECT_TRUE(error.isEmpty()) << format.toStdString() << ": " << error.toStdString();
  return list;
}

struct Expected {
  View* first;
  A firstAttr;
  R relation;
  View* second;
  A secondAttr;
  double constant;
  LayoutPriority priority = LayoutPriorityRequired;
};

void expectConstraints(const LayoutConstraintList& got, const std::vector<Expected>& want, const QString& format) {
  ASSERT_EQ(got.size(), want.size()) << format.toStdString();
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE((format + QStringLiteral(" #") + QString::number(i)).toStdString());
    const LayoutConstraint& c = *got[i];
    EXPECT_EQ(c.firstItem(), want[i].first);
    EXPECT_EQ(c.firstAttribute(), want[i].firstAttr);
    EXPECT_EQ(c.relation(), want[i].relation);
    EXPECT_EQ(c.secondItem(), want[i].second);
    EXPECT_EQ(c.secondAttribute(), want[i].secondAttr);
    EXPECT_EQ(c.multiplier(), 1.0);
    EXPECT_EQ(c.constant(), want[i].constant);
    EXPECT_EQ(c.priority(), want[i].priority);
  }
}

}  // namespace

TEST(VisualFormat, ParsesChainsSpacingsAndPredicates) {
  View super(Rect(0, 0, 200, 100));
  Piece* a = addPiece(super);
  Piece* b = addPiece(super);
  const ViewsDictionary views{{"a", a}, {"b", b}, {"self", &super}};
  const QVariantMap metrics{{"w", 24}, {"gap", 6.5}, {"low", 250}};
  View* s = &super;
  const A none = A::NotAnAttribute;

  struct Case {
    QString format;
    std::vector<Expected> want;
  };
  const std::vector<Case> cases = {
      {"H:|[a(==w)][b]|",
       {{a, A::Leading, R::Equal, s, A::Leading, 0},
        {a, A::Width, R::Equal, nullptr, none, 24},
        {b, A::Leading, R::Equal, a, A::Trailing, 0},
        {s, A::Trailing, R::Equal, b, A::Trailing, 0}}},
      {"H:|-(8)-[a]-(8)-|",
       {{a, A::Leading, R::Equal, s, A::Leading, 8}, {s, A::Trailing, R::Equal, a, A::Trailing, 8}}},
      {"V:|[a]|", {{a, A::Top, R::Equal, s, A::Top, 0}, {s, A::Bottom, R::Equal, a, A::Bottom, 0}}},
      // No orientation means horizontal; "-" alone is the standard spacing.
      {"|-[a]-[b]-|",
       {{a, A::Leading, R::Equal, s, A::Leading, 20},
        {b, A::Leading, R::Equal, a, A::Trailing, 8},
        {s, A::Trailing, R::Equal, b, A::Trailing, 20}}},
      {"V:[a]-gap-[b]", {{b, A::Top, R::Equal, a, A::Bottom, 6.5}}},
      {"H:[a]-(>=8,<=20@low)-[b]",
       {{b, A::Leading, R::GreaterThanOrEqual, a, A::Trailing, 8},
        {b, A::Leading, R::LessThanOrEqual, a, A::Trailing, 20, 250}}},
      {"H:[a(>=50@750,<=w)]",
       {{a, A::Width, R::GreaterThanOrEqual, nullptr, none, 50, 750}, {a, A::Width, R::LessThanOrEqual, nullptr, none, 24}}},
      {"H:[a(==b)]", {{a, A::Width, R::Equal, b, A::Width, 0}}},
      {"H:|[a(==self)]|",
       {{a, A::Leading, R::Equal, s, A::Leading, 0},
        {a, A::Width, R::Equal, s, A::Width, 0},
        {s, A::Trailing, R::Equal, a, A::Trailing, 0}}},
      {"V:[a(==w)]|", {{a, A::Height, R::Equal, nullptr, none, 24}, {s, A::Bottom, R::Equal, a, A::Bottom, 0}}},
      {"H:|-(-4)-[a(100)]", {{a, A::Leading, R::Equal, s, A::Leading, -4}, {a, A::Width, R::Equal, nullptr, none, 100}}},
      {" H: | - ( 8 ) - [ a ] ", {{a, A::Leading, R::Equal, s, A::Leading, 8}}},
  };
  for (const Case& c : cases) expectConstraints(vfl(c.format, views, metrics), c.want, c.format);

  expectConstraints(vfl("H:[a]-[b]", views, metrics, LayoutFormatOption::AlignAllCenterY),
                    {{b, A::Leading, R::Equal, a, A::Trailing, 8}, {a, A::CenterY, R::Equal, b, A::CenterY, 0}},
                    "align");
}

TEST(VisualFormat, RejectsMalformedFormatsWithAMessage) {
  View super(Rect(0, 0, 100, 100));
  Piece* a = addPiece(super);
  auto orphan = std::make_unique<Piece>();
  const ViewsDictionary views{{"a", a}, {"orphan", orphan.get()}, {"null", nullptr}};
  const QVariantMap metrics{{"w", 10}, {"text", QStringLiteral("wide")}};
  struct Case {
    QString format;
    uint64_t options = 0;
  };
  const Case cases[] = {
      {""},
      {"H:"},
      {"H:|[a"},
      {"H:|[a]x"},
      {"H:[a]-8"},
      {"H:[a]-(8-[a]"},
      {"H:[b]"},
      {"H:[null]"},
      {"H:[a(==missing)]"},
      {"H:[a(==text)]"},      // a metric that is no number
      {"H:[a]-(==a)-|"},      // spacings take no views
      {"H:[a(==w@0)]"},       // priorities are 1 to 1000
      {"H:[a(==w@1001)]"},
      {"H:|[orphan]"},        // an edge needs a superview
      {"[orphan]|"},
      {"H:[a][a]", LayoutFormatOption::AlignAllLeft},  // alignment along the chain
      {"V:[a][a]", LayoutFormatOption::AlignAllTop},
      {"X:[a]"},
  };
  for (const Case& c : cases) {
    QString error;
    LayoutConstraintList list =
        LayoutConstraint::constraintsWithVisualFormat(c.format, c.options, metrics, views, &error);
    EXPECT_TRUE(list.empty()) << c.format.toStdString();
    EXPECT_FALSE(error.isEmpty()) << c.format.toStdString();
  }
  // A valid format clears an earlier message.
  QString error = QStringLiteral("old");
  EXPECT_EQ(LayoutConstraint::constraintsWithVisualFormat("[a]", 0, {}, views, &error).size(), 0u);
  EXPECT_TRUE(error.isEmpty());
}

// Scrambled formats never crash the parser or the solver; a message comes
// with no constraints.
TEST(VisualFormat, ScrambledFormatsAreRefusedCleanly) {
  View super(Rect(0, 0, 100, 100));
  Piece* a = addPiece(super);
  Piece* b = addPiece(super);
  const ViewsDictionary views{{"a", a}, {"b", b}};
  const QVariantMap metrics{{"m", 5}};
  // Formats built from the grammar's pieces, then now and then corrupted.
  const QStringList orientations{"", "H:", "V:"}, edges{"", "|"}, viewsNamed{"[a", "[b"};
  const QStringList predicates{"", "(==b)", "(>=m@750)", "(8)", "(<=-8,>=m)", "(==1e400)", "(@)", "(==x)"};
  const QStringList connections{"", "-", "-8-", "-(m)-", "-(>=8@1)-", "-(-8)-", "--", "-(8"};
  const QStringList junk{"|", "-", "(", ")", "[", "]", "==", "@", ",", "x", " ", "[a]"};
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  auto pick = [&](const QStringList& l) { return l[qsizetype(next() % uint32_t(l.size()))]; };
  int accepted = 0;
  for (int round = 0; round < 3000; ++round) {
    QString format = pick(orientations);
    const QString lead = pick(edges);
    format += lead;
    if (!lead.isEmpty()) format += pick(connections);
    const int count = 1 + int(next() % 3);
    for (int i = 0; i < count; ++i) {
      if (i) format += pick(connections);
      format += pick(viewsNamed) + pick(predicates) + "]";
    }
    const QString trail = pick(edges);
    if (!trail.isEmpty()) format += pick(connections) + trail;
    if (next() % 3 == 0) format.insert(qsizetype(next() % uint32_t(format.size() + 1)), pick(junk));
    if (next() % 5 == 0 && !format.isEmpty()) format.remove(qsizetype(next() % uint32_t(format.size())), 1);
    QString error;
    LayoutConstraintList list = LayoutConstraint::constraintsWithVisualFormat(format, 0, metrics, views, &error);
    if (!error.isEmpty()) {
      EXPECT_TRUE(list.empty()) << format.toStdString();
    }
    accepted += !list.empty();
    super.addConstraints(list);
  }
  EXPECT_GT(accepted, 50);
  solveSubviewConstraints(super);  // whatever conflicts piled up: finite frames
  for (Piece* v : {a, b}) {
    EXPECT_TRUE(std::isfinite(v->frame().origin.x) && std::isfinite(v->frame().size.width));
    EXPECT_TRUE(std::isfinite(v->frame().origin.y) && std::isfinite(v->frame().size.height));
  }
}

TEST(LayoutSolver, ChainsAndEdgesGiveBottomLeftFramesUnlessFlipped) {
  for (bool flipped : {false, true}) {
    SCOPED_TRACE(flipped ? "flipped" : "unflipped");
    View super(Rect(0, 0, 100, 40));
    super.setFlipped(flipped);
    Piece* a = addPiece(super);
    Piece* b = addPiece(super);
    const ViewsDictionary views{{"a", a}, {"b", b}};
    super.addConstraints(vfl("H:|-(8)-[a]-(8)-|", views));
    super.addConstraints(vfl("V:|-(4)-[a(==10)]-(6)-[b(==12)]", views));
    super.addConstraints(vfl("H:|[b(==30)]", views));
    solveSubviewConstraints(super);
    // Vertical constraints count from the top edge.
    EXPECT_EQ(a->frame(), flipped ? Rect(8, 4, 84, 10) : Rect(8, 26, 84, 10));
    EXPECT_EQ(b->frame(), flipped ? Rect(0, 20, 30, 12) : Rect(0, 8, 30, 12));
  }
}

TEST(LayoutSolver, MovedBoundsOriginShiftsFrames) {
  View super(Rect(0, 0, 100, 50));
  super.setBoundsOrigin({10, 20});
  Piece* a = addPiece(super);
  super.addConstraints(vfl("H:|-(5)-[a(==10)]", {{"a", a}}));
  super.addConstraints(vfl("V:|-(5)-[a(==10)]", {{"a", a}}));
  solveSubviewConstraints(super);
  EXPECT_EQ(a->frame(), Rect(15, 20 + 50 - 5 - 10, 10, 10));
}

TEST(LayoutSolver, InequalitiesPrioritiesAndIntrinsicSizes) {
  struct Case {
    const char* name;
    std::vector<QString> formats;
    Size intrinsic;
    double width;
  };
  const Case cases[] = {
      // What the constraints leave open keeps its current value (30).
      {"open width stays", {"H:|[a]"}, {-1, -1}, 30},
      {"minimum raises", {"H:|[a(>=50)]"}, {-1, -1}, 50},
      {"maximum lowers", {"H:|[a(<=20)]"}, {-1, -1}, 20},
      {"met minimum keeps", {"H:|[a(>=10)]"}, {-1, -1}, 30},
      {"required beats optional", {"H:|[a(==60@750)]", "H:[a(<=40)]"}, {-1, -1}, 40},
      {"higher priority wins", {"H:|[a(==60@250)]", "H:[a(==45@750)]"}, {-1, -1}, 45},
      {"hugging keeps intrinsic", {"H:|[a]"}, {44, -1}, 44},
      {"low priority width loses to compression", {"H:|[a(==20@500)]"}, {44, -1}, 44},
      {"required width compresses", {"H:|[a(==20)]"}, {44, -1}, 20},
      {"edges stretch past hugging", {"H:|[a]|"}, {44, -1}, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    View super(Rect(0, 0, 100, 20));
    Piece* a = addPiece(super, Rect(7, 0, 30, 20), c.intrinsic);
    for (const QString& f : c.formats) super.addConstraints(vfl(f, {{"a", a}}));
    solveSubviewConstraints(super);
    EXPECT_EQ(a->frame().origin.x, 0);
    EXPECT_EQ(a->frame().size.width, c.width);
    EXPECT_EQ(a->frame().size.height, 20);
  }
}

TEST(LayoutSolver, CentresMultipliersAndWidthEqualities) {
  View super(Rect(0, 0, 120, 60));
  Piece* a = addPiece(super);
  Piece* b = addPiece(super);
  super.addConstraint(LayoutConstraint::constraintWithItem(a, A::CenterX, R::Equal, &super, A::CenterX, 1, 0));
  super.addConstraint(LayoutConstraint::constraintWithItem(a, A::CenterY, R::Equal, &super, A::CenterY, 1, 0));
  super.addConstraint(LayoutConstraint::constraintWithItem(a, A::Width, R::Equal, &super, A::Width, 0.5, 0));
  super.addConstraint(LayoutConstraint::constraintWithItem(a, A::Height, R::Equal, nullptr, A::NotAnAttribute, 1, 10));
  // b: as wide as a, a quarter as high as the superview, below a by 5.
  super.addConstraints(vfl("H:[b(==a)]|", {{"a", a}, {"b", b}}));
  super.addConstraint(LayoutConstraint::constraintWithItem(b, A::Height, R::Equal, &super, A::Height, 0.25, 0));
  super.addConstraint(LayoutConstraint::constraintWithItem(b, A::Top, R::Equal, a, A::Bottom, 1, 5));
  solveSubviewConstraints(super);
  EXPECT_EQ(a->frame(), Rect(30, 25, 60, 10));
  EXPECT_EQ(b->frame(), Rect(60, 5, 60, 15));
}

TEST(LayoutSolver, AutoresizingViewsAreFixedItems) {
  View super(Rect(0, 0, 100, 30));
  View* fixed = super.addSubview(std::make_unique<View>(Rect(10, 0, 30, 30)));
  Piece* b = addPiece(super);
  const ViewsDictionary views{{"fixed", fixed}, {"b", b}};
  super.addConstraints(vfl("H:[fixed]-(5)-[b(==20)]", views));
  super.addConstraints(vfl("V:|[b]|", views));
  // Asks to move the fixed view; it keeps its frame.
  super.addConstraints(vfl("H:|[fixed]", views));
  solveSubviewConstraints(super);
  EXPECT_EQ(fixed->frame(), Rect(10, 0, 30, 30));
  EXPECT_EQ(b->frame(), Rect(45, 0, 20, 30));
}

TEST(LayoutSolver, ConstraintsHeldByAnAncestorApply) {
  View root(Rect(0, 0, 300, 300));
  View* super = root.addSubview(std::make_unique<View>(Rect(0, 0, 100, 100)));
  Piece* a = addPiece(*super, Rect(1, 2, 3, 4));
  LayoutConstraintList leading = vfl("H:|-(7)-[a]", {{"a", a}});  // edges of a's own superview
  root.addConstraints(leading);
  root.addConstraints(vfl("H:[a(==20)]", {{"a", a}}));
  root.addConstraints(vfl("V:[a(==10)]|", {{"a", a}}));
  root.layoutSubtreeIfNeeded();
  EXPECT_EQ(a->frame(), Rect(7, 0, 20, 10));
  // Removed and added later, they lay out a's superview again.
  root.removeConstraints(leading);
  root.addConstraints(vfl("H:[a]-(3)-|", {{"a", a}}));
  root.layoutSubtreeIfNeeded();
  EXPECT_EQ(a->frame(), Rect(77, 0, 20, 10));
}

TEST(LayoutSolver, IgnoresConstraintsOutsideTheViewAndDeadOnes) {
  View root(Rect(0, 0, 300, 300));
  View* super = root.addSubview(std::make_unique<View>(Rect(0, 0, 100, 100)));
  Piece* a = addPiece(*super, Rect(1, 2, 3, 4));
  Piece* outsider = addPiece(root, Rect(50, 50, 10, 10));
  super->addConstraint(LayoutConstraint::constraintWithItem(a, A::Width, R::Equal, outsider, A::Width, 1, 0));
  {
    auto doomed = std::make_unique<Piece>();
    super->addConstraint(
        LayoutConstraint::constraintWithItem(a, A::Height, R::Equal, doomed.get(), A::Height, 1, 0));
  }
  solveSubviewConstraints(*super);
  EXPECT_EQ(a->frame(), Rect(1, 2, 3, 4));
}

TEST(LayoutSolver, LayoutPassFollowsASuperviewResize) {
  View super(Rect(0, 0, 100, 40));
  Piece* a = addPiece(super);
  super.addConstraints(vfl("H:|-(8)-[a]-(8)-|", {{"a", a}}));
  super.addConstraints(vfl("V:[a(==10)]-(5)-|", {{"a", a}}));
  super.layoutSubtreeIfNeeded();
  EXPECT_EQ(a->frame(), Rect(8, 5, 84, 10));
  super.setFrameSize({200, 80});
  super.layoutSubtreeIfNeeded();
  EXPECT_EQ(a->frame(), Rect(8, 5, 184, 10));
}

// --- the application's own controls, laid out as they build their constraints ---

namespace {

// An image button with a title beside it: image square at the left, title
// filling the rest and centred vertically; one of them alone spans the width.
class TitledButton : public View {
public:
  explicit TitledButton(const Rect& frame) : View(frame) {
    imageView = addSubview(std::make_unique<Piece>(bounds()));
    titleLabel = addSubview(std::make_unique<Piece>(bounds()));
  }
  void setParts(bool image, Size titleSize) {
    hasImage = image;
    titleLabel->setIntrinsic(titleSize);
    hasTitle = titleSize.width > 0;
    setNeedsUpdateConstraints();
  }
  void updateConstraints() override {
    View::updateConstraints();
    removeConstraints(installed);
    installed.clear();
    if (bounds().height() == 0) return;
    const ViewsDictionary views{{"self", this}, {"imageView", imageView}, {"titleLabel", titleLabel}};
    const QVariantMap metrics{{"imageWidth", bounds().height()}};
    auto add = [&](const QString& f) {
      for (auto& c : LayoutConstraint::constraintsWithVisualFormat(f, 0, metrics, views)) installed.push_back(c);
    };
    if (hasImage && hasTitle) add("H:|[imageView(==imageWidth)][titleLabel]|");
    else {
      add("H:|[imageView(==self)]|");
      add("H:|[titleLabel(==self)]|");
    }
    add("V:|[imageView]|");
    installed.push_back(
        LayoutConstraint::constraintWithItem(titleLabel, A::CenterY, R::Equal, this, A::CenterY, 1, 0));
    addConstraints(installed);
  }

  Piece* imageView = nullptr;
  Piece* titleLabel = nullptr;
  bool hasImage = false, hasTitle = false;
  LayoutConstraintList installed;
};

}  // namespace

TEST(ControlLayouts, ImageAndTitleButton) {
  struct Case {
    const char* name;
    Rect frame;
    bool image;
    Size title;
    Rect imageFrame, titleFrame;
  };
  const Case cases[] = {
      {"image and title", {0, 0, 100, 24}, true, {40, 17}, {0, 0, 24, 24}, {24, 3.5, 76, 17}},
      {"title only spans the width", {0, 0, 100, 24}, false, {40, 17}, {0, 0, 100, 24}, {0, 3.5, 100, 17}},
      {"image only spans the width", {0, 0, 60, 20}, true, {0, 0}, {0, 0, 60, 20}, {0, 10, 60, 0}},
      // The frame a title of 40 next to an image of 16 asks for: 16 + 40 + 24.
      {"adjusted width", {5, 5, 16 + 40 + 24, 30}, true, {40, 16}, {0, 0, 30, 30}, {30, 7, 50, 16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TitledButton button(c.frame);
    button.setParts(c.image, c.title);
    button.layoutSubtreeIfNeeded();
    EXPECT_EQ(button.imageView->frame(), c.imageFrame);
    EXPECT_EQ(button.titleLabel->frame(), c.titleFrame);
    EXPECT_EQ(button.frame(), c.frame);
  }

  // A button of height 0 installs nothing; the subviews keep their frames.
  TitledButton flat(Rect(0, 0, 80, 0));
  flat.setParts(true, {40, 17});
  flat.layoutSubtreeIfNeeded();
  EXPECT_TRUE(flat.constraints().empty());

  // Rebuilding replaces the constraints instead of adding to them.
  TitledButton again(Rect(0, 0, 100, 24));
  again.setParts(true, {40, 17});
  again.layoutSubtreeIfNeeded();
  size_t count = again.constraints().size();
  again.setParts(true, {50, 17});
  again.layoutSubtreeIfNeeded();
  EXPECT_EQ(again.constraints().size(), count);
  EXPECT_EQ(again.titleLabel->frame(), Rect(24, 3.5, 76, 17));
}

// A button placed by its superview's constraints rebuilds its own when its
// frame changes; one layout call settles both levels.
TEST(ControlLayouts, FrameChangeDuringLayoutRebuildsConstraintsInTheSameCall) {
  struct ResizingButton : TitledButton {
    using TitledButton::TitledButton;
    void setFrame(const Rect& f) override {
      const bool changed = f != frame();
      TitledButton::setFrame(f);
      if (changed) setNeedsUpdateConstraints();
    }
  };
  View bar(Rect(0, 0, 200, 40));
  auto* button = bar.addSubview(std::make_unique<ResizingButton>(Rect(0, 0, 100, 24)));
  button->setTranslatesAutoresizingMaskIntoConstraints(false);
  button->setParts(true, {40, 17});
  bar.addConstraints(vfl("H:|-(10)-[button(==120)]", {{"button", button}}));
  bar.addConstraints(vfl("V:|-(5)-[button]-(5)-|", {{"button", button}}));
  bar.layoutSubtreeIfNeeded();
  EXPECT_EQ(button->frame(), Rect(10, 5, 120, 30));
  EXPECT_EQ(button->imageView->frame(), Rect(0, 0, 30, 30));  // the square of the new height
  EXPECT_EQ(button->titleLabel->frame(), Rect(30, 6.5, 90, 17));
  EXPECT_FALSE(button->needsUpdateConstraints());
}

TEST(ControlLayouts, PopupButtonWithAndWithoutRightButton) {
  for (bool withRight : {true, false}) {
    SCOPED_TRACE(withRight ? "with right button" : "title only");
    View button(Rect(0, 0, 120, 22));
    // The image view of the base button gets no constraints here: its frame stays.
    Piece* image = addPiece(button, Rect(0, 0, 120, 22));
    Piece* title = addPiece(button, {}, {60, 16});
    Piece* right = withRight ? addPiece(button, Rect(0, 0, 18, 14)) : nullptr;
    ViewsDictionary views{{"titleLabel", title}};
    std::vector<View*> centred{title};
    if (withRight) {
      views.insert("rightButton", right);
      const QVariantMap metrics{{"rightButtonWidth", right->frame().width()},
                                {"rightButtonHeight", right->frame().height()}};
      button.addConstraints(vfl("H:|[titleLabel][rightButton(==rightButtonWidth)]|", views, metrics));
      button.addConstraints(vfl("V:[rightButton(==rightButtonHeight)]", views, metrics));
      centred.push_back(right);
    } else {
      button.addConstraints(vfl("H:|[titleLabel]|", views));
    }
    for (View* v : centred)
      button.addConstraint(LayoutConstraint::constraintWithItem(v, A::CenterY, R::Equal, &button, A::CenterY, 1, 0));
    button.layoutSubtreeIfNeeded();
    EXPECT_EQ(title->frame(), withRight ? Rect(0, 3, 102, 16) : Rect(0, 3, 120, 16));
    if (right) {
      EXPECT_EQ(right->frame(), Rect(102, 4, 18, 14));
    }
    EXPECT_EQ(image->frame(), Rect(0, 0, 120, 22));
  }
}

TEST(ControlLayouts, BottomBarLinesAndButtonRow) {
  View bar(Rect(0, 0, 200, 30));
  Piece* upper = addPiece(bar);
  Piece* lower = addPiece(bar);
  const ViewsDictionary lines{{"upperlineView", upper}, {"lowerlineView", lower}};
  const QVariantMap lineMetrics{{"upperlineHeight", 1}, {"lowerlineHeight", 1}};
  for (const char* f : {"H:|[upperlineView]|", "H:|[lowerlineView]|", "V:|[upperlineView(==upperlineHeight)]",
                        "V:[lowerlineView(==lowerlineHeight)]|"})
    bar.addConstraints(vfl(f, lines, lineMetrics));
  View* previous = nullptr;
  std::vector<Piece*> buttons;
  for (int i = 0; i < 3; ++i) {
    Piece* button = addPiece(bar, Rect(0, 0, 20, 18));
    buttons.push_back(button);
    const ViewsDictionary views{{"button", button}, {"previousButton", previous}};
    const QVariantMap metrics{{"width", 20}, {"height", 18}, {"left", 0}, {"margin", 8}};
    bar.addConstraints(vfl(previous ? "H:[previousButton]-(margin)-[button(==width)]" : "H:|-(left)-[button(==width)]",
                           views, metrics));
    bar.addConstraints(vfl("V:[button(==height)]", views, metrics));
    bar.addConstraint(LayoutConstraint::constraintWithItem(button, A::CenterY, R::Equal, &bar, A::CenterY, 1, 0));
    previous = button;
  }
  bar.layoutSubtreeIfNeeded();
  // The upper line runs along the top edge: the larger y.
  EXPECT_EQ(upper->frame(), Rect(0, 29, 200, 1));
  EXPECT_EQ(lower->frame(), Rect(0, 0, 200, 1));
  EXPECT_EQ(buttons[0]->frame(), Rect(0, 6, 20, 18));
  EXPECT_EQ(buttons[1]->frame(), Rect(28, 6, 20, 18));
  EXPECT_EQ(buttons[2]->frame(), Rect(56, 6, 20, 18));
}

TEST(ControlLayouts, EqualSegmentsAndProgressFill) {
  View control(Rect(0, 0, 150, 24));
  std::vector<Piece*> items;
  View* previous = nullptr;
  const QVariantMap metrics{{"width", 150.0 / 3}, {"height", 24}};
  for (int i = 0; i < 3; ++i) {
    Piece* item = addPiece(control);
    items.push_back(item);
    const ViewsDictionary views{{"itemView", item}, {"previousItemView", previous}};
    control.addConstraints(vfl(previous ? "H:[previousItemView][itemView(==width)]" : "H:|[itemView(==width)]", views,
                               metrics));
    control.addConstraints(vfl("V:|[itemView(==height)]|", views, metrics));
    previous = item;
  }
  control.layoutSubtreeIfNeeded();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(items[i]->frame(), Rect(50 * i, 0, 50, 24)) << i;

  View bar(Rect(0, 0, 200, 6));
  Piece* value = addPiece(bar);
  bar.addConstraints(vfl("H:|[valueView(==valueWidth)]", {{"valueView", value}}, {{"valueWidth", 0.25 * 200}}));
  bar.addConstraints(vfl("V:|[valueView]|", {{"valueView", value}}));
  bar.layoutSubtreeIfNeeded();
  EXPECT_EQ(value->frame(), Rect(0, 0, 50, 6));
}

TEST(ControlLayouts, TextLinkKeepsItsMeasuredHeightCentred) {
  View link(Rect(0, 0, 120, 30));
  Piece* label = addPiece(link, {}, {200, 13});
  const ViewsDictionary views{{"textLabel", label}};
  const QVariantMap metrics{{"textHeight", 13}, {"left", 8}, {"right", 8}};
  link.addConstraints(vfl("H:|-(left)-[textLabel]-(right)-|", views, metrics));
  link.addConstraints(vfl("V:[textLabel(==textHeight)]", views, metrics));
  link.addConstraint(LayoutConstraint::constraintWithItem(label, A::CenterY, R::Equal, &link, A::CenterY, 1, 0));
  link.layoutSubtreeIfNeeded();
  // The text is wider than the link: the edges win over its intrinsic width.
  EXPECT_EQ(label->frame(), Rect(8, 8.5, 104, 13));
}

namespace {

// Every UTF-16 unit 7 points wide; lines 12 + 4 high.
class FakeMeasurer final : public TextMeasurer {
public:
  double width(const QString& text, const Font&) const override { return 7.0 * double(text.size()); }
  double ascent(const Font&) const override { return 12; }
  double descent(const Font&) const override { return 4; }
  double leading(const Font&) const override { return 0; }
};

void runPendingPasses() {
  QEventLoop loop;
  QTimer::singleShot(0, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

// A constrained view inside a window's content view that keeps its frame,
// with a spinner above a measured line of text, both centred.
TEST(ControlLayouts, NestedViewFollowsItsSuperviewAndLaysOutItsOwnSubviews) {
  FakeMeasurer m;
  ScopedTextMeasurer scoped(m);
  View content(Rect(0, 0, 240, 92));
  View* view = content.addSubview(std::make_unique<View>());
  view->setTranslatesAutoresizingMaskIntoConstraints(false);
  Piece* indicator = addPiece(*view);
  Piece* label = addPiece(*view);
  const ViewsDictionary outer{{"view", view}};
  const QVariantMap sizes{{"width", 240}, {"height", 92}};
  content.addConstraints(vfl("H:|[view(>=width)]|", outer, sizes));
  content.addConstraints(vfl("V:|[view(>=height)]|", outer, sizes));

  // An empty text still leaves room for one line ("x").
  const Rect measured = boundingRect(QStringLiteral("x"), {0, 0},
                                     StringDrawingUsesLineFragmentOrigin | StringDrawingTruncatesLastVisibleLine, {});
  ASSERT_EQ(measured.height(), 16);
  const ViewsDictionary inner{{"progressIndicator", indicator}, {"textLabel", label}};
  const QVariantMap metrics{{"progressIndicatorSize", 24}, {"textHeight", measured.height()}};
  view->addConstraints(vfl("H:[progressIndicator(==progressIndicatorSize)]", inner, metrics));
  view->addConstraints(vfl("H:|[textLabel]|", inner, metrics));
  view->addConstraints(
      vfl("V:|-(8)-[progressIndicator(==progressIndicatorSize)]-(8)-[textLabel(==textHeight)]", inner, metrics));
  for (View* v : {static_cast<View*>(indicator), static_cast<View*>(label)})
    view->addConstraint(LayoutConstraint::constraintWithItem(v, A::CenterX, R::Equal, view, A::CenterX, 1, 0));

  struct Case {
    Size content;
    Rect view, indicator, label;
  };
  const Case cases[] = {
      {{240, 92}, {0, 0, 240, 92}, {108, 60, 24, 24}, {0, 36, 240, 16}},
      // A bigger window: the minimums are met, the view fills it, the column
      // keeps its distance from the top edge.
      {{300, 120}, {0, 0, 300, 120}, {138, 88, 24, 24}, {0, 64, 300, 16}},
  };
  for (const Case& c : cases) {
    content.setFrameSize(c.content);
    content.layoutSubtreeIfNeeded();
    EXPECT_EQ(view->frame(), c.view);
    EXPECT_EQ(indicator->frame(), c.indicator);
    EXPECT_EQ(label->frame(), c.label);
  }
}

// Changing a constraint's constant or priority lays out again the view
// that places its items.
TEST(LayoutSolver, ChangedConstantsAndPrioritiesRelayout) {
  View root(Rect(0, 0, 300, 100));
  View* super = root.addSubview(std::make_unique<View>(Rect(0, 0, 200, 100)));
  Piece* a = addPiece(*super);
  auto width = LayoutConstraint::constraintWithItem(a, A::Width, R::Equal, nullptr, A::NotAnAttribute, 1, 40);
  auto wide = LayoutConstraint::constraintWithItem(a, A::Width, R::Equal, nullptr, A::NotAnAttribute, 1, 90);
  wide->setPriority(250);
  a->addConstraint(width);
  a->addConstraint(wide);
  super->addConstraints(vfl("H:|-(10)-[a]", {{"a", a}}));
  super->addConstraints(vfl("V:|[a]|", {{"a", a}}));
  root.layoutSubtreeIfNeeded();
  EXPECT_EQ(a->frame(), Rect(10, 0, 40, 100));
  width->setConstant(60);
  root.layoutSubtreeIfNeeded();
  EXPECT_EQ(a->frame(), Rect(10, 0, 60, 100));
  width->setPriority(100);  // now below the other one
  root.layoutSubtreeIfNeeded();
  EXPECT_EQ(a->frame(), Rect(10, 0, 90, 100));
}

// A constraint that ties the axes (height from width) is solved together
// with both; unrelated views next to it are not disturbed.
TEST(LayoutSolver, AspectRatioLinksTheAxes) {
  View super(Rect(0, 0, 200, 100));
  Piece* a = addPiece(super);
  Piece* loose = addPiece(super, Rect(3, 4, 5, 6));
  super.addConstraints(vfl("H:|-(10)-[a]-(90)-|", {{"a", a}}));
  super.addConstraints(vfl("V:|[a]", {{"a", a}}));
  super.addConstraint(LayoutConstraint::constraintWithItem(a, A::Height, R::Equal, a, A::Width, 0.5, 0));
  solveSubviewConstraints(super);
  EXPECT_EQ(a->frame(), Rect(10, 50, 100, 50));
  EXPECT_EQ(loose->frame(), Rect(3, 4, 5, 6));
}

// Requests for a constraint update within one turn of the event loop cost
// one pass, which updates constraints (deepest view first) and then lays out.
TEST(LayoutSolver, NeedsUpdateRequestsCoalesceIntoOnePass) {
  struct Counting : View {
    explicit Counting(const Rect& f, std::vector<Counting*>& order) : View(f), order(order) {}
    void updateConstraints() override {
      View::updateConstraints();
      ++passes;
      order.push_back(this);
    }
    int passes = 0;
    std::vector<Counting*>& order;
  };
  std::vector<Counting*> order;
  Counting root(Rect(0, 0, 100, 50), order);
  Counting* child = root.addSubview(std::make_unique<Counting>(Rect(0, 0, 10, 10), order));
  child->setTranslatesAutoresizingMaskIntoConstraints(false);
  root.addConstraints(vfl("H:|-(5)-[c(==20)]", {{"c", child}}));
  root.addConstraints(vfl("V:|-(5)-[c(==20)]", {{"c", child}}));
  runPendingPasses();
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0], child);
  EXPECT_EQ(child->frame(), Rect(5, 25, 20, 20));

  order.clear();
  for (int i = 0; i < 3; ++i) {
    child->setNeedsUpdateConstraints();
    root.setNeedsUpdateConstraints();
  }
  EXPECT_TRUE(order.empty());  // nothing runs inside the caller
  runPendingPasses();
  EXPECT_EQ(order.size(), 2u);
  EXPECT_FALSE(root.needsUpdateConstraints());
  runPendingPasses();
  EXPECT_EQ(order.size(), 2u);
}

// --- frame looks of the application's buttons, through the backing layer ---

namespace {

// One row of the frame-look table: what updateFrameType sets on the layer;
// unset fields are left as they are.
struct FrameLook {
  std::optional<Color> background, border;
  std::optional<double> borderWidth, cornerRadius;
};

FrameLook frameLook(int frameType, const Color& color, const Color& backgroundColor) {
  const Color white80 = Color::calibratedWhite(1.0, 0.8), black30 = Color::calibratedWhite(0.0, 0.3);
  switch (frameType) {
    case 0: return {Color::clear(), Color::clear(), 0, 0};
    case 1: return {white80, black30, 1, 4};
    case 2: return {Color::clear(), color, 1, 4};
    case 3: return {backgroundColor, std::nullopt, std::nullopt, 4};
    default: return {};
  }
}

// The pressed and normal fills; nullopt leaves the background alone.
std::optional<Color> highlightFill(int frameType, bool highlighted, const Color& backgroundColor) {
  const Color white80 = Color::calibratedWhite(1.0, 0.8), black30 = Color::calibratedWhite(0.0, 0.3);
  switch (frameType) {
    case 0: return highlighted ? black30 : Color::clear();
    case 1: return highlighted ? black30 : white80;
    case 2: return highlighted ? backgroundColor : Color::clear();
    case 3: return highlighted ? black30 : backgroundColor;
    default: return std::nullopt;
  }
}

void applyLook(Layer& layer, const FrameLook& look) {
  if (look.background) layer.setBackgroundColor(*look.background);
  if (look.border) layer.setBorderColor(*look.border);
  if (look.borderWidth) layer.setBorderWidth(*look.borderWidth);
  if (look.cornerRadius) layer.setCornerRadius(*look.cornerRadius);
}

// Premultiplied 8-bit result of `top` over `bottom`.
std::array<double, 4> over(const Color& top, const Color& bottom) {
  const double a = top.alpha + bottom.alpha * (1 - top.alpha);
  auto c = [&](double t, double b) { return 255 * (t * top.alpha + b * bottom.alpha * (1 - top.alpha)); };
  return {c(top.red, bottom.red), c(top.green, bottom.green), c(top.blue, bottom.blue), 255 * a};
}

void expectPixel(const QImage& image, int x, int y, std::array<double, 4> want, const char* where) {
  const QRgb p = image.pixel(x, y);  // premultiplied
  const int got[4] = {qRed(p), qGreen(p), qBlue(p), qAlpha(p)};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 2.0) << where << " component " << i;
}

}  // namespace

TEST(ControlLayouts, ButtonFrameLooksAndPressedFills) {
  const Color color = Color::calibratedWhite(0.0, 0.3);  // the button's colour after construction
  const Color backgroundColor = Color::deviceRGB(0.2, 0.4, 0.6, 1);
  // What the layer shows before the look is applied, to see what is kept.
  const Color before = Color::deviceRGB(1, 0, 0, 1), beforeBorder = Color::deviceRGB(0, 0, 1, 1);
  const Color none = Color::clear();

  struct Case {
    int frameType;
    Color background, border;  // expected, after the look
    double radius;
  };
  const Case cases[] = {
      {0, none, none, 0},
      {1, Color::calibratedWhite(1, 0.8), Color::calibratedWhite(0, 0.3), 4},
      {2, none, color, 4},
      {3, backgroundColor, beforeBorder, 4},  // border colour and width untouched
      {7, before, beforeBorder, 0},           // outside 0 to 3: nothing changes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frameType);
    View button(Rect(0, 0, 40, 24));
    button.setWantsLayer(true);
    ASSERT_NE(button.layer(), nullptr);
    Layer& layer = *button.layer();
    layer.setBackgroundColor(before);
    layer.setBorderColor(beforeBorder);
    layer.setBorderWidth(1);
    applyLook(layer, frameLook(c.frameType, color, backgroundColor));
    EXPECT_EQ(layer.backgroundColor(), c.background);
    EXPECT_EQ(layer.borderColor(), c.border);
    EXPECT_EQ(layer.cornerRadius(), c.radius);

    const QImage look = button.imageForBounds();
    ASSERT_EQ(look.size(), QSize(40, 24));
    expectPixel(look, 20, 12, over(c.background, none), "inside");
    expectPixel(look, 20, 0, over(layer.borderWidth() > 0 ? c.border : none, c.background), "edge");
    expectPixel(look, 0, 0, c.radius > 0 ? over(none, none) : over(c.border, c.background), "corner");

    for (bool highlighted : {true, false}) {
      std::optional<Color> fill = highlightFill(c.frameType, highlighted, backgroundColor);
      if (fill) layer.setBackgroundColor(*fill);
      const Color shown = fill ? *fill : c.background;
      expectPixel(button.imageForBounds(), 20, 12, over(shown, none), highlighted ? "pressed" : "released");
    }
  }
}

// Constraints -> frames -> an offscreen render saved as PNG: the pixels sit
// where the bottom-left frames say.
TEST(ControlLayouts, ConstrainedTreeRendersWhereItsFramesSay) {
  View root(Rect(0, 0, 100, 60));
  root.setWantsLayer(true);
  root.layer()->setBackgroundColor(Color::white());
  Piece* top = addPiece(root);
  Piece* corner = addPiece(root);
  for (auto [box, colour] : {std::pair{top, Color::redColor()}, std::pair{corner, Color::blueColor()}}) {
    box->setWantsLayer(true);
    box->layer()->setBackgroundColor(colour);
  }
  const ViewsDictionary views{{"top", top}, {"corner", corner}};
  root.addConstraints(vfl("H:|-(10)-[top(==30)]", views));
  root.addConstraints(vfl("V:|-(5)-[top(==20)]", views));
  root.addConstraints(vfl("H:[corner(==20)]|", views));
  root.addConstraints(vfl("V:[corner(==top)]-(2)-|", views));
  root.layoutSubtreeIfNeeded();
  ASSERT_EQ(top->frame(), Rect(10, 35, 30, 20));
  ASSERT_EQ(corner->frame(), Rect(80, 2, 20, 20));

  const QString path = QDir::temp().filePath(QStringLiteral("zk-layout-render.png"));
  ASSERT_TRUE(Image(root.imageForBounds()).writePNG(path));
  const QImage png = Image::fromFile(path).qimage();
  QFile::remove(path);
  ASSERT_EQ(png.size(), QSize(100, 60));
  struct Probe {
    int x, y;  // PNG pixels, rows from the top
    QColor colour;
  };
  const Probe probes[] = {
      {10, 5, Qt::red},    {39, 24, Qt::red},    {9, 5, Qt::white},   {10, 25, Qt::white},
      {80, 38, Qt::blue},  {99, 57, Qt::blue},   {80, 58, Qt::white}, {79, 40, Qt::white},
  };
  for (const Probe& p : probes) EXPECT_EQ(png.pixelColor(p.x, p.y), p.colour) << p.x << "," << p.y;
}

// A view drawing with a shadow, rendered at twice its size: the shadow and
// the shape are drawn at the render's resolution, not scaled up from points.
TEST(OffscreenDrawing, ShadowsKeepTheRenderResolution) {
  struct Shadowed : View {
    using View::View;
    void drawRect(const Rect&, GraphicsContext& g) override {
      g.setShadowWithColor({0, -2}, 0, Color::black());
      g.setFillColor(Color::redColor());
      g.fillRect({10, 10, 20, 20});
    }
  };
  for (double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    View root(Rect(0, 0, 40, 40));
    root.addSubview(std::make_unique<Shadowed>(Rect(0, 0, 40, 40)));
    const QImage img = root.imageForBounds(scale);
    auto px = [&](double x, double y) { return img.pixel(int(x * scale), int(y * scale)); };
    EXPECT_EQ(px(29.5, 29.5), 0xFFFF0000u);  // the shape's last row (Qt y 29)
    EXPECT_EQ(px(29.5, 31.6), 0xFF000000u);  // the shadow's last row, fully covered
    EXPECT_EQ(qAlpha(px(29.5, 32.5)), 0);
  }
}
