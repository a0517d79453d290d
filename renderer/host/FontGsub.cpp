// The 'vert' substitutions of the host font's GSUB table. Every offset and
// count is checked against the table's length; a structure that does not
// fit gives no substitutions.
#include <optional>

#include "renderer/host/FontBytes.h"
#include "renderer/host/FontTable.h"

namespace zkhost {

namespace {

constexpr uint32_t kKana = fontTag("kana"), kJapanese = fontTag("JAN "), kVert = fontTag("vert");
// Glyph ids are 16-bit: a coverage never needs more entries than this.
constexpr uint64_t kMaxCovered = 0x10000;

struct Lists {
  FontBytes bytes;
  uint64_t scripts = 0, features = 0, lookups = 0;
  uint16_t featureCount = 0;
};

// The last 'vert' feature among the language system's feature indices,
// searched from the end so that the one nearest the start wins.
void findVert(const Lists& l, uint64_t langSys, std::optional<uint16_t>& chosen) {
  uint16_t count = 0;
  if (!l.bytes.u16(langSys + 4, count) || !l.bytes.has(langSys + 6, 2 * uint64_t(count))) return;
  for (uint64_t k = count; k-- > 0;) {
    const uint16_t index = l.bytes.u16At(langSys + 6 + 2 * k);
    const uint64_t record = l.features + 2 + 6 * uint64_t(index);
    if (index >= l.featureCount || !l.bytes.has(record, 6)) continue;
    if (l.bytes.u32At(record) == kVert) chosen = index;
  }
}

std::optional<uint16_t> chooseFeature(const Lists& l) {
  std::optional<uint16_t> chosen;
  uint16_t scriptCount = 0;
  if (!l.bytes.u16(l.scripts, scriptCount) || !l.bytes.has(l.scripts + 2, 6 * uint64_t(scriptCount)))
    return {};
  for (uint64_t s = scriptCount; s-- > 0;) {
    const uint64_t record = l.scripts + 2 + 6 * s;
    if (l.bytes.u32At(record) != kKana) continue;
    const uint64_t script = l.scripts + l.bytes.u16At(record + 4);
    uint16_t defaultLangSys = 0, langSysCount = 0;
    if (!l.bytes.u16(script, defaultLangSys) || !l.bytes.u16(script + 2, langSysCount) ||
        !l.bytes.has(script + 4, 6 * uint64_t(langSysCount)))
      continue;
    std::optional<uint16_t> inScript;
    for (uint64_t j = langSysCount; j-- > 0;) {
      const uint64_t langRecord = script + 4 + 6 * j;
      if (l.bytes.u32At(langRecord) == kJapanese)
        findVert(l, script + l.bytes.u16At(langRecord + 4), inScript);
    }
    if (!inScript && !chosen && defaultLangSys != 0) findVert(l, script + defaultLangSys, inScript);
    if (inScript) chosen = inScript;
  }
  return chosen;
}

// The covered glyphs of a coverage table in order; empty when it does not fit.
std::vector<uint16_t> coverage(const FontBytes& bytes, uint64_t at) {
  std::vector<uint16_t> glyphs;
  uint16_t format = 0, count = 0;
  if (!bytes.u16(at, format) || !bytes.u16(at + 2, count)) return glyphs;
  if (format == 1) {
    if (!bytes.has(at + 4, 2 * uint64_t(count))) return glyphs;
    glyphs.reserve(count);
    for (uint64_t i = 0; i < count; ++i) glyphs.push_back(bytes.u16At(at + 4 + 2 * i));
  } else if (format == 2) {
    if (!bytes.has(at + 4, 6 * uint64_t(count))) return glyphs;
    for (uint64_t i = 0; i < count; ++i) {
      const uint32_t start = bytes.u16At(at + 4 + 6 * i), end = bytes.u16At(at + 6 + 6 * i);
      for (uint32_t g = start; g <= end && glyphs.size() < kMaxCovered; ++g) glyphs.push_back(uint16_t(g));
    }
  }
  return glyphs;
}

}  // namespace

std::unordered_map<uint16_t, uint16_t> xsw_font_vertical_substitutions(std::span<const uint8_t> gsub) {
  std::unordered_map<uint16_t, uint16_t> vertical;
  Lists l{FontBytes(gsub)};
  uint16_t scripts = 0, features = 0, lookups = 0;
  if (!l.bytes.u16(4, scripts) || !l.bytes.u16(6, features) || !l.bytes.u16(8, lookups) ||
      !l.bytes.u16(features, l.featureCount))
    return vertical;
  l.scripts = scripts, l.features = features, l.lookups = lookups;
  const std::optional<uint16_t> feature = chooseFeature(l);
  if (!feature) return vertical;

  // The feature's first lookup index, then that lookup's first subtable.
  const uint64_t featureAt = l.features + l.bytes.u16At(l.features + 2 + 6 * uint64_t(*feature) + 4);
  uint16_t lookupIndexCount = 0, lookupIndex = 0, lookupCount = 0;
  if (!l.bytes.u16(featureAt + 2, lookupIndexCount) || lookupIndexCount == 0 ||
      !l.bytes.u16(featureAt + 4, lookupIndex) || !l.bytes.u16(l.lookups, lookupCount) ||
      lookupIndex >= lookupCount)
    return vertical;
  uint16_t lookupOffset = 0, lookupType = 0, subTableCount = 0, subOffset = 0;
  if (!l.bytes.u16(l.lookups + 2 + 2 * uint64_t(lookupIndex), lookupOffset)) return vertical;
  const uint64_t lookup = l.lookups + lookupOffset;
  // Only a single substitution can be read as one glyph for another.
  if (!l.bytes.u16(lookup, lookupType) || lookupType != 1 || !l.bytes.u16(lookup + 4, subTableCount) ||
      subTableCount == 0 || !l.bytes.u16(lookup + 6, subOffset))
    return vertical;
  const uint64_t sub = lookup + subOffset;
  uint16_t substFormat = 0, coverageOffset = 0;
  if (!l.bytes.u16(sub, substFormat) || !l.bytes.u16(sub + 2, coverageOffset)) return vertical;
  const std::vector<uint16_t> covered = coverage(l.bytes, sub + coverageOffset);

  if (substFormat == 1) {
    uint16_t delta = 0;
    if (!l.bytes.u16(sub + 4, delta)) return vertical;
    for (uint16_t g : covered) vertical[g] = uint16_t(g + delta);
  } else if (substFormat == 2) {
    uint16_t glyphCount = 0;
    if (!l.bytes.u16(sub + 4, glyphCount) || !l.bytes.has(sub + 6, 2 * uint64_t(glyphCount))) return vertical;
    for (size_t n = 0; n < covered.size() && n < glyphCount; ++n)
      vertical[covered[n]] = l.bytes.u16At(sub + 6 + 2 * n);
  }
  return vertical;
}

}  // namespace zkhost
