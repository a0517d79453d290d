#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <vector>

// The header of a part-wise image-book download, planned part by part from
// what has arrived. Every number comes from the server: offsets are summed in
// 64 bits and bounded by the bytes really at hand and by the entity length.

inline constexpr quint32 ZKNChunkBase = 0x62617365;     // 'base'
inline constexpr quint32 ZKNChunkBody = 0x626f6479;     // 'body'
inline constexpr quint32 ZKNChunkChapter = 0x63687074;  // 'chpt'
inline constexpr quint32 ZKNChunkPage = 0x70616765;     // 'page'

inline constexpr qint64 ZKNZknxFirstPartLength = 204800;
// The header is read into memory: a longer one is fetched as a whole file.
inline constexpr qint64 ZKNZknxMaxHeaderLength = qint64(16) << 20;

struct ZKNZknxHeaderStep {
  enum Kind {
    WholeFile,  // not a part-wise book, or a header that fails the checks
    Complete,   // the header file holds the whole header
    Fetch,      // fetch `location`, `length` into the part `chunk`
  };
  Kind kind = WholeFile;
  quint32 chunk = 0;
  qint64 location = 0;
  qint64 length = 0;
  // Before fetching: cut the header file to this length (-1: leave it).
  qint64 cutTo = -1;
};

// The next step after the part `done` was joined to the header file, whose
// bytes are `header`. `entityLength` is the book's length (the total of the
// first answer's Content-Range), -1 when unknown.
ZKNZknxHeaderStep ZKNZknxNextHeaderStep(quint32 done, const QByteArray& header, qint64 entityLength);

// The header's end (O + 52 + 16 N + P) of a complete header, or -1.
qint64 ZKNZknxHeaderEnd(const QByteArray& header);

struct ZKNZknxPageSpan {
  quint64 location = 0;
  quint64 length = 0;
};
// Page ranges that lie after the header and inside the entity, ascending and
// without overlap, each of one byte at least: at least one page and no more
// than the container reader takes.
bool ZKNZknxPageRangesAreSound(const std::vector<ZKNZknxPageSpan>& pages, qint64 headerEnd, qint64 entityLength);

inline constexpr qint64 ZKNZknxMaxPages = 52999;
