/*
 * Renders one Document in two ways: as HTML, which print lays out on a paged device, and as CSV
 * lines. The PDF goes through the same preparePage and print as any other paged device, so its
 * layout follows toHtml. Both files are handed to writeWhole, the PDF as a callback that draws
 * into the device it is given, the CSV as ready bytes. Cells arrive as formatted text and are not
 * rounded again here.
 */
#include "export/Document.h"

#include "csvfile/CsvWriter.h"
#include "csvfile/WholeFile.h"
#include "estimate/Formats.h"

#include <QLocale>

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <QTextFrame>

namespace doc {

// Width 0 asks for no fill, since tables do their own alignment.
QString money(estimate::Ticks ticks, QChar decimal) {
    return estimate::formatMoney(ticks, 0, decimal);
}

QString price(estimate::Ticks ticks, QChar decimal) {
    return estimate::formatPrice(ticks, decimal);
}

// Every text from the document is escaped before it enters the markup, so a dish name with "<" or
// "&" prints as typed.
QString toHtml(const Document& document) {
    QString html = QStringLiteral("<html><body>");
    html += QStringLiteral("<h2>%1</h2>").arg(document.title.toHtmlEscaped());
    if (!document.facts.isEmpty()) {
        html += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"2\">");
        for (const auto& [label, value] : document.facts)
            html += QStringLiteral("<tr><td>%1:</td><td><b>%2</b></td></tr>")
                        .arg(label.toHtmlEscaped(), value.toHtmlEscaped());
        html += QStringLiteral("</table>");
    }
    for (const Grid& grid : document.grids) {
        // Without a caption an empty paragraph keeps the table apart from what stands above it.
        if (!grid.caption.isEmpty())
            html += QStringLiteral("<h3>%1</h3>").arg(grid.caption.toHtmlEscaped());
        else
            html += QStringLiteral("<p></p>");
        html += QStringLiteral("<table width=\"100%\" border=\"1\" cellspacing=\"0\" "
                               "cellpadding=\"4\" style=\"border-collapse: collapse\">");
        // Builds header, body and footer rows alike, so a numeric column is right-aligned in all
        // three. Column numbers count from zero.
        auto row = [&grid](const QStringList& cells, const char* tag) {
            QString tr = QStringLiteral("<tr>");
            for (int c = 0; c < cells.size(); ++c) {
                const bool right = grid.numericColumns.contains(c);
                // The three values go in through one arg call, which fills all places in a single
                // pass; a cell that itself contains "%1" is therefore left as it is. The style
                // keeps a figure on one line with its blanks.
                tr += QStringLiteral("<%1%2>%3</%1>")
                          .arg(QString::fromLatin1(tag),
                               right ? QStringLiteral(" align=\"right\" style=\"white-space: pre\"")
                                     : QString(),
                               cells[c].toHtmlEscaped());
            }
            return tr + QStringLiteral("</tr>");
        };
        html += row(grid.headers, "th");
        for (const QStringList& cells : grid.rows)
            html += row(cells, "td");
        if (!grid.footer.isEmpty()) {
            QStringList bold;
            for (const QString& cell : grid.footer)
                bold << cell;
            // The footer's weight comes from the th tag, not from the copied list.
            html += row(bold, "th");
        }
        html += QStringLiteral("</table>");
    }
    for (const QString& note : document.notes)
        html += QStringLiteral("<p>%1</p>").arg(note.toHtmlEscaped());
    return html + QStringLiteral("</body></html>");
}

void preparePage(QPagedPaintDevice& device) {
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
}

void print(const Document& document, QPagedPaintDevice& device) {
    QTextDocument text;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10);
    text.setDefaultFont(font);
    text.setHtml(toHtml(document));
    // Laid out on the page it is printed on: QTextDocument numbers the pages
    // at their foot when the document has no page size of its own.
    text.print(&device);
}

QString printName(const Document& document) {
    return document.fileName.isEmpty() ? document.title : document.fileName;
}

// The separator is chosen from the decimal sign so that the two go together in figures such as
// 52,40. An empty line precedes each grid and the block of notes, which splits the sheet into
// visible sections.
QByteArray toCsv(const Document& document, QChar decimal) {
    const QChar sep = csvfile::listSeparatorFor(decimal);
    QStringList lines;
    auto line = [&](const QStringList& cells) { lines << csvfile::csvLine(cells, sep); };
    line({document.title});
    for (const auto& [label, value] : document.facts)
        line({label, value});
    for (const Grid& grid : document.grids) {
        lines << QString();
        if (!grid.caption.isEmpty())
            line({grid.caption});
        line(grid.headers);
        for (const QStringList& cells : grid.rows)
            line(cells);
        if (!grid.footer.isEmpty())
            line(grid.footer);
    }
    if (!document.notes.isEmpty())
        lines << QString();
    for (const QString& note : document.notes)
        line({note});
    return csvfile::csvBytes(lines);
}

bool writePdf(const Document& document, const QString& path, QString* error) {
    return csvfile::writeWhole(
        path,
        [&document](QIODevice& out) {
            // The writer lives only inside the callback: its destruction completes the PDF in
            // `out` before writeWhole gets control back.
            QPdfWriter writer(&out);
            writer.setTitle(document.title);
            writer.setCreator(QStringLiteral("Рецепты"));
            writer.setResolution(300);
            // Resolution and page layout must be set before print, which fits the text to the
            // device's page.
            preparePage(writer);
            print(document, writer);
        },
        error);
}

bool writeCsv(const Document& document, QChar decimal, const QString& path, QString* error) {
    return csvfile::writeWhole(path, toCsv(document, decimal), error);
}

} // namespace doc
