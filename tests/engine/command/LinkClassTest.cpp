// Link classes: the scheme decides tel, mail and the book's own links;
// "html" anywhere only makes a web link when no such scheme is given.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "tests/engine/support/EngineFixture.h"
#include "tests/engine/support/OneItemDocument.h"

namespace {

LinkAction uri_action(int32_t kind, const char* uri) {
  LinkAction a{};
  a.kind = kind;
  a.word = kind == 17 ? 1 : 0;
  a.uri = uri;
  a.uri_length = static_cast<uint32_t>(std::strlen(uri));
  return a;
}

uint32_t classify(std::vector<LinkAction> actions, bool page_variant = false) {
  LinkActionList list{static_cast<uint32_t>(actions.size()), actions.data()};
  uint32_t mask = 0;
  cmd_link_classify_list(&list, page_variant, &mask);
  return mask;
}

TEST(LinkClass, UrisByScheme) {
  struct Case {
    const char* uri;
    uint32_t kind15;
    uint32_t kind17;
  } cases[] = {
      {"hotel.html", kLinkWeb, kLinkWeb},
      {"chapter.xhtml#p2", kLinkWeb, kLinkWeb},
      {"http://hotel.example/", kLinkWeb, kLinkWeb},
      {"HTTPS://hotel.example/", kLinkWeb, kLinkWeb},
      {"mailto:a@html.example", kLinkMail, kLinkMail},
      {"MailTo:hotel@example", kLinkMail, kLinkMail},
      {"tel:+81-3-1234", kLinkTel, kLinkTel},
      {"tel:page.html", kLinkTel, kLinkTel},
      {"book:chapter2", kLinkBook, kLinkUriBook},
      {"book-viewer:open?html=1", kLinkBookViewer, kLinkUriBook},
      {"hotel:tel", 0, 0},  // a word after the scheme is not the scheme
      {"x/mailto:a@b", 0, 0},
      {"ftp://files.example/", 0, 0},
      {":", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    EXPECT_EQ(classify({uri_action(15, c.uri)}), c.kind15);
    EXPECT_EQ(classify({uri_action(17, c.uri)}), c.kind17);
  }
}

TEST(LinkClass, UriIsBoundedByItsLength) {
  // "tel:" lies past the counted bytes and no terminator follows them.
  const char bytes[] = {'h', 'o', 't', 't', 'e', 'l', ':', 'x'};
  EXPECT_EQ(cmd_link_scheme(bytes, 3), LinkScheme::None);
  EXPECT_EQ(cmd_link_scheme("html", 3), LinkScheme::None);
  EXPECT_EQ(cmd_link_scheme(nullptr, 10), LinkScheme::None);
  const std::string nul("tel\0:x", 6);
  EXPECT_EQ(cmd_link_scheme(nul.data(), 6), LinkScheme::None);
}

TEST(LinkClass, KindsAndClassesWithoutUri) {
  LinkAction k14{};
  k14.kind = 14;
  LinkAction k15{};
  k15.kind = 15;
  LinkAction k16{};
  k16.kind = 16;
  LinkAction k16w = k16;
  k16w.word = 3;
  EXPECT_EQ(classify({k14}), kLinkKind14);
  EXPECT_EQ(classify({k15}), kLinkNoTarget);
  EXPECT_EQ(classify({k16}), kLinkJump);
  EXPECT_EQ(classify({k16w}), kLinkKind16Word);
  // Only the page variant tells a kind-16 jump with a URI apart.
  LinkAction k16u = uri_action(16, "book:x");
  EXPECT_EQ(classify({k16u}), kLinkJump);
  EXPECT_EQ(classify({k16u}, true), kLinkJumpThird);

  int second = 0, third = 0;
  LinkAction c{};
  c.kind = 17;
  const struct {
    uint8_t link_class;
    const void* second;
    const void* third;
    uint32_t mask;
  } classes[] = {
      {0, nullptr, nullptr, kLinkTargetId},
      {1, nullptr, nullptr, kLinkTargetId},
      {2, &second, nullptr, kLinkJump},
      {2, &second, &third, kLinkJumpThird},
      {2, nullptr, nullptr, 0},
      {3, nullptr, nullptr, kLinkTargetList},
      {4, nullptr, nullptr, 0},
  };
  for (const auto& k : classes) {
    SCOPED_TRACE(k.link_class);
    c.link_class = k.link_class;
    c.second_target = k.second;
    c.third_target = k.third;
    EXPECT_EQ(classify({c}), k.mask);
  }
}

TEST(LinkClass, ListsCombineAndSkipOtherKinds) {
  LinkAction other{};
  other.kind = 99;
  EXPECT_EQ(classify({}), 0u);
  EXPECT_EQ(classify({other}), 0u);
  EXPECT_EQ(classify({uri_action(15, "hotel.html"), other, uri_action(17, "tel:1")}), kLinkWeb | kLinkTel);
  // The caller's word is added to, not cleared; a null list leaves it.
  uint32_t mask = kLinkImageTarget;
  LinkActionList none{3, nullptr};
  cmd_link_classify_list(&none, false, &mask);
  cmd_link_classify_list(nullptr, false, &mask);
  EXPECT_EQ(mask, kLinkImageTarget);
}

TEST(LinkClass, TargetStringOfTheFirstFittingAction) {
  const uint16_t web[] = {'w', 'e', 'b'};
  const uint16_t jump[] = {'j'};
  LinkAction book = uri_action(17, "book:x");
  book.target16 = jump, book.target16_length = 1;
  LinkAction site = uri_action(17, "http://hotel.example/");
  site.target16 = web, site.target16_length = 3;
  LinkAction plain{};
  plain.kind = 15;
  plain.target16 = jump, plain.target16_length = 1;
  LinkAction bare{};
  bare.kind = 15;  // no 16-bit target: not a string

  const uint16_t* text = web;
  uint32_t length = 9;
  std::vector<LinkAction> actions{bare, book, site, plain};
  LinkActionList list{4, actions.data()};
  EXPECT_EQ(cmd_link_list_target(&list, &text, &length), 0);
  EXPECT_EQ(text, web);  // the book: link is passed over
  EXPECT_EQ(length, 3u);

  list.count = 2;
  EXPECT_EQ(cmd_link_list_target(&list, &text, &length), 0);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(cmd_link_list_target(&list, nullptr, &length), -252);
  EXPECT_EQ(cmd_link_list_target(nullptr, &text, &length), 0);
}

// On the current page: only a text flow's item classifies, and a list the
// reader left empty is a failure the view records.
TEST(LinkClass, ActionsOfThePageNeedATextFlowAndEntries) {
  zktest::EngineFixture f;
  zktest::OneItemDocument page(f.viewer());
  ZkContentHeader flow{};
  page.item.flow = &flow;
  std::vector<LinkAction> actions = {uri_action(17, "tel:0123"), uri_action(14, "")};
  LinkActionList list{2, actions.data()};
  uint32_t mask = 77;

  EXPECT_EQ(cmd_link_classify_actions(f.ctx(), f.viewer(), &list, &mask), ZK_ERR_GENERAL);  // no text flow
  flow.kind_flags = 0x01;
  ASSERT_EQ(cmd_link_classify_actions(f.ctx(), f.viewer(), &list, &mask), 0);
  EXPECT_EQ(mask, kLinkTel | kLinkKind14);
  LinkActionList empty{0, nullptr};
  EXPECT_EQ(cmd_link_classify_actions(f.ctx(), f.viewer(), &empty, &mask), ZK_ERR_GENERAL);
  EXPECT_EQ(mask, 0u);
  EXPECT_EQ(f.viewer()->last_result, ZK_ERR_GENERAL);
}

}  // namespace
