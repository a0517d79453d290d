// Link classes of an action list: what the host does on a tap (open a web
// page, dial, write mail, jump inside the book) is decided here.
#include <string_view>

#include "engine/command/zkcommand.h"

namespace {

// Only capitals in text are folded, so word must be given in lower case: "MAILTO" matches
// "mailto". The equal length checked first keeps word[i] in range.
bool same_word(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[i]) return false;
  }
  return true;
}

// The scheme word of each class of kind-15 URIs; kind 17 folds book-viewer
// into book.
uint32_t kind15_bit(LinkScheme scheme) {
  // None gives no bit at all, so a URI with an unknown scheme leaves the mask as it was, unlike a
  // missing URI of kind 15, which is marked kLinkNoTarget.
  switch (scheme) {
    case LinkScheme::Web: return kLinkWeb;
    case LinkScheme::Tel: return kLinkTel;
    case LinkScheme::Mail: return kLinkMail;
    case LinkScheme::BookViewer: return kLinkBookViewer;
    case LinkScheme::Book: return kLinkBook;
    case LinkScheme::None: break;
  }
  return 0;
}

uint32_t kind17_bit(LinkScheme scheme) {
  switch (scheme) {
    case LinkScheme::Web: return kLinkWeb;
    case LinkScheme::Tel: return kLinkTel;
    case LinkScheme::Mail: return kLinkMail;
    case LinkScheme::BookViewer:
    case LinkScheme::Book: return kLinkUriBook;
    case LinkScheme::None: break;
  }
  return 0;
}

bool has_uri(const LinkAction& action) { return action.uri != nullptr && action.uri_length != 0; }

}  // namespace

// The text is bounded by length and needs no terminator. Only the whole word before the first
// colon counts: "tel:123" has its colon at 3, so "tel" gives Tel.
LinkScheme cmd_link_scheme(const char* uri, uint32_t length) {
  if (uri == nullptr || length == 0) return LinkScheme::None;
  const std::string_view text(uri, length);
  const size_t colon = text.find(':');
  if (colon != std::string_view::npos) {
    const std::string_view scheme = text.substr(0, colon);
    if (same_word(scheme, "tel")) return LinkScheme::Tel;
    if (same_word(scheme, "mailto")) return LinkScheme::Mail;
    if (same_word(scheme, "book-viewer")) return LinkScheme::BookViewer;
    if (same_word(scheme, "book")) return LinkScheme::Book;
    if (same_word(scheme, "http") || same_word(scheme, "https")) return LinkScheme::Web;
  }
  if (text.find("html") != std::string_view::npos) return LinkScheme::Web;
  return LinkScheme::None;
}

// Bits are only added to the mask, so the caller must zero it first; cmd_link_classify_object
// relies on this to gather several lists into one mask.
void cmd_link_classify_list(const LinkActionList* list, bool page_variant, uint32_t* mask) {
  if (list == nullptr || mask == nullptr || list->entries == nullptr) return;
  for (uint32_t i = 0; i < list->count; ++i) {
    const LinkAction& action = list->entries[i];
    switch (action.kind) {
      case 14:
        *mask |= kLinkKind14;
        break;
      case 15:
        *mask |= has_uri(action) ? kind15_bit(cmd_link_scheme(action.uri, action.uri_length)) : kLinkNoTarget;
        break;
      case 16:
        // A non-zero word decides before the URI is looked at. This is the one place page_variant
        // matters.
        if (action.word != 0)
          *mask |= kLinkKind16Word;
        else
          *mask |= page_variant && has_uri(action) ? kLinkJumpThird : kLinkJump;
        break;
      case 17:
        // Only the low byte selects the URI form: a word of 0x0201 counts as 1, and link_class is
        // then ignored.
        if ((action.word & 0xff) == 1) {
          *mask |= kind17_bit(cmd_link_scheme(action.uri, action.uri_length));
        } else if (action.link_class == 3) {
          *mask |= kLinkTargetList;
        } else if (action.link_class == 2) {
          // The third target wins over the second; with neither, the action adds no bit.
          if (action.third_target != nullptr)
            *mask |= kLinkJumpThird;
          else if (action.second_target != nullptr)
            *mask |= kLinkJump;
        } else if (action.link_class <= 1) {
          *mask |= kLinkTargetId;
        }
        break;
      default:
        break;
    }
  }
}

// Finding nothing is also 0, so the caller must test string16, not the result.
int32_t cmd_link_list_target(const LinkActionList* list, const uint16_t** string16, uint32_t* length) {
  if (string16 == nullptr || length == nullptr) return -252;
  *string16 = nullptr;
  *length = 0;
  if (list == nullptr || list->entries == nullptr) return 0;
  for (uint32_t i = 0; i < list->count; ++i) {
    const LinkAction& action = list->entries[i];
    bool gives = false;
    if (action.kind == 17 && (action.word & 0xff) == 1) {
      const LinkScheme s = cmd_link_scheme(action.uri, action.uri_length);
      // A matching URI of kind 17 ends the search even without a target16, giving null and length
      // 0; book links are passed over.
      gives = s == LinkScheme::Web || s == LinkScheme::Tel || s == LinkScheme::Mail;
    } else if (action.kind == 15) {
      gives = action.target16 != nullptr;
    }
    if (gives) {
      *string16 = action.target16;
      *length = action.target16 ? action.target16_length : 0;
      return 0;
    }
  }
  return 0;
}
