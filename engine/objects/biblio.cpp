// The bibliographic file of a binary book, collected into the document's
// metadata record by a small element state machine.
#include <cstdint>
#include "engine/base/zkbase.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace {

// A state says which element the parse is inside, and so where character data goes. kSeriesTitle,
// kTitle, kSubtitle, kPublisherName, kAuthor, kOfficeOrganization and kAbstract have a list; the
// others only hold a place in the nesting, so their text is dropped.
enum MetaState : int32_t {
  kNone = 0,
  kSeriesTitle = 1,
  kTitle = 2,
  kSubtitle = 3,
  kPersonalName = 4,
  kAuthor = 5,
  kPublisherName = 6,
  kPublisherOffice = 7,
  kOfficeOrganization = 8,
  kAbstract = 9,
  kSellerInfo = 10,
  kAuthorInfo = 11
};

// Bits kept in `done` for the whole parse. The kDone bits make the first title, subtitle, series
// title and abstract win over later ones. kAuthorSeparator means an author has been closed and a
// line break is still owed before the next. The two publisher bits tell a publisher taken from
// publisher_name, which is final, from one taken from an office's organization, which
// publisher_name may still replace.
enum MetaDone : uint32_t {
  kDoneSeries = 0x01,
  kDoneTitle = 0x02,
  kDoneSubtitle = 0x04,
  kAuthorSeparator = 0x08,
  kPublisherFromName = 0x10,
  kPublisherTaken = 0x20,
  kDoneAbstract = 0x40
};

// One error word is shared by all handlers and read by obj_read_metadata after the parse, because
// the handlers return nothing themselves.
int32_t& error_word(ZkEngineContext* ctx) { return ctx->globals->MarkupErrorWord; }

bool is(const char* a, const char* b) { return eng_strcmp(a, b) == 0; }

// The list a state's text goes to, or -1.
int32_t list_of(int32_t state) {
  // kPublisherName and kOfficeOrganization share one list, so the start handler has to make sure
  // only one of them fills it.
  switch (state) {
    case kSeriesTitle: return kMetaSeriesTitle;
    case kTitle: return kMetaTitle;
    case kSubtitle: return kMetaSubtitle;
    case kAuthor: return kMetaAuthor;
    case kPublisherName:
    case kOfficeOrganization: return kMetaPublisher;
    case kAbstract: return kMetaAbstract;
    default: return -1;
  }
}

// Appends straight to a list, past the state's choice; a failure is the
// handlers' error.
void append_to(ZkEngineContext* ctx, MetadataParseState* s, uint32_t list, const char* text, uint32_t length) {
  // The last argument is 1 here, while obj_meta_append passes 1 only for the abstract. Separators
  // written this way also leave first_taken and first_result alone.
  int r = eng_meta_append(ctx, s->record, list, nullptr, 0, reinterpret_cast<const uint8_t*>(text), length, 0,
                          1);
  if (r != ZK_OK) error_word(ctx) = ZK_ERR_GENERAL;
}

// The break is written when the next author starts, not when one ends, so the list never gets a
// trailing one: authors A and B become "A\nB", and a single A stays "A".
void author_separator(ZkEngineContext* ctx, MetadataParseState* s) {
  if (!(s->done & kAuthorSeparator)) return;
  s->done &= ~kAuthorSeparator;
  append_to(ctx, s, kMetaAuthor, "\n", 1);
}

// Adds a character given by attributes instead of text. The resolved kind decides whether it goes
// in as a set and code with alternative text, as the alternative text alone, as a set and code
// alone, or not at all; any other kind gives the geta mark.
void external_char(ZkEngineContext* ctx, MetadataParseState* s, const char** attributes) {
  EcharAttributes a;
  // Starting from the error value means attributes that cannot be read end in the silent return
  // below, not in a geta mark.
  int32_t kind = ZK_ERR_GENERAL;
  if (doc_echar_attributes(attributes, 0, &a) == ZK_OK) kind = doc_echar_resolve(ctx, &a, s->record->encoding);
  const char* alt = a.alt ? a.alt : "";
  const auto* alt_bytes = reinterpret_cast<const uint8_t*>(alt);
  switch (kind) {
    case kEcharSetFirst:
    case kEcharSetSecond:
      obj_meta_append(ctx, s, a.set, a.code, alt_bytes, eng_strlen(alt), 1);
      return;
    case kEcharAlt:
      obj_meta_append(ctx, s, nullptr, 0, alt_bytes, eng_strlen(alt), 0);
      return;
    case 6:
      obj_meta_append(ctx, s, a.set, a.code, nullptr, 0, 1);
      return;
    case kEcharImage:
    case ZK_ERR_GENERAL:
      return;
    default:
      break;
  }
  // The geta mark stands in for a character nothing can show.
  if (s->record->encoding == ENC_SHIFT_JIS) {
    static const uint8_t kSjisGeta[] = {0x81, 0xAC};
    obj_meta_append(ctx, s, nullptr, 0, kSjisGeta, 2, 0);
  } else {
    static const uint8_t kUtf8Geta[] = {0xE3, 0x80, 0x93};
    obj_meta_append(ctx, s, nullptr, 0, kUtf8Geta, 3, 0);
  }
}

// Anything but comments and character data behind "<!" (a document type,
// entity declarations) is refused before the parser sees it.
bool has_declarations(const uint8_t* p, uint64_t n) {
  // Compares at position i without reading past n, so a mark cut off by the end of the data counts
  // as no match.
  auto at = [&](uint64_t i, const char* s) {
    for (uint64_t k = 0; s[k]; ++k)
      if (i + k >= n || p[i + k] != static_cast<uint8_t>(s[k])) return false;
    return true;
  };
  auto skip_to = [&](uint64_t i, const char* end) {
    while (i < n && !at(i, end)) ++i;
    return i;
  };
  // Comments and CDATA are jumped over whole, so "<!" inside them does not count: "<!-- <!X -->"
  // passes, while "<!X" outside is refused. An unterminated comment moves i to n and ends the scan
  // with false.
  for (uint64_t i = 0; i < n; ++i) {
    if (p[i] != '<' || !at(i, "<!")) continue;
    if (at(i, "<!--"))
      i = skip_to(i + 4, "-->");
    else if (at(i, "<![CDATA["))
      i = skip_to(i + 9, "]]>");
    else
      return true;
  }
  return false;
}

}  // namespace

// Adds a piece to the list of the current state. In a state without a list it returns ZK_OK and
// adds nothing, which is how text between elements and in unwanted ones is ignored.
int obj_meta_append(ZkEngineContext* ctx, MetadataParseState* state, const char* echar_name, uint32_t code,
                    const uint8_t* text, uint32_t length, int32_t is_external) {
  if (!ctx || !ctx->globals || !state || !state->record) return ZK_ERR_GENERAL;
  int32_t list = list_of(state->state);
  if (list < 0) return ZK_OK;
  int r = eng_meta_append(ctx, state->record, static_cast<uint32_t>(list), echar_name, code, text, length,
                          is_external, state->state == kAbstract);
  // Only the result of the first append is kept in the state; later ones do not overwrite it.
  if (!state->first_taken) {
    state->first_taken = 1;
    state->first_result = r;
  }
  // A piece that cannot be kept would leave the record short.
  if (r != ZK_OK) error_word(ctx) = ZK_ERR_GENERAL;
  return r;
}

// Moves the state machine on an opening tag. Names not listed leave the state as it is, so their
// text still counts as part of the enclosing element.
void obj_meta_start_element(ZkEngineContext* ctx, void* state, const char* name, const char** attributes) {
  // After the first error both element handlers and the text handler do nothing, so the rest of
  // the parse cannot change the record.
  if (!ctx || !ctx->globals || error_word(ctx)) return;
  auto* s = static_cast<MetadataParseState*>(state);
  if (!s || !s->record || !name) {
    error_word(ctx) = ZK_ERR_GENERAL;
    return;
  }
  // Refreshed at every start tag, since external_char picks the bytes of the geta mark by this
  // encoding.
  if (s->parser) s->record->encoding = eng_markup_get_encoding(s->parser);
  if (is(name, "series_title")) {
    if (!(s->done & kDoneSeries)) s->state = kSeriesTitle;
  } else if (is(name, "title")) {
    if (!(s->done & kDoneTitle)) s->state = kTitle;
  } else if (is(name, "subtitle")) {
    if (!(s->done & kDoneSubtitle)) s->state = kSubtitle;
  } else if (is(name, "publisher_office")) {
    s->state = kPublisherOffice;
  } else if (is(name, "seller_info")) {
    s->state = kSellerInfo;
  } else if (is(name, "author_info")) {
    s->state = kAuthorInfo;
  } else if (is(name, "publisher_name")) {
    // publisher_name beats an office's organization whatever their order. If the office came
    // first, its entry is cleared from the list; if publisher_name came first, the office finds
    // the bits set and is skipped. A second publisher_name is ignored.
    if (s->done & kPublisherFromName) return;
    if ((s->done & kPublisherTaken) && eng_meta_list_reset(ctx, s->record, kMetaPublisher) != ZK_OK) {
      error_word(ctx) = ZK_ERR_GENERAL;
      return;
    }
    s->state = kPublisherName;
    s->record->publisher_kind = 1;
  } else if (is(name, "organization_name")) {
    // The same element names an author inside author_info and a publisher inside publisher_office;
    // the state tells them apart.
    if (s->state == kAuthorInfo) {
      author_separator(ctx, s);
      ++s->author_count;
      s->state = kAuthor;
    } else if (s->state == kPublisherOffice) {
      if (!(s->done & (kPublisherFromName | kPublisherTaken))) {
        s->record->publisher_kind = 0;
        s->state = kOfficeOrganization;
      } else {
        // With a publisher already taken, kNone drops this organization's text.
        s->state = kNone;
      }
    }
  } else if (is(name, "personal_name")) {
    author_separator(ctx, s);
    ++s->author_count;
    s->name_part = 0;
    s->state = kPersonalName;
  } else if (is(name, "first_name") || is(name, "middle_name") || is(name, "last_name")) {
    // Name parts count only directly inside personal_name. The state goes to kAuthor for the
    // part's text and back to kPersonalName at its end, so white space between the parts is not
    // collected.
    if (s->state != kPersonalName) return;
    s->state = kAuthor;
    // The space goes before every part but the first: "Ann" and "Lee" give "Ann Lee". name_part is
    // reset by each personal_name.
    if (s->name_part) append_to(ctx, s, kMetaAuthor, " ", 1);
    s->name_part = 1;
  } else if (is(name, "book_abstract")) {
    if (!(s->done & kDoneAbstract)) s->state = kAbstract;
  } else if (is(name, "external_char")) {
    if (s->state != kNone) external_char(ctx, s, attributes);
  }
}

void obj_meta_end_element(ZkEngineContext* ctx, void* state, const char* name) {
  if (!ctx || !ctx->globals || error_word(ctx)) return;
  auto* s = static_cast<MetadataParseState*>(state);
  if (!s || !s->record || !name) {
    error_word(ctx) = ZK_ERR_GENERAL;
    return;
  }
  struct Close {
    const char* name;
    int32_t in;
    uint32_t sets;
    int32_t to;
  };
  // A row applies only if both the state and the name match. The closing tag of a second title,
  // which never entered kTitle, therefore changes nothing. organization_name has two rows because
  // it returns to author_info or publisher_office, depending on where it was opened.
  static const Close kCloses[] = {
      {"series_title", kSeriesTitle, kDoneSeries, kNone},
      {"title", kTitle, kDoneTitle, kNone},
      {"subtitle", kSubtitle, kDoneSubtitle, kNone},
      {"seller_info", kSellerInfo, 0, kNone},
      {"author_info", kAuthorInfo, 0, kNone},
      {"publisher_office", kPublisherOffice, 0, kNone},
      {"organization_name", kAuthor, kAuthorSeparator, kAuthorInfo},
      {"organization_name", kOfficeOrganization, kPublisherTaken, kPublisherOffice},
      {"publisher_name", kPublisherName, kPublisherFromName | kPublisherTaken, kNone},
      {"personal_name", kPersonalName, kAuthorSeparator, kAuthorInfo},
      {"first_name", kAuthor, 0, kPersonalName},
      {"middle_name", kAuthor, 0, kPersonalName},
      {"last_name", kAuthor, 0, kPersonalName},
      {"book_abstract", kAbstract, kDoneAbstract, kNone},
  };
  for (const Close& c : kCloses) {
    if (s->state == c.in && is(name, c.name)) {
      s->done |= c.sets;
      s->state = c.to;
      return;
    }
  }
}

void obj_meta_characters(ZkEngineContext* ctx, void* state, const char* text, uint32_t length) {
  if (!ctx || !ctx->globals || error_word(ctx)) return;
  auto* s = static_cast<MetadataParseState*>(state);
  if (!s || !s->record || (!text && length > 0)) {
    error_word(ctx) = ZK_ERR_GENERAL;
    return;
  }
  // A lone control character, such as the line break between two tags, is dropped everywhere but
  // in the abstract, where line breaks belong to the text.
  if (length == 1 && static_cast<int8_t>(text[0]) < 32 && s->state != kAbstract) return;
  obj_meta_append(ctx, s, nullptr, 0, reinterpret_cast<const uint8_t*>(text), length, 0);
}

// Hands the parser the next part of the bytes in memory. It returns the count, 0 at the end and -1
// for a state that does not add up; the count is capped because the result is a signed int.
int obj_meta_read_input(ZkEngineContext*, void* input, uint8_t* buffer, uint32_t length) {
  auto* s = static_cast<MetadataParseState*>(input);
  if (!s || !buffer || (!s->input && s->input_length > 0) || s->input_pos > s->input_length) return -1;
  uint64_t left = s->input_length - s->input_pos;
  uint64_t n = left < length ? left : length;
  if (n > INT32_MAX) n = INT32_MAX;
  if (n) eng_memcpy(buffer, s->input + s->input_pos, static_cast<uint32_t>(n));
  s->input_pos += n;
  return static_cast<int>(n);
}

// Reads the whole file, parses it and fills document->metadata. The record is created on first use
// and stays with the document even if a later step fails, possibly partly filled.
int obj_read_metadata(ZkEngineContext* ctx, uint32_t content_id, const char* name, DocumentRecord* document) {
  if (!ctx || !ctx->globals || !name || !document) return ZK_ERR_GENERAL;
  ZkEngineGlobals* g = ctx->globals;
  if (!document->metadata) {
    document->metadata = eng_meta_create(ctx);
    if (!document->metadata) return ZK_ERR_NO_MEMORY;
  }
  uint8_t* bytes = nullptr;
  uint32_t length = 0;
  int r = eng_resource_read_whole(ctx, content_id, name, kObjMetadataMaximum, &bytes, &length);
  if (r != ZK_OK) return r;
  if (has_declarations(bytes, length)) {
    eng_pool_free(&g->pool, bytes);
    return ZK_ERR_DATA_PART;
  }
  MarkupParser* parser = eng_markup_parser_create(ctx);
  if (!parser) {
    eng_pool_free(&g->pool, bytes);
    return ZK_ERR_DATA_PART;
  }
  MetadataParseState state;
  eng_meta_parse_init(&state, document->metadata);
  state.parser = parser;
  state.input = bytes;
  state.input_length = length;
  eng_markup_set_element_handlers(ctx, parser, obj_meta_start_element, obj_meta_end_element);
  eng_markup_set_text_handler(ctx, parser, obj_meta_characters);
  eng_markup_set_user_data(parser, &state);
  eng_markup_set_reader(ctx, parser, obj_meta_read_input);
  // Must be zero before the parse, or the handlers would ignore every event.
  g->MarkupErrorWord = 0;
  int parsed = eng_markup_parse(ctx, parser);
  eng_markup_parser_free(ctx, parser);
  // The reader copies straight from these bytes, so they are freed only once the parse is over and
  // the parser gone.
  eng_pool_free(&g->pool, bytes);
  int32_t handler_error = g->MarkupErrorWord;
  g->MarkupErrorWord = 0;
  // A handler's error wins over the parser's result, because a well-formed file can still have
  // failed to reach the record. The word was copied and cleared first, so it does not leak into
  // the next parse.
  if (handler_error) return ZK_ERR_GENERAL;
  return parsed == 1 ? ZK_OK : ZK_ERR_DATA_PART;
}
