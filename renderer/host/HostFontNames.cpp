/*
 * Keeps the process-wide sub font and maps family lists and display names to two fixed font names.
 * Both lookups split their text at commas and let the first known entry decide, but they part when
 * none is known: fontNameOfFamilies hands back the last entry, xsw_font_display_name leaves the
 * output untouched.
 */
#include "renderer/host/HostFontNames.h"

#include <mutex>

#include "engine/zkhost.h"
#include "renderer/host/HostText.h"
#include "renderer/host/MyBase.h"

namespace {

const QString kGothic = QStringLiteral("HiraKakuProN-W3");
const QString kMincho = QStringLiteral("HiraMinProN-W3");

std::mutex subFontLock;
// Hands out a reference to the shared string, so a caller must hold subFontLock while using it.
QString& subFont() {
  static QString name = kGothic;
  return name;
}

}  // namespace

QString xsw_sub_font_name() {
  std::lock_guard lock(subFontLock);
  return subFont();
}

void xsw_set_sub_font_name(const QString& name) {
  std::lock_guard lock(subFontLock);
  subFont() = name;
}

MyBase::MyBase() {
  m_font.setFont(kGothic, 18);
}

namespace zkhost {

QString fontNameOfFamilies(const uint16_t* list) {
  const QString text = bvf_string_from_utf16(list);
  if (text.isEmpty()) return {};
  const QStringList entries = text.split(QLatin1Char(','));
  for (const QString& entry : entries) {
    // The match is exact, including case and blanks.
    if (entry == QLatin1String("sans-serif")) return kGothic;
    if (entry == QLatin1String("serif")) return kMincho;
  }
  return entries.last();
}

}  // namespace zkhost

int32_t xsw_font_display_name(const uint16_t* name, uint16_t* out) {
  if (!name) return 0;
  if (!out) return -255;
  static const QString gothicName = QStringLiteral("ヒラギノ角ゴ"),
                       minchoName = QStringLiteral("ヒラギノ明朝");
  const QStringList entries = bvf_string_from_utf16(name).split(QLatin1Char(','));
  for (const QString& entry : entries) {
    // Only the beginning has to match, so a name with a weight after it is found too.
    const QString* found = entry.startsWith(gothicName)   ? &kGothic
                           : entry.startsWith(minchoName) ? &kMincho
                                                          : nullptr;
    if (!found) continue;
    // At most 256 bytes: the names are far shorter.
    const std::u16string units = found->toStdU16String();
    for (size_t i = 0; i < units.size(); ++i) out[i] = units[i];
    out[units.size()] = 0;
    return 0;
  }
  // No match also gives 0, so the result alone does not tell whether out was written.
  return 0;
}
