#pragma once
// Reading exported files back in the tests.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace exported {

// One CSV record split on the separator, quotes honoured.
inline QStringList splitCsv(const QString& line, QChar sep) {
    QStringList out;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
                cell += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == sep) {
            out << cell;
            cell.clear();
        } else {
            cell += c;
        }
    }
    return out << cell;
}

inline QString pdfText(const QString& path) {
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString("pdftotext failed: ") + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Ticks as the report's money: to hundredths, a tie going to the even neighbour.
inline QString kopecks(long long ticks, QChar sep) {
    long long h = ticks / 100, r = ticks % 100;
    if (r > 50 || (r == 50 && h % 2))
        ++h;
    return QString("%1%2%3").arg(h / 100).arg(sep).arg(h % 100, 2, 10, QChar('0'));
}

} // namespace exported
