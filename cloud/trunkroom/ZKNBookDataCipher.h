#pragma once

#include <QString>

// Reading-state texts travel to the trunk room as one-line cipher texts:
// UTF-8, DES-CBC with the book-data key (also the IV), padding of n bytes of
// value n, Base64. Null for an empty text, without a key and for anything
// that does not decode.
QString ZKNBookDataEncryptString(const QString& text);
QString ZKNBookDataDecryptString(const QString& text);

// The same with a given key string (null without one).
QString ZKNBookDataEncryptString(const QString& text, const QString& keyString);
QString ZKNBookDataDecryptString(const QString& text, const QString& keyString);
