// A long varied Japanese text for whole-book checks: thousands of distinct
// kanji, ruby of every length over bases of every length (both plain-text
// notations), nested brackets, dashes and leaders, small kana, Latin words,
// numbers such as 3.40 and names such as W3C, one word longer than a line.
// The same text is written as plain text (UTF-8 here; books store it as
// Shift_JIS) and as markup paragraphs. Deterministic by seed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zktools {

// The Shift_JIS codes of the first-level kanji (0x889F..0x9872), two bytes
// each: the callers turn them into UTF-8 with their own decoder.
inline std::vector<std::string> sjis_level1_kanji() {
  std::vector<std::string> out;
  for (int lead = 0x88; lead <= 0x98; ++lead)
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      const int code = lead << 8 | trail;
      if (code < 0x889F || code > 0x9872) continue;
      out.push_back(std::string{char(lead), char(trail)});
    }
  return out;
}

struct VariedRuby {
  std::string base, reading;
  size_t end = 0;  // byte offset in visible just past the base
};

struct VariedBook {
  std::string plain;    // ｜base《reading》 and kanji《reading》, CR LF between paragraphs
  std::string markup;   // <p> per paragraph, <ruby><rbase>..</rbase><rtop>..</rtop></ruby>
  std::string visible;  // what the pages must show, paragraphs joined with LF
  std::vector<VariedRuby> rubies;
  size_t characters = 0;  // of visible, without the line feeds
};

// At least `characters` visible characters (whole paragraphs) of the kanji
// given (UTF-8, one character each; at least one).
inline VariedBook generate_varied_book(uint32_t seed, size_t characters,
                                       const std::vector<std::string>& kanji) {
  VariedBook b;
  if (kanji.empty()) return b;
  uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
  auto next = [&x](uint32_t n) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    return n ? uint32_t(x % n) : 0u;
  };
  static const char* hira[] = {"あ", "い", "う", "え", "お", "か", "き", "く", "け", "こ", "さ", "し", "す",
                               "せ", "そ", "た", "ち", "つ", "て", "と", "な", "に", "ぬ", "ね", "の", "は",
                               "ひ", "ふ", "へ", "ほ", "ま", "み", "む", "め", "も", "や", "ゆ", "よ", "ら",
                               "り", "る", "れ", "ろ", "わ", "を", "ん", "が", "ぎ", "ぐ", "で", "ど", "ば"};
  static const char* kata[] = {"ア", "イ", "ウ", "エ", "オ", "カ", "キ", "ク", "サ", "シ", "ス", "タ",
                               "チ", "テ", "ト", "ナ", "ニ", "ハ", "ヒ", "フ", "マ", "ミ", "ラ", "リ",
                               "ル", "レ", "ロ", "ワ", "ン", "ガ", "ジ", "ド", "バ", "パ", "ポ"};
  static const char* small[] = {"っ", "ゃ", "ゅ", "ょ", "ぁ", "ぃ", "ッ", "ャ", "ュ", "ョ", "ァ", "ィ", "ェ"};
  static const char* particles[] = {"は", "が", "を", "に", "で", "と", "の", "も", "から", "まで", "より"};
  static const char* endings[] = {"た", "る", "ない", "ます", "でした", "だろう", "らしい", "ている"};
  static const char* latin[] = {"W3C",     "HTML5",  "Unicode", "XML",   "CSS",  "OpenType", "Web",
                                "example", "the",    "reader",  "ISO",   "JIS",  "ABC",      "Tokyo",
                                "e-book",  "iPhone", "UTF-8",   "X0208", "page", "kinsoku",  "Ruby"};
  static const char* numbers[] = {"3.40", "1,000", "2027", "0.5", "12", "100", "3.14159", "64", "98.6", "7"};
  static const char* opens[] = {"「", "『", "（", "【", "〔", "《"};
  static const char* closes[] = {"」", "』", "）", "】", "〕", "》"};
  static const char* puncts[] = {"、", "。", "！", "？", "・", "："};

  auto utf8_chars = [](const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
  };
  auto kanjiRun = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += kanji[next(uint32_t(kanji.size()))];
    return s;
  };
  auto kanaRun = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += hira[next(sizeof hira / sizeof *hira)];
    return s;
  };

  while (b.characters < characters) {
    std::string plain, markup, visible;
    const size_t firstRuby = b.rubies.size();
    // Whether the text so far ends in a kanji: an unmarked ruby base would
    // take it in, so such a ruby then takes the explicit mark.
    bool afterKanji = false;
    auto text = [&](const std::string& s, bool kanjiEnd) {
      plain += s, markup += s, visible += s;
      afterKanji = kanjiEnd;
    };
    int open = -1;  // the bracket to close
    const int pieces = 4 + int(next(60));
    for (int p = 0; p < pieces; ++p) {
      switch (next(20)) {
        case 0:
        case 1:
        case 2: {  // ruby: a base of 1..5, a reading of 1..10 (long over short often)
          const int baseLen = 1 + int(next(next(3) == 0 ? 5 : 2));
          const int readLen = next(3) == 0 ? 1 + int(next(10)) : baseLen * 2 + int(next(3));
          const bool kanjiBase = next(4) != 0;
          std::string base;
          if (kanjiBase)
            base = kanjiRun(baseLen);
          else
            for (int i = 0; i < baseLen; ++i) base += kata[next(sizeof kata / sizeof *kata)];
          const std::string reading = kanaRun(readLen);
          const bool explicitMark = !kanjiBase || afterKanji || next(2) == 0;
          plain += (explicitMark ? "｜" : "") + base + "《" + reading + "》";
          markup += "<ruby><rbase>" + base + "</rbase><rtop>" + reading + "</rtop></ruby>";
          visible += base;
          b.rubies.push_back({base, reading, visible.size()});
          afterKanji = kanjiBase;
          break;
        }
        case 3:
        case 4:
        case 5:
          text(kanjiRun(1 + int(next(4))), true);
          break;
        case 6:
        case 7:
        case 8: {
          std::string s = kanaRun(1 + int(next(3)));
          if (next(4) == 0) s += small[next(sizeof small / sizeof *small)];
          s += particles[next(sizeof particles / sizeof *particles)];
          text(s, false);
          break;
        }
        case 9: {
          std::string s;
          const int n = 2 + int(next(5));
          for (int i = 0; i < n; ++i) {
            s += kata[next(sizeof kata / sizeof *kata)];
            if (next(4) == 0) s += next(2) ? "ー" : small[6 + next(7)];
          }
          text(s, false);
          break;
        }
        case 10:
          text(endings[next(sizeof endings / sizeof *endings)], false);
          text(next(2) ? "。" : "、", false);
          break;
        case 11:
          if (open < 0) {
            open = int(next(sizeof opens / sizeof *opens));
            if (open == 5) open = 0;  // 《 is the ruby mark in plain text
            text(opens[open], false);
          } else {
            text(closes[open], false);
            open = -1;
          }
          break;
        case 12:  // a Latin word or two, spaced
          text(latin[next(sizeof latin / sizeof *latin)], false);
          if (next(3) == 0) text(std::string(" ") + latin[next(sizeof latin / sizeof *latin)], false);
          break;
        case 13:
          text(numbers[next(sizeof numbers / sizeof *numbers)], false);
          if (next(2)) text(next(2) ? "年" : "円", true);
          break;
        case 14:
          text(next(2) ? "――" : "……", false);
          break;
        case 15:
          text(puncts[next(sizeof puncts / sizeof *puncts)], false);
          break;
        case 16:
          if (next(40) == 0) {  // a word longer than any line
            std::string word;
            for (int i = 0; i < 90; ++i) word += char('a' + next(26));
            text(word, false);
          } else {
            text(kanaRun(2 + int(next(6))), false);
          }
          break;
        default:
          text(kanjiRun(1 + int(next(2))) + particles[next(sizeof particles / sizeof *particles)], false);
          break;
      }
    }
    if (open >= 0) text(closes[open], false);
    text("。", false);
    b.characters += utf8_chars(visible);
    if (!b.plain.empty()) b.plain += "\r\n", b.visible += "\n";
    for (size_t r = firstRuby; r < b.rubies.size(); ++r) b.rubies[r].end += b.visible.size();
    b.plain += plain;
    b.visible += visible;
    b.markup += "<p>" + markup + "</p>\n";
  }
  b.markup = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<body>" + b.markup + "</body>\n";
  return b;
}

}  // namespace zktools
