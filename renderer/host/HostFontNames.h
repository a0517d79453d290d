// Font names on the host side: the process-wide sub font (the bold font)
// and the font a character's family list stands for.
#pragma once

#include <QString>
#include <cstdint>

// "HiraKakuProN-W3" until set; read and set under a lock, so drawing may
// read it while the renderer settings change it.
QString xsw_sub_font_name();
void xsw_set_sub_font_name(const QString& name);

namespace zkhost {

// The font of a comma-separated family list: the first "sans-serif" gives
// "HiraKakuProN-W3", the first "serif" "HiraMinProN-W3" (whichever comes
// first), else the last entry; null for a null or empty list.
QString fontNameOfFamilies(const uint16_t* list);

}  // namespace zkhost
