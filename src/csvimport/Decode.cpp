/*
 * Turns a file's raw bytes into a QString and names the encoding they were read in. decodeText
 * works by elimination: a UTF-16 mark or control bytes are refused at once, strict UTF-8 is tried
 * next, and the Windows-1251 table comes last. A refusal is returned as a message for the user in
 * DecodedText::error, with the text left empty.
 */
#include "csvimport/Decode.h"

#include <QStringDecoder>

namespace catalog {

namespace {

// The upper half of Windows-1251, from 0x80; 0 where the code page has no character.
constexpr char16_t upperHalf[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
    // C0..FF: А..я in order
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B,
    0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433,
    0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B,
    0x044C, 0x044D, 0x044E, 0x044F};

bool validUtf8(QByteArrayView bytes) {
    // Stateless makes a sequence cut off at the end of the bytes an error too, instead of a state
    // kept for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder's call returns a lazy proxy; the conversion to QString does the decoding, so
    // hasError() means nothing before it.
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

// Bytes no text file holds: NUL and the control characters other than tab,
// line feed and carriage return.
bool looksBinary(QByteArrayView bytes) {
    for (const char ch : bytes) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for control
        // characters.
        const auto b = static_cast<unsigned char>(ch);
        if ((b < 0x20 && b != '\t' && b != '\n' && b != '\r') || b == 0x7F)
            return true;
    }
    return false;
}

} // namespace

QString decodeCp1251(QByteArrayView bytes, bool* ok) {
    // One byte gives one QChar in all three branches below, so the size is known and no character
    // stays uninitialized.
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* to = out.data();
    bool good = true;
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // ASCII keeps its code; the rest index the table from 0x80, so 0xC0 reads entry 0x40,
        // which is 0x0410.
        if (b < 0x80) {
            *to++ = QChar(b);
        } else if (const char16_t c = upperHalf[b - 0x80]; c != 0) {
            *to++ = QChar(c);
        } else {
            *to++ = QChar::ReplacementCharacter;
            good = false;
        }
    }
    if (ok)
        *ok = good;
    return out;
}

DecodedText decodeText(const QByteArray& bytes) {
    DecodedText out;
    // Asked before looksBinary: Latin letters in UTF-16 carry NUL bytes and would get the less
    // helpful message about binary data.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        out.error = QStringLiteral("Файл записан в кодировке UTF-16. Программа читает CSV в "
                                   "UTF-8 или Windows-1251: сохраните файл в одной из них");
        return out;
    }
    QByteArrayView body(bytes);
    const bool bom = body.startsWith("\xEF\xBB\xBF");
    if (bom)
        body = body.sliced(3);
    if (looksBinary(body)) {
        out.error = QStringLiteral("Это не текстовый файл CSV (в нём есть двоичные данные). "
                                   "Таблицу из Excel или LibreOffice сохраните как «CSV»");
        return out;
    }
    // UTF-8 goes first because Windows-1251 takes nearly any byte: «Я» in UTF-8 is D0 AF, two
    // valid characters there. Plain ASCII and an empty body also end here.
    if (validUtf8(body)) {
        out.text = QString::fromUtf8(body);
        out.encoding = QStringLiteral("UTF-8");
        return out;
    }
    bool ok = !bom; // a file marked as UTF-8 is read as nothing else
    if (ok)
        out.text = decodeCp1251(body, &ok);
    out.encoding = QStringLiteral("Windows-1251");
    if (!ok) {
        out.text.clear();
        out.error = QStringLiteral("Кодировка файла не распознана: это не UTF-8 и не "
                                   "Windows-1251. Сохраните файл в UTF-8");
    }
    return out;
}

} // namespace catalog
