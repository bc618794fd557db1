#include "csvimport/CsvWriter.h"

#include "csvimport/HeaderMap.h"

#include <QDir>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>

namespace catalog {

QChar listSeparatorFor(QChar decimal) {
    return decimal == u',' ? u';' : u',';
}

namespace {

bool startsFormula(QChar c) {
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
}

// Digits with a sign and one decimal separator (either), as a number is written.
bool plainNumber(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)$"));
    return number.match(text).hasMatch();
}

} // namespace

QString markedText(const QString& text) {
    if (text.isEmpty())
        return text;
    if (text.front() == u'\'' || (startsFormula(text.front()) && !plainNumber(text)))
        return u'\'' + text;
    return text;
}

QString csvField(const QString& cell, QChar separator) {
    const QString text = markedText(cell);
    if (!text.contains(separator) && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString csvLine(const QStringList& cells, QChar separator) {
    QStringList out;
    out.reserve(cells.size());
    for (const QString& cell : cells)
        out << csvField(cell, separator);
    return out.join(separator);
}

QByteArray csvBytes(const QStringList& lines) {
    return QByteArray("\xEF\xBB\xBF") + (lines.join(QStringLiteral("\r\n")) + "\r\n").toUtf8();
}

QString exactNumber(double value, QChar decimal) {
    if (value == 0)
        value = 0; // no minus before a zero
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    return text.replace(u'.', decimal);
}

QString writtenNumber(double value, QChar decimal) {
    // Fifteen digits are what a double holds for certain; the ones past them
    // are the traces of binary fractions.
    return exactNumber(QString::number(value, 'g', 15).toDouble(), decimal);
}

QByteArray productsCsv(const std::vector<Product>& products, QChar decimal) {
    const QChar sep = listSeparatorFor(decimal);
    QStringList lines;
    lines.reserve(qsizetype(products.size()) + 1);
    lines << csvLine(exportTitles(), sep);
    for (const Product& p : products)
        lines << csvLine({p.name, p.unit, exactNumber(p.price, decimal),
                          p.energy ? QString::number(*p.energy) : QString()},
                         sep);
    return csvBytes(lines);
}

namespace {

// Writes all of `bytes`, again after a short write, so that a write the disk
// refuses part of ends in the file's error (a full disk, a file too large).
bool writeAll(QFileDevice& file, const char* data, qint64 size) {
    while (size > 0) {
        const qint64 n = file.write(data, size);
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// What `fill` writes, gathered into blocks and handed to the file with every
// write checked, whether the writer (QPdfWriter, say) checks it or not.
class CheckedWrites final : public QIODevice {
public:
    explicit CheckedWrites(QFileDevice& file) : file_(file) { open(QIODevice::WriteOnly); }
    bool failed() const { return failed_; }
    // Hands the rest to the file; false when a write failed.
    bool finish() {
        flushBlock();
        return !failed_;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        if (failed_)
            return -1;
        block_.append(data, size);
        if (block_.size() >= blockSize)
            flushBlock();
        return failed_ ? -1 : size;
    }

private:
    static constexpr qsizetype blockSize = 64 * 1024;
    void flushBlock() {
        if (!failed_ && !writeAll(file_, block_.constData(), block_.size()))
            failed_ = true;
        block_.clear();
    }
    QFileDevice& file_;
    QByteArray block_;
    bool failed_ = false;
};

} // namespace

bool writeWhole(const QString& path, const std::function<void(QIODevice& out)>& fill,
                QString* error) {
    QSaveFile file(path);
    const auto fail = [&](const QString& reason) {
        if (error)
            *error = QStringLiteral("Не удалось записать файл %1: %2")
                         .arg(QDir::toNativeSeparators(path), reason);
        return false;
    };
    // Unbuffered, so that each write says at once whether the disk took it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(file.errorString());
    CheckedWrites out(file);
    fill(out);
    if (!out.finish()) {
        const QString reason = file.error() != QFileDevice::NoError
                                   ? file.errorString()
                                   : QStringLiteral("диск принял не всё, что было записано");
        file.cancelWriting();
        return fail(reason);
    }
    return file.commit() || fail(file.errorString());
}

bool writeWhole(const QString& path, const QByteArray& bytes, QString* error) {
    return writeWhole(
        path, [&bytes](QIODevice& out) { out.write(bytes); }, error);
}

} // namespace catalog
