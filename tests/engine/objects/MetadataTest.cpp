// The bibliographic file of a binary book read into the metadata record.
#include <string>
#include <vector>

#include "engine/base/zkbase.h"
#include "tests/engine/objects/BookFixture.h"

namespace zktest {
namespace {

// Runs small XML files through the metadata reader and compares the lists it leaves in the
// document's record. The usual path is read(), which stores the text as a book file and parses it
// into doc_->metadata, then list(), which flattens one list to a string. Other tests call the
// element and text handlers or the input reader directly on a MetadataParseState, and one drives
// them from a markup parser fed byte by byte. Tests that loop over several files call TearDown
// before each read to drop the previous record.
class MetadataTest : public BookFixture {
 protected:
  // Case loops call this by hand and gtest calls it once more at the end, so the pointer is
  // cleared to keep a record from being freed twice.
  void TearDown() override {
    eng_meta_free(ctx(), doc_->metadata);
    doc_->metadata = nullptr;
  }
  // Each call replaces the same book file. The bytes are stored without a terminating zero, so the
  // reader has to go by the file's length.
  int read(const std::string& xml) {
    book_files["meta.xml"] = zktools::BookBytes(xml.begin(), xml.end());
    return obj_read_metadata(ctx(), 5, "meta.xml", doc_.get());
  }
  // The pieces of a list joined; external characters as "[set:code:alt]".
  std::string list(uint32_t which) {
    std::string out;
    const ZkPtrArray& a = doc_->metadata->lists[which];
    for (uint32_t i = 0; i < a.count; ++i) {
      auto* p = static_cast<MetaPiece*>(a.items[i]);
      // The piece's text is taken by its length, not up to a terminator. For an external character
      // this text is the alternate, and its code prints in decimal: 0x2121 would show as 8481.
      std::string text(reinterpret_cast<char*>(p->text), p->length);
      if (p->is_external)
        out += "[" + std::string(p->echar_name ? p->echar_name : "") + ":" + std::to_string(p->code) + ":" +
               text + "]";
      else
        out += text;
    }
    return out;
  }
};

const char kBook[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<book>\n"
    "<series_title>S</series_title>\n"
    "<title>First\ttitle</title><title>Second</title>\n"
    "<subtitle>Sub</subtitle>\n"
    "<author_info>\n"
    "<personal_name><last_name>Sato</last_name><first_name>Ken</first_name></personal_name>\n"
    "<personal_name><last_name>Ito</last_name><middle_name>M</middle_name><first_name>Aya</first_name>"
    "</personal_name>\n"
    "<organization_name>Guild</organization_name>\n"
    "</author_info>\n"
    "<publisher_office><organization_name>A</organization_name></publisher_office>\n"
    "<publisher_name>B</publisher_name>\n"
    "<book_abstract>one<br/>\n<br/>two &amp; &foo;</book_abstract>\n"
    "</book>\n";

TEST_F(MetadataTest, CollectsEveryListInUtf8) {
  ASSERT_EQ(read(kBook), 0);
  EXPECT_EQ(list(kMetaSeriesTitle), "S");
  EXPECT_EQ(list(kMetaTitle), "First title");  // the second title is not kept
  EXPECT_EQ(list(kMetaSubtitle), "Sub");
  // Name parts keep their order in the file and are joined by spaces. Each person or organization
  // starts a new line.
  EXPECT_EQ(list(kMetaAuthor), "Sato Ken\nIto M Aya\nGuild");
  // The office organization read first gives way to the publisher name.
  EXPECT_EQ(list(kMetaPublisher), "B");
  // Kind 1 marks a publisher taken from publisher_name, kind 0 one taken from the office's
  // organization.
  EXPECT_EQ(doc_->metadata->publisher_kind, 1u);
  // The bare line feed is kept in the abstract only; unknown entities stay text.
  EXPECT_EQ(list(kMetaAbstract), "one\ntwo & &foo;");
  EXPECT_EQ(doc_->metadata->encoding, ENC_UTF8);
}

// A publisher name beats the office organization in either order, and the first of two names is
// kept. The organization counts only when no name is given.
TEST_F(MetadataTest, PublisherOrdersAndOfficeOrganization) {
  struct Case {
    const char* body;
    const char* publisher;
    uint32_t kind;
  } cases[] = {
      {"<publisher_name>B</publisher_name>"
       "<publisher_office><organization_name>A</organization_name></publisher_office>",
       "B", 1},
      {"<publisher_office><organization_name>A</organization_name></publisher_office>", "A", 0},
      {"<publisher_name>B</publisher_name><publisher_name>C</publisher_name>", "B", 1},
  };
  for (const Case& c : cases) {
    TearDown();
    ASSERT_EQ(read(std::string("<book>") + c.body + "</book>"), 0) << c.body;
    EXPECT_EQ(list(kMetaPublisher), c.publisher) << c.body;
    EXPECT_EQ(doc_->metadata->publisher_kind, c.kind) << c.body;
  }
}

TEST_F(MetadataTest, ShiftJisFileKeepsItsBytesAndGeta) {
  // "title" in Shift_JIS (0x83 0x5E 0x83 0x43), a trail byte that is "\" in ASCII,
  // an external character with only an alternate text and one with nothing.
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><book><title>\x83\x5E\x83\x43\x95\x5C"
      "<external_char alt_set=\"none\" alt_code=\"0x2121\" alt=\"x\"/>"
      "<external_char alt_set=\"none\" alt_code=\"0x2122\"/></title>"
      "<author_info><personal_name><last_name>\x8D\xB2\x93\xA1</last_name></personal_name></author_info>"
      "</book>";
  ASSERT_EQ(read(xml), 0);
  EXPECT_EQ(doc_->metadata->encoding, ENC_SHIFT_JIS);
  // The title's six bytes come back unconverted, then the alternate "x", then 81 AC, the geta mark
  // in Shift_JIS. The UTF-8 test expects the same mark as E3 80 93.
  EXPECT_EQ(list(kMetaTitle), "\x83\x5E\x83\x43\x95\x5C" "x\x81\xAC");
  EXPECT_EQ(list(kMetaAuthor), "\x8D\xB2\x93\xA1");
}

// The expected literal is split before "b" because b is a hex digit and would otherwise be read as
// part of the \x93 escape.
TEST_F(MetadataTest, ExternalCharactersInUtf8) {
  ASSERT_EQ(read("<book><title>a<external_char alt_code=\"0x2121\" alt=\"x\"/>"
                 "<external_char alt_code=\"0x2122\"/>"
                 "<external_char alt_code=\"0x2123\" alt_img=\"g.png\" img_type=\"image/png\"/>"
                 "<external_char alt_code=\"0x2124\" img_type=\"image/bogus\"/>b</title>"
                 "<external_char alt_code=\"0x2125\"/></book>"),
            0);
  // Alternate text, the geta mark, an image (nothing), a bad kind (nothing);
  // outside every element of interest nothing is appended.
  EXPECT_EQ(list(kMetaTitle), "ax\xE3\x80\x93" "b");
}

TEST_F(MetadataTest, HostileAndBrokenFiles) {
  // Markup declarations are refused both before and inside the root element, so the entity is
  // never expanded. The same characters inside a comment or CDATA section must not trigger the
  // refusal. In the last case the title alone fills kObjMetadataMaximum, so the tags push the file
  // past it.
  struct Case {
    std::string xml;
    int result;
  } cases[] = {
      {"<!DOCTYPE book [<!ENTITY x \"xxxxxxxx\">]><book><title>&x;</title></book>", ZK_ERR_DATA_PART},
      {"<book><!ENTITY x \"y\"><title>t</title></book>", ZK_ERR_DATA_PART},
      {"<book><title a=b>t</title></book>", ZK_ERR_DATA_PART},
      {"", ZK_ERR_DATA_PART},
      {"<book><!-- <!DOCTYPE is only a comment --><![CDATA[<!x]]><title>t</title></book>", 0},
      {"<book><title>" + std::string(kObjMetadataMaximum, 'a') + "</title></book>", ZK_ERR_DATA_PART},
  };
  for (const Case& c : cases) {
    TearDown();
    // Only the first 60 characters are printed, which keeps the oversized case from flooding a
    // failure message.
    EXPECT_EQ(read(c.xml), c.result) << c.xml.substr(0, 60);
  }
  // A name the book does not hold is a short read, while a null name or document is a general
  // error.
  EXPECT_EQ(obj_read_metadata(ctx(), 5, "missing.xml", doc_.get()), ZK_ERR_SHORT_READ);
  EXPECT_EQ(obj_read_metadata(ctx(), 5, nullptr, doc_.get()), ZK_ERR_GENERAL);
  EXPECT_EQ(obj_read_metadata(ctx(), 5, "meta.xml", nullptr), ZK_ERR_GENERAL);
}

TEST_F(MetadataTest, HandlerErrorGivesGeneralAndClearsTheWord) {
  book_files["meta.xml"] = zktools::BookBytes{'<', 'b', '/', '>'};
  doc_->metadata = eng_meta_create(ctx());
  // A null name reaching a handler is its error; the parse that follows
  // starts clean.
  MetadataParseState s;
  eng_meta_parse_init(&s, doc_->metadata);
  obj_meta_start_element(ctx(), &s, nullptr, nullptr);
  EXPECT_EQ(f_.globals()->MarkupErrorWord, ZK_ERR_GENERAL);
  // A valid name this time, so an unchanged state can only come from the error word still being
  // set.
  obj_meta_start_element(ctx(), &s, "title", nullptr);
  EXPECT_EQ(s.state, 0);  // nothing happens while the word is set
  EXPECT_EQ(read("<book><title>t</title></book>"), 0);
  EXPECT_EQ(f_.globals()->MarkupErrorWord, 0);
  // A piece the pool cannot take is the handlers' error.
  f_.globals()->MarkupErrorWord = 0;
  s.state = 2;
  EXPECT_EQ(obj_meta_append(ctx(), &s, nullptr, 0, nullptr, 5, 0), ZK_ERR_GENERAL);
}

// The parser fed one byte at a time: a character split across two reads is
// handed over whole and kept.
struct ByteFeed {
  // Both pointers are borrowed, so the state and the string must outlive the parse.
  MetadataParseState* state;
  const std::string* bytes;
  size_t pos;
};
// Hands over one byte however much room is offered; 0 tells the parser that the input has ended.
int one_byte(ZkEngineContext*, void* user, uint8_t* buffer, uint32_t maximum) {
  auto* f = static_cast<ByteFeed*>(user);
  if (f->pos >= f->bytes->size() || maximum == 0) return 0;
  buffer[0] = static_cast<uint8_t>((*f->bytes)[f->pos++]);
  return 1;
}
// The reader and the handlers share one user pointer, the ByteFeed, so these three adapters pick
// the parse state out of it for the real handlers.
void feed_start(ZkEngineContext* c, void* u, const char* n, const char** a) {
  obj_meta_start_element(c, static_cast<ByteFeed*>(u)->state, n, a);
}
void feed_end(ZkEngineContext* c, void* u, const char* n) {
  obj_meta_end_element(c, static_cast<ByteFeed*>(u)->state, n);
}
void feed_text(ZkEngineContext* c, void* u, const char* t, uint32_t l) {
  obj_meta_characters(c, static_cast<ByteFeed*>(u)->state, t, l);
}

TEST_F(MetadataTest, CharacterSplitAcrossReadsIsKept) {
  doc_->metadata = eng_meta_create(ctx());
  MetadataParseState s;
  eng_meta_parse_init(&s, doc_->metadata);
  // The title's character has three bytes and the abstract's two, so read boundaries fall inside
  // both.
  const std::string xml = "<book><title>\xE3\x81\x82</title><book_abstract>\xC3\xA9</book_abstract></book>";
  ByteFeed feed{&s, &xml, 0};
  MarkupParser* p = eng_markup_parser_create(ctx());
  ASSERT_NE(p, nullptr);
  s.parser = p;
  eng_markup_set_element_handlers(ctx(), p, feed_start, feed_end);
  eng_markup_set_text_handler(ctx(), p, feed_text);
  eng_markup_set_user_data(p, &feed);
  eng_markup_set_reader(ctx(), p, one_byte);
  // The parser reports success as 1, unlike the obj_ calls, which return 0.
  EXPECT_EQ(eng_markup_parse(ctx(), p), 1);
  // The lists are compared after the parser is gone, so their pieces must not point into its
  // buffers.
  eng_markup_parser_free(ctx(), p);
  EXPECT_EQ(list(kMetaTitle), "\xE3\x81\x82");
  EXPECT_EQ(list(kMetaAbstract), "\xC3\xA9");
}

TEST_F(MetadataTest, ReadInputHandsOutAtMostTheAskedLength) {
  MetadataParseState s{};
  const uint8_t bytes[] = {1, 2, 3, 4, 5};
  s.input = bytes;
  s.input_length = sizeof bytes;
  uint8_t out[8] = {};
  EXPECT_EQ(obj_meta_read_input(ctx(), &s, out, 3), 3);
  EXPECT_EQ(obj_meta_read_input(ctx(), &s, out, 8), 2);
  // The second read put bytes 4 and 5 at the front of the buffer, so it went on from where the
  // first stopped. Asking for 8 with 2 left gives 2, and the next call gives 0.
  EXPECT_EQ(out[1], 5);
  EXPECT_EQ(obj_meta_read_input(ctx(), &s, out, 8), 0);
  EXPECT_EQ(obj_meta_read_input(ctx(), nullptr, out, 8), -1);
  EXPECT_EQ(obj_meta_read_input(ctx(), &s, nullptr, 8), -1);
}

}  // namespace
}  // namespace zktest
