// The demo library: image books with drawn covers, in series, some trial
// copies, two user folders, some read to the end, opened or bought at known
// times; two text books (a Shift_JIS plain-text book with ruby and a QX text
// book with cover and copyright pages and a BVF markup body); the first-run
// notices are marked as shown.
#include "tools/demolib/DemoLibrary.h"

// Before Qt, whose keywords clash with the engine's field names.
#include "engine/base/zkbase.h"

#include <algorithm>

#include <QBuffer>
#include <QColor>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <cstring>

#include "library/ZKNBook.h"
#include "library/ZKNBookFolder.h"
#include "library/ZKNBookManager.h"
#include "library/ZKNBookUserFolder.h"
#include "platform/core/Date.h"
#include "platform/core/UserDefaults.h"
#include "tools/qxwriter/QxPageImages.h"
#include "tools/bvfwriter/BvfWriter.h"
#include "tools/plainbook/PlainBookWriter.h"
#include "tools/qxwriter/QxWriter.h"
#include "zknqxlib/facades/ZKNZknxFile.h"

namespace {

// One run of volumes that share writer, colour and blurb. The last volume becomes the trial copy,
// and the red part of the colour also decides the folder.
struct Series {
  const char16_t* title;
  const char16_t* writer;
  int volumes;
  QColor color;
  const char16_t* blurb;
};

// The order matters: a limited library takes series from the top, the title ID comes from the
// position, and book IDs come from a running number. Moving or resizing a series changes the IDs
// of the books after it.
const Series kSeries[] = {
    {u"Harbour Lights", u"Mira Okada", 8, QColor(38, 84, 124), u"A harbour pilot keeps the lamps of a fishing town burning through the storm season."},
    {u"The Clockwork Garden", u"Lena Hart", 6, QColor(146, 62, 46), u"An apprentice gardener finds that the hedges of the old estate wind themselves at night."},
    {u"Northern Rails", u"Tomas Reyes", 5, QColor(46, 112, 74), u"A night train crosses the tundra, and every stop brings a passenger with a secret."},
    {u"Paper Moons", u"Aiko Mori", 7, QColor(112, 64, 132), u"Two sisters run a paper theatre and stage the stories their grandmother never finished."},
    {u"Salt and Stone", u"Jonas Berg", 4, QColor(160, 120, 40), u"Salt miners dig for a lost city beneath the marshes, one tunnel at a time."},
    {u"City of Kites", u"Nadia Sol", 6, QColor(30, 128, 140), u"In a city where the wind is law, a kite maker learns to read the sky."},
    {u"The Quiet Forest", u"Ren Ito", 5, QColor(84, 104, 40), u"A ranger listens for the forest that stopped singing and follows the silence."},
    {u"Star Cartographer", u"Eli Novak", 6, QColor(24, 40, 92), u"A mapmaker charts the stars for sailors who never see the coast."},
};
// The loop over these titles uses the same index for kSingleBlurbs, so the two arrays must keep
// equal length. The index also sets the cover colour and which books go to Favourites.
const char16_t* kSingles[] = {u"A Winter Recipe Book", u"Lighthouse Keeper", u"Small Engines",   u"Tea at Noon",
                              u"The Last Ferry",        u"Umbrella Weather",  u"Copper Fields",  u"Night Market",
                              u"Glass Orchard",         u"Field Notes"};
// One line for each single book, in the order above.
const char16_t* kSingleBlurbs[] = {
    u"Soups, stews and breads for the darkest weeks of the year.",
    u"The last keeper of a rock lighthouse writes down forty years of weather.",
    u"How small motors work, taken apart one drawing at a time.",
    u"Short stories set in a tea house that opens only at midday.",
    u"The ferry's final crossing, told by each of its twelve passengers.",
    u"A child waits out a summer of rain and invents a town of umbrellas.",
    u"A mining family's three generations on the copper plains.",
    u"Recipes and stories from the stalls of a night market.",
    u"An orchard of glass trees and the glassblower who tends it.",
    u"A naturalist's notebook of birds, beetles and weather."};

qxwriter::RgbImage rgb(const QImage& source) {
  const QImage image = source.convertToFormat(QImage::Format_RGB888);
  qxwriter::RgbImage out;
  out.width = uint32_t(image.width());
  out.height = uint32_t(image.height());
  out.components = 3;
  out.pixels.resize(size_t(image.width()) * image.height() * 3);
  // Copied row by row because QImage pads each line to a multiple of four bytes, while the target
  // is packed. A picture 5 pixels wide has 15 bytes of pixels in a 16-byte line.
  for (int y = 0; y < image.height(); ++y)
    memcpy(out.pixels.data() + size_t(y) * image.width() * 3, image.constScanLine(y), size_t(image.width()) * 3);
  return out;
}

// Draws either a 300 by 400 cover in the book's colour or, when page is set, a 600 by 800 sheet
// with dark text on a pale ground. All positions derive from the size, so one layout serves both.
QImage cover(const QString& title, const QString& writer, int volume, QColor color, bool page) {
  QImage image(page ? 600 : 300, page ? 800 : 400, QImage::Format_RGB32);
  QPainter p(&image);
  p.fillRect(image.rect(), page ? QColor(250, 248, 240) : color);
  const int w = image.width(), h = image.height();
  if (!page) {
    p.fillRect(QRect(0, h * 2 / 3, w, h / 3), color.darker(140));
    p.setPen(QPen(QColor(255, 255, 255, 90), 3));
    // On a 300-wide cover the six circles run from x 42 with radius 12 to x 257 with radius 37.
    for (int i = 0; i < 6; ++i) p.drawEllipse(QPoint(w * (i + 1) / 7, h / 2), 12 + i * 5, 12 + i * 5);
  }
  p.setPen(page ? QColor(40, 40, 40) : QColor(255, 255, 255));
  QFont font(QStringLiteral("DejaVu Sans"), page ? 28 : 22, QFont::Bold);
  p.setFont(font);
  // The title starts a fifth down: the shelf puts a stack's count badge in
  // the cover's upper-left corner.
  p.drawText(QRect(16, h / 5, w - 32, h / 2), Qt::AlignHCenter | Qt::TextWordWrap, title);
  font.setPointSize(page ? 18 : 13);
  font.setBold(false);
  p.setFont(font);
  p.drawText(QRect(16, h * 2 / 3 + 12, w - 32, 40), Qt::AlignHCenter, writer);
  // Volume 0 stands for a book outside a series and gets no label.
  if (volume > 0) p.drawText(QRect(16, h - 52, w - 32, 40), Qt::AlignHCenter, QStringLiteral("Vol. %1").arg(volume));
  return image;
}

// The spine the bookshelf view shows: the title running down the back.
QImage spine(const QString& title, int volume, QColor color) {
  QImage image(40, 400, QImage::Format_RGB32);
  image.fill(color.darker(115));
  QPainter p(&image);
  p.fillRect(QRect(0, 330, 40, 70), color.darker(150));
  p.setPen(QColor(255, 255, 255));
  QFont font(QStringLiteral("DejaVu Sans"), 13, QFont::Bold);
  p.setFont(font);
  p.save();
  // After the move and the quarter turn, the text's x axis points down the spine. The 310 by 20
  // box then covers x 8 to 28 and y 12 to 322, ending just above the dark band at 330.
  p.translate(28, 12);
  p.rotate(90);
  p.drawText(QRect(0, 0, 310, 20), Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetrics(font).elidedText(title, Qt::ElideRight, 310));
  // Brings back the upright coordinates, which the volume number needs.
  p.restore();
  if (volume > 0) {
    font.setPointSize(12);
    p.setFont(font);
    p.drawText(QRect(0, 340, 40, 50), Qt::AlignCenter, QString::number(volume));
  }
  return image;
}

// Builds a whole image book in memory: the properties, a cover as type image 0, a spine as type
// image 1, and six JPEG pages.
qxwriter::Bytes bookBytes(const std::string& bookID, const QString& title, const QString& writer, const QString& series,
                          int volume, QColor color, const QString& summary) {
  qxwriter::Book b;
  b.comment = summary.toStdU16String();
  b.format = 1;
  b.bookId = bookID;
  b.info[qxwriter::kBookName] = title.toStdU16String();
  b.info[qxwriter::kWriterName] = writer.toStdU16String();
  b.info[qxwriter::kSeriesName] = series.toStdU16String();
  b.info[qxwriter::kStitch] = u"R";
  b.chapters.push_back({"Body", 1, 0, 0});
  b.typeImages.push_back({0, {}, qxwriter::MakeJpegPage(rgb(cover(title, writer, volume, color, false)))});
  b.typeImages.push_back({1, {}, qxwriter::MakeJpegPage(rgb(spine(title, volume, color)))});
  for (int i = 0; i < 6; ++i) {
    qxwriter::Page page;
    page.displayNumber = uint16_t(i + 1);
    page.width = 600;
    page.height = 800;
    // The first page repeats the cover at double size, which keeps its 3 to 4 shape. The other
    // five are drawn sheets with volume 0, so they carry the page number in the title text and no
    // volume label.
    const QImage content = i == 0 ? cover(title, writer, volume, color, false).scaled(600, 800)
                                  : cover(QStringLiteral("%1\n\npage %2").arg(title).arg(i + 1), writer, 0, color, true);
    page.image = qxwriter::MakeJpegPage(rgb(content));
    b.pages.push_back(std::move(page));
  }
  return qxwriter::WriteBook(b);
}

// UTF-8 as the engine's Shift_JIS, the encoding plain-text books are read in.
std::string sjis(const std::string& utf8) {
  // The buffer has room for twice the input plus eight bytes; the converter's return value then
  // cuts it to the length used.
  std::string out(utf8.size() * 2 + 8, '\0');
  const uint32_t n = eng_utf8_to_sjis(reinterpret_cast<const uint8_t*>(utf8.data()), uint32_t(utf8.size()),
                                      reinterpret_cast<uint8_t*>(out.data()), uint32_t(out.size()));
  out.resize(n);
  return out;
}

// Japanese prose from the project's plain-book writer, both ruby notations
// included, under a title line.
std::string textBody(const char* titleUtf8, uint32_t seed) {
  // Starts from the generator's utf8 text, which carries the ruby notation, while markupBody takes
  // the visible text and adds its own ruby tags.
  return sjis(std::string(titleUtf8) + "\n\n" + zktools::generate_plain_book(seed, 120, 60).utf8);
}

// The body of a QX text book: a BVF container of one markup flow, its
// paragraphs the plain-book writer's text, the first opening with a ruby.
bvfwriter::Bytes markupBody(uint32_t seed) {
  // The text is put between the tags as it is, so it must not contain characters that mean
  // something in markup.
  const std::string text = zktools::generate_plain_book(seed, 120, 60).visible;
  std::string flow = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<body><p><ruby><rbase>\xE6\xB5\xB7"
                     "</rbase><rtop>\xE3\x81\x86\xE3\x81\xBF</rtop></ruby>";  // 海《うみ》
  // Cuts the text into paragraphs of about 120 bytes without splitting a UTF-8 character: a cut
  // that lands before a continuation byte moves forward. One ASCII letter followed by three-byte
  // characters gives a first piece of 121 bytes.
  for (size_t at = 0; at < text.size();) {
    size_t n = std::min<size_t>(120, text.size() - at);
    while (at + n < text.size() && (uint8_t(text[at + n]) & 0xC0) == 0x80) ++n;
    flow += text.substr(at, n) + "</p>\n<p>";
    at += n;
  }
  // Each piece has already opened the next paragraph, so this closes a last, empty one. With no
  // text at all it closes the paragraph that holds the ruby.
  flow += "</p></body>\n";
  // Version 2.30 gives the container a grouped directory and a check value.
  bvfwriter::Container c = bvfwriter::SampleBook(230);
  c.members.resize(1);  // the profile
  // Takes the name of the sample flow that was just dropped, so the container still has one
  // profile and one flow.
  c.members.push_back({"flow0001.bvf", bvfwriter::Bytes(flow.begin(), flow.end()), "", 0, {}});
  return bvfwriter::WriteContainer(c, nullptr);
}

// The sea book's summary, the same in the library and in the walk's copy.
const QString kSeaBookSummary = QStringLiteral("A marked-up text book about the sea, with readings above its words.");

qxwriter::Bytes qxTextBookBytes(const std::string& bookID, const QString& title, const QString& writer, QColor color,
                                const QString& summary) {
  qxwriter::Book b;
  b.comment = summary.toStdU16String();
  b.format = 1;
  b.bookId = bookID;
  b.bodyFormat = "xmdf";
  b.bodyVersion = "TXT1.0";
  // The fixed seed means that the library book and the copy from ZKDemoMarkupTextBook ask for the
  // same body.
  const bvfwriter::Bytes body = markupBody(27);
  b.rawBody.assign(body.begin(), body.end());
  b.info[qxwriter::kBookName] = title.toStdU16String();
  b.info[qxwriter::kWriterName] = writer.toStdU16String();
  b.info[qxwriter::kStitch] = u"R";
  const QImage front = cover(title, writer, 0, color, false);
  b.typeImages.push_back({0, {}, qxwriter::MakeJpegPage(rgb(front))});
  b.typeImages.push_back({1, {}, qxwriter::MakeJpegPage(rgb(spine(title, 0, color)))});
  b.typeImages.push_back({2, {}, qxwriter::MakeJpegPage(rgb(front.scaled(600, 800)))});
  b.typeImages.push_back(
      {4, {}, qxwriter::MakeJpegPage(rgb(cover(QStringLiteral("%1\n\n(c) Demo").arg(title), writer, 0, color, true)))});
  return qxwriter::WriteBook(b);
}

bool writeBytes(const QString& path, const char* data, qint64 size) {
  QFile file(path);
  // A short write counts as failure. The file object closes when the function returns, so a caller
  // can open the path straight away.
  return file.open(QIODevice::WriteOnly) && file.write(data, size) == size;
}

}  // namespace

// A negative seriesCount writes everything, 59 books in all; zero writes no books; a positive one
// limits the series and the single books separately and adds both text books. With 1 that makes 8
// volumes, 1 single and 2 text books, so 11. The result is the last running number, which also
// counts books that were already there, or -1 when the store does not open.
int ZKWriteDemoLibrary(int seriesCount) {
  ZKNZknxFile::libraryInitialize();
  auto manager = ZKNBookManager::sharedManager();
  if (!manager) {
    std::fprintf(stderr, "zk-demolib: the library store does not open\n");
    return -1;
  }
  auto comics = manager->insertUserFolderWithName(QStringLiteral("Comics"), 0);
  auto favourites = manager->insertUserFolderWithName(QStringLiteral("Favourites"), 0);
  // Read once, so the gaps between the books' times are exact.
  const platform::TimeInterval now = platform::dateNow();
  int written = 0;
  // The volumes of a series share a title ID, as store books do; a single
  // book has none, so it never joins a stack.
  auto add = [&](const QString& title, const QString& writer, const QString& series, int volume, QColor color,
                 bool trial, const std::shared_ptr<ZKNBookUserFolder>& folder, qint64 titleID, const QString& summary) {
    // The number is taken before the check for an existing book, so a second run gives every book
    // the same ID as before.
    const int n = ++written;
    // Trial copies carry '9' at index 17 of their ID.
    const QString bookID = QStringLiteral("DEMO%1%2-0").arg(n, 13, 10, QLatin1Char('0')).arg(trial ? '9' : '0');
    // A book already in the library is left as it is, with its file and times.
    if (manager->bookWithBookID(bookID)) return;
    const QString dir = manager->bookDirectoryWithBookID(bookID);
    const qxwriter::Bytes bytes = bookBytes(bookID.toStdString(), title, writer, series, volume, color, summary);
    QFile file(dir + QStringLiteral("/book.zknx"));
    // The empty directory is tested first, so no file is opened at a path without a directory.
    if (dir.isEmpty() || !file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size())) {
      std::fprintf(stderr, "zk-demolib: cannot write %s\n", qPrintable(bookID));
      return;
    }
    // Closing writes out buffered bytes before the same file is opened again for reading below.
    file.close();
    auto library = manager->libraryFolder();
    // Without a folder of its own the book goes to the library's user folder, or to none if there
    // is no library folder.
    auto book = manager->insertBook(bookID, folder ? folder : library ? library->userFolder() : nullptr);
    ZKNZknxFile zknx;
    if (!book || !zknx.openInstanceWithPath(file.fileName())) return;
    book->setFileName(QStringLiteral("book.zknx"));
    // Runs before the setters below, so their values win over what was read from the file.
    manager->readBookProperties(book, zknx);
    book->setBookName(title);
    book->setWriterName(writer);
    // The sort keys: a store fills the readings; Latin titles read as written.
    book->setBookNameKana(title);
    book->setWriterNameKana(writer);
    book->setSeriesName(series);
    // A series stack is titled by its volumes' common title.
    if (!series.isEmpty()) book->setVolumeTitle(series);
    book->setVolumeIndex(volume);
    // Zero becomes an empty QVariant, not a title ID of 0.
    book->setTitleID(titleID > 0 ? QVariant(titleID) : QVariant());
    book->setFlagTrial(trial ? 1 : 0);
    // Higher numbers are older. Book 28 was downloaded 28 hours ago and bought 28 days ago; as a
    // multiple of 4 it was opened 280 minutes ago, and as a multiple of 7 it is marked read to the
    // end.
    book->setDownloadedTime(now - n * 3600.0);
    book->setBuyDateTime(now - n * 86400.0);
    if (n % 4 == 0) book->setOpenedTime(now - n * 600.0);
    if (n % 7 == 0) book->setFlagReadEnd(1);
    book->updateFlags();
  };
  int seriesWritten = 0;
  for (const Series& s : kSeries) {
    // A negative seriesCount never stops the loop.
    if (seriesCount >= 0 && seriesWritten >= seriesCount) break;
    ++seriesWritten;
    // The last volume of each series is the trial copy. A red part below 60 sends four of the
    // eight series to Comics; the first series has title ID 1001.
    for (int v = 1; v <= s.volumes; ++v)
      add(QStringLiteral("%1 %2").arg(QString::fromStdU16String(s.title)).arg(v), QString::fromStdU16String(s.writer),
          QString::fromStdU16String(s.title), v, s.color, v == s.volumes, s.color.red() < 60 ? comics : nullptr,
          1000 + seriesWritten,
          QStringLiteral("Volume %1 of %2. %3").arg(v).arg(s.volumes).arg(QString::fromStdU16String(s.blurb)));
  }
  int i = 0;
  for (const char16_t* title : kSingles) {
    if (seriesCount >= 0 && i >= seriesCount) break;
    // Steps of 37 degrees give the ten books different hues, from 0 to 333.
    const QColor color = QColor::fromHsv((i * 37) % 360, 150, 170);
    add(QString::fromStdU16String(title), QStringLiteral("Various"), QString(), 0, color, false,
        i % 3 == 0 ? favourites : nullptr, 0, QString::fromStdU16String(kSingleBlurbs[i]));
    ++i;
  }
  // The text books: a library book that is not an image book opens in the
  // text-book window.
  auto addText = [&](const QString& title, const QString& writer, bool plain, QColor color, const QString& kana,
                     const QString& summary) {
    // Continues the numbering of the image books, so a full library gives the text books 58 and
    // 59. The digit after the number is fixed at 0, as neither is a trial copy.
    const int n = ++written;
    const QString bookID = QStringLiteral("DEMO%1%2-0").arg(n, 13, 10, QLatin1Char('0')).arg('0');
    if (manager->bookWithBookID(bookID)) return;
    const QString dir = manager->bookDirectoryWithBookID(bookID);
    const QString name = plain ? QStringLiteral("book.txt") : QStringLiteral("book.zknx");
    bool ok = !dir.isEmpty();
    if (ok && plain) {
      const std::string body = textBody("\xE5\xB1\xB1\xE3\x81\xAE\xE6\x9C\xAC", 11);  // 山の本
      ok = writeBytes(dir + u'/' + name, body.data(), qint64(body.size()));
    } else if (ok) {
      const qxwriter::Bytes bytes = qxTextBookBytes(bookID.toStdString(), title, writer, color, summary);
      ok = writeBytes(dir + u'/' + name, reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    }
    if (!ok) {
      std::fprintf(stderr, "zk-demolib: cannot write %s\n", qPrintable(bookID));
      return;
    }
    auto library = manager->libraryFolder();
    auto book = manager->insertBook(bookID, library ? library->userFolder() : nullptr);
    if (!book) return;
    ZKNZknxFile zknx;
    // Only the QX file has properties to read; if it does not open, the book still gets the values
    // set below.
    if (!plain && zknx.openInstanceWithPath(dir + u'/' + name)) manager->readBookProperties(book, zknx);
    if (plain) {
      // A plain file carries no cover or spine: the shelf shows drawn ones.
      auto png = [](const QImage& image) {
        QByteArray bytes;
        // The buffer writes straight into the byte array, which holds the complete PNG once save
        // has run.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
      };
      book->setThumbnailImage(png(cover(title, writer, 0, color, false)));
      book->setSpineImage(png(spine(title, 0, color)));
    }
    book->setFileName(name);
    // Set for both books alike, because nothing is read from the plain file that could supply the
    // format.
    book->setBookFormat(1);
    book->setBodyFormat(QStringLiteral("xmdf"));
    book->setState(qint64(ZKNBookStateLocal));
    book->setBookName(title);
    book->setWriterName(writer);
    // The title is in kanji, so its reading is passed separately; the image books use their Latin
    // title for both.
    book->setBookNameKana(kana);
    book->setWriterNameKana(writer);
    book->setComment(summary);
    book->setDownloadedTime(now - n * 3600.0);
    book->setBuyDateTime(now - n * 86400.0);
    book->updateFlags();
  };
  // The text books do not count towards the limit: any value but zero writes both.
  if (seriesCount != 0) {
    addText(QStringLiteral("\u5c71\u306e\u672c"), QStringLiteral("Demo Text"), true, QColor(90, 60, 40),
            QStringLiteral("\u3084\u307e\u306e\u307b\u3093"),  // やまのほん
            QStringLiteral("A plain text book about mountains, in vertical lines."));
    addText(QStringLiteral("\u6d77\u306e\u672c"), QStringLiteral("Demo Text"), false, QColor(20, 70, 120),
            QStringLiteral("\u3046\u307f\u306e\u307b\u3093"),  // うみのほん
            kSeaBookSummary);
  }

  // The save reports through a callback, so events are processed until it has run. The callback
  // holds a reference to this local, which must therefore outlive it. A failed save also ends the
  // wait and is only reported, leaving the return value unchanged.
  bool saved = false;
  manager->save([&](const platform::Error& error) {
    if (error) std::fprintf(stderr, "zk-demolib: the library was not saved\n");
    saved = true;
  });
  while (!saved) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

  auto& defaults = platform::UserDefaults::standardUserDefaults();
  // Each key turns off one first-run notice. setBool takes the value before the key.
  for (const char* key : {"visibleDownloadFileHelp", "visibleCopyright", "visibleBookshelfMessage",
                          "visibleCloudSettingsWhenLaunching"})
    defaults.setBool(false, QString::fromLatin1(key));
  defaults.synchronize();
  return written;
}

// Uses the title, writer, colour and summary of the library's sea book but a fixed ID, as no
// running number exists here. It touches neither the library nor the disk.
std::vector<uint8_t> ZKDemoMarkupTextBook() {
  const qxwriter::Bytes bytes = qxTextBookBytes("DEMO00000000000020-0", QStringLiteral("\u6d77\u306e\u672c"),
                                                QStringLiteral("Demo Text"), QColor(20, 70, 120), kSeaBookSummary);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}
