#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <ostream>

// Readable gtest messages for Qt values (found by argument-dependent lookup).
inline void PrintTo(const QString& s, std::ostream* os) {
  *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QByteArray& b, std::ostream* os) {
  *os << "bytes(" << b.toHex().toStdString() << ')';
}
inline void PrintTo(const QVariant& v, std::ostream* os) {
  *os << v.typeName() << '(' << v.toString().toStdString() << ')';
}
