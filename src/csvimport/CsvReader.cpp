/*
 * Turns CSV text into records, walking it character by character and looking one ahead for doubled
 * quotes and CR LF pairs. When no separator is given, one is first counted out of the text and
 * then passed to the reader proper. Failures come back as text in the table, not as exceptions.
 */
#include "csvimport/CsvReader.h"

namespace catalog {

// Counts separators, not columns: "a;b,c;d" has two semicolons and one comma, so ';' wins.
QChar sniffSeparator(const QString& text) {
    int semicolons = 0, tabs = 0, commas = 0;
    bool quoted = false;
    bool fieldStart = true; // any of the three may be the separator: each starts a field
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"')
                ++i; // a doubled quote inside
            else if (c == u'"')
                quoted = false;
            // Separators and line ends inside quotes are not counted: "a;b",c yields one comma.
            continue;
        }
        // Saved before the flag is cleared, so a quote knows whether it opens the field. In 5";2
        // it does not, and the semicolon still counts.
        const bool wasStart = fieldStart;
        fieldStart = false;
        if (c == u'"' && wasStart) {
            quoted = true;
        } else if (c == u'\n' || c == u'\r') {
            // Lines with no separator are passed over, so a title line above "a,b" still leads to
            // ','.
            if (semicolons + tabs + commas > 0)
                break; // the first record that has any
            fieldStart = true;
        } else if (c == u';') {
            ++semicolons;
            fieldStart = true;
        } else if (c == u'\t') {
            ++tabs;
            fieldStart = true;
        } else if (c == u',') {
            ++commas;
            fieldStart = true;
        }
    }
    if (semicolons == 0 && tabs == 0 && commas == 0)
        return {};
    if (semicolons >= tabs && semicolons >= commas)
        return u';';
    return tabs >= commas ? QChar(u'\t') : QChar(u',');
}

namespace {

// The writer's mark before a text a spreadsheet would take for a formula.
QString unmarked(const QString& cell) {
    // One apostrophe at most comes off: '=1 becomes =1 and ''x becomes 'x, while 'abc and a lone
    // apostrophe stay as they are.
    if (cell.size() < 2 || cell[0] != u'\'')
        return cell;
    const QChar c = cell[1];
    if (c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r' || c == u'\'')
        return cell.mid(1);
    return cell;
}

bool blank(const QStringList& cells) {
    for (const QString& c : cells)
        if (!c.trimmed().isEmpty())
            return false;
    return true;
}

} // namespace

CsvTable readCsv(const QString& text, QChar separator) {
    CsvTable out;
    out.separator = separator;
    QStringList cells;
    QString cell;
    // Counts records, not physical lines: a line end inside quotes does not raise it.
    int row = 1;
    int quoteRow = 0; // where an open quote began
    bool quoted = false;
    bool any = false; // the record has a character, a separator or a quote
    const auto endRecord = [&] {
        cells << unmarked(cell);
        cell.clear();
        // A record such as ";;" is dropped, yet the row number still moves on: "a", an empty line
        // and "b" give rows 1 and 3.
        if (any && !blank(cells))
            out.records.push_back({row, cells});
        cells.clear();
        any = false;
        ++row;
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c != u'"') {
                cell += c;
            } else if (i + 1 < n && text[i + 1] == u'"') {
                cell += u'"';
                ++i;
            } else {
                // Text after the closing quote joins the same cell, so "ab"c reads as abc.
                quoted = false;
            }
            continue;
        }
        if (c == u'"') {
            // Opens a quoted part; a quote inside an unquoted field is a character.
            if (cell.isEmpty()) {
                quoted = true;
                quoteRow = row;
            } else {
                cell += c;
            }
            any = true;
        } else if (c == separator) {
            cells << unmarked(cell);
            cell.clear();
            any = true;
        } else if (c == u'\r' || c == u'\n') {
            // CR LF is taken as one line end; otherwise the LF would end a second, empty record
            // and shift the row numbers after it.
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            endRecord();
        } else {
            cell += c;
            any = true;
        }
    }
    if (quoted) {
        // An open quote has swallowed the rest of the text into one cell, so the records read
        // before it are discarded too.
        out.records.clear();
        out.error =
            QStringLiteral("В строке %1 кавычка открыта и до конца файла не закрыта").arg(quoteRow);
        return out;
    }
    // Stores a last record that has no line end; after a final line end the flag is false and
    // nothing is added.
    if (any)
        endRecord();
    return out;
}

CsvTable readCsv(const QString& text) {
    const QChar separator = sniffSeparator(text);
    if (separator.isNull()) {
        CsvTable out;
        out.error = QStringLiteral("В первой строке файла один столбец: не найден разделитель "
                                   "(точка с запятой, запятая или табуляция)");
        return out;
    }
    return readCsv(text, separator);
}

} // namespace catalog
