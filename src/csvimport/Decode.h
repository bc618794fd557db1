#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// A text file's bytes to text: UTF-8 (with or without its byte order mark)
// or, when the bytes are not valid UTF-8, Windows-1251.
namespace catalog {

struct DecodedText {
    QString text;
    QString encoding; // "UTF-8" or "Windows-1251"
    QString error;    // why the bytes are no text this program reads; empty when they are
    bool ok() const { return error.isEmpty(); }
};

DecodedText decodeText(const QByteArray& bytes);

// Windows-1251 to text; false in *ok when a byte has no character there (0x98).
QString decodeCp1251(QByteArrayView bytes, bool* ok = nullptr);

} // namespace catalog
