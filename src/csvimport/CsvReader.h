#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <vector>

// Comma-separated values as RFC 4180 has them: records end at a line end, a
// field in double quotes may hold the separator, line ends and quotes
// (doubled). A line end is CR LF, LF or CR.
namespace catalog {

struct CsvRecord {
    int row = 0; // the record's number, from 1, as a spreadsheet numbers its rows
    QStringList cells;
};

struct CsvTable {
    QChar separator;
    std::vector<CsvRecord> records; // without records that hold nothing but blanks
    QString error;                  // empty when the text was read whole
    bool ok() const { return error.isEmpty(); }
};

// The separator the first record uses most, outside quotes: ';', tab or ','
// (a tie goes in that order); a null character when it has none. Quotes
// count as the reader counts them: only at the start of a field does one
// open a quoted part.
QChar sniffSeparator(const QString& text);

// The records; each cell with the mark the program's CSV writer puts before
// a text a spreadsheet would take for a formula taken off (an apostrophe
// before =, +, -, @, a tab, a carriage return or another apostrophe).
CsvTable readCsv(const QString& text, QChar separator);

// The separator sniffed, then the records; a text without a separator in its
// first record is an error.
CsvTable readCsv(const QString& text);

} // namespace catalog
