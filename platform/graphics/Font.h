#pragma once

#include <QFont>
#include <QHash>
#include <QRawFont>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/Geometry.h"

class QPaintDevice;

namespace platform {

// The alias table from the font names the application asks for to fonts
// installed here (resources/fonts/aliases.txt).
class FontAliases {
public:
  struct Entry {
    QString family;
    bool bold = false;
    bool italic = false;
    friend bool operator==(const Entry&, const Entry&) = default;
  };

  FontAliases() = default;
  // Lines "name = family [; bold] [; italic]"; '#' starts a comment; lines
  // without '=' are skipped.
  static FontAliases parse(const QString& text);
  static FontAliases fromFile(const QString& path);
  // The table of the resources directory, loaded once.
  static const FontAliases& shared();

  // Exact name first, then ignoring case.
  std::optional<Entry> lookup(const QString& name) const;
  qsizetype count() const { return entries_.size(); }

private:
  QHash<QString, Entry> entries_;
  QHash<QString, Entry> folded_;
};

enum class FontWeight { Regular, Bold };

// A font at a size in points (one point is one unit of user space). A
// default-constructed Font is "no font", as a font of an unknown name is.
class Font {
public:
  Font() = default;

  static Font systemFont(double size, FontWeight weight = FontWeight::Regular);
  static Font boldSystemFont(double size) { return systemFont(size, FontWeight::Bold); }
  // Through the alias table, else an installed family of that name; no font
  // otherwise.
  static Font fromName(const QString& name, double size);
  // A TrueType or OpenType file (fonts shipped as resources); no font when it
  // cannot be loaded.
  static Font fromFile(const QString& path, double size);

  bool isNull() const { return family_.isEmpty(); }
  // The name asked for ("HiraMinProN-W3"), and the installed family drawn.
  QString name() const { return name_; }
  QString familyName() const { return family_; }
  double pointSize() const { return size_; }
  bool isBold() const { return bold_; }
  bool isItalic() const { return italic_; }
  Font withSize(double size) const;

  // Metrics in points; the descender is negative, as AppKit reports it.
  double ascender() const;
  double descender() const;
  double leading() const;
  double capHeight() const;
  double xHeight() const;
  // ascender - descender + leading.
  double lineHeight() const;

  // Glyph-level access for the text engine's host side. Units are the font's
  // design units (unitsPerEm per em); y grows upwards.
  int unitsPerEm() const;
  double ascentUnits() const;
  double descentUnits() const;  // negative
  // A raw table such as "cmap" or "GSUB"; empty when absent.
  QByteArray fontTable(const char tag[4]) const;
  // One glyph per UTF-16 code unit sequence character; 0 for missing ones.
  std::vector<uint32_t> glyphsForString(const QString& text) const;
  std::vector<double> advancesUnits(const std::vector<uint32_t>& glyphs) const;
  // The glyph's box in design units, y up (origin at its lower-left corner).
  Rect glyphBoundingBoxUnits(uint32_t glyph) const;

  // A QFont that renders at pointSize() user units on `device` (point sizes
  // are scaled by the device's dpi); nullptr means a 72 dpi device.
  QFont qfont(const QPaintDevice* device = nullptr) const;
  // The raw font at pointSize() pixels, unhinted.
  QRawFont rawFont() const;

  friend bool operator==(const Font& a, const Font& b) {
    return a.name_ == b.name_ && a.family_ == b.family_ && a.size_ == b.size_ && a.bold_ == b.bold_ &&
           a.italic_ == b.italic_;
  }

private:
  Font(QString name, QString family, double size, bool bold, bool italic);
  QRawFont rawFontAt(double pixelSize) const;

  QString name_, family_;
  double size_ = 0;
  bool bold_ = false, italic_ = false;
};

}  // namespace platform
