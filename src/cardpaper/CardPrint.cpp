#include "cardpaper/CardPrint.h"

#include "cardpaper/CardFigures.h"
#include "cardpaper/CardHtml.h"
#include "csvfile/WholeFile.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <cmath>

namespace cardpaper {

namespace {

// How far up and down a table row reaches on the laid-out text: its cells' blocks.
std::pair<qreal, qreal> rowExtent(QAbstractTextDocumentLayout* layout, QTextTable* table, int row) {
    qreal top = 1e300, bottom = -1e300;
    for (int c = 0; c < table->columns(); ++c) {
        const QTextTableCell cell = table->cellAt(row, c);
        for (QTextBlock b = cell.firstCursorPosition().block();
             b.isValid() && b.position() <= cell.lastCursorPosition().position(); b = b.next()) {
            const QRectF r = layout->blockBoundingRect(b);
            top = std::min(top, r.top());
            bottom = std::max(bottom, r.bottom());
        }
    }
    return {top, bottom};
}

bool crossesPage(std::pair<qreal, qreal> extent, qreal pageHeight) {
    return std::floor(extent.first / pageHeight) != std::floor((extent.second - 1) / pageHeight);
}

QString firstCellText(QTextTable* table) {
    return table->cellAt(0, 0).firstCursorPosition().block().text();
}

// The text laid out on pages of `pageSize`, with a page of its own begun
// before each table row or signatures that the foot of a page would cut.
void layOut(QTextDocument& text, const costing::Card& card, const costing::Requisites& requisites,
            QChar decimal, qreal px) {
    PageBreaks breaks;
    breaks.rows.resize(sheets(card).size());
    const qreal pageHeight = text.pageSize().height();
    // Each round adds one break, so at most one round a row (or signatures).
    for (qsizetype round = 0; round <= card.lines.size() * 2 + 64; ++round) {
        QList<Chunk> chunks;
        text.setHtml(toHtml(card, requisites, decimal, breaks, px, &chunks));
        QAbstractTextDocumentLayout* layout = text.documentLayout();
        layout->documentSize(); // laid out now
        int chunk = 0, signatures = 0;
        bool moved = false;
        for (QTextFrame* frame : text.rootFrame()->childFrames()) {
            auto* table = qobject_cast<QTextTable*>(frame);
            if (!table)
                continue;
            const QString first = firstCellText(table);
            if (first == QStringLiteral("№") && chunk < chunks.size()) {
                const Chunk here = chunks[chunk++];
                // The first body row of a table is where it begins: never moved again.
                for (int r = 3; r < table->rows(); ++r) {
                    if (crossesPage(rowExtent(layout, table, r), pageHeight)) {
                        breaks.rows[here.sheet].insert(here.firstRow + r - 2);
                        moved = true;
                        break;
                    }
                }
            } else if (first == QStringLiteral("Калькуляцию составил")) {
                const int sheet = signatures++;
                const auto top = rowExtent(layout, table, 0);
                const auto bottom = rowExtent(layout, table, table->rows() - 1);
                if (!breaks.signatures.contains(sheet) &&
                    crossesPage({top.first, bottom.second}, pageHeight)) {
                    breaks.signatures.insert(sheet);
                    moved = true;
                }
            }
            if (moved)
                break;
        }
        if (!moved)
            return;
    }
}

} // namespace

QString toHtml(const costing::Card& card, const costing::Requisites& requisites, QChar decimal) {
    return toHtml(card, requisites, decimal, PageBreaks());
}

void preparePage(QPagedPaintDevice& device) {
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                     QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
}

void print(const costing::Card& card, const costing::Requisites& requisites, QChar decimal,
           QPagedPaintDevice& device) {
    // Laid out at 300 dots an inch whatever the device (the layout of tables
    // goes wrong at the 1200 of a printer), then drawn to the device's scale;
    // a band at the foot of each page left for its number.
    constexpr qreal layoutDpi = 300;
    QImage probe(1, 1, QImage::Format_RGB32);
    probe.setDotsPerMeterX(qRound(layoutDpi / 0.0254));
    probe.setDotsPerMeterY(qRound(layoutDpi / 0.0254));
    QTextDocument text;
    text.documentLayout()->setPaintDevice(&probe);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(7);
    text.setDefaultFont(font);
    const qreal scaleX = device.logicalDpiX() / layoutDpi;
    const qreal scaleY = device.logicalDpiY() / layoutDpi;
    const qreal foot = layoutDpi * 6 / 25.4; // 6 mm
    const QSizeF page(device.width() / scaleX, device.height() / scaleY - foot);
    text.setPageSize(page);
    layOut(text, card, requisites, decimal, layoutDpi / 96);

    QPainter painter(&device);
    painter.scale(scaleX, scaleY);
    QFont footFont = font;
    footFont.setPixelSize(qRound(7 * layoutDpi / 72)); // 7 pt in the layout's dots
    painter.setFont(footFont);
    const int pages = text.pageCount();
    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            device.newPage();
        painter.save();
        painter.translate(0, -p * page.height());
        text.drawContents(&painter, QRectF(QPointF(0, p * page.height()), page));
        painter.restore();
        painter.drawText(QRectF(0, page.height(), page.width(), foot),
                         Qt::AlignRight | Qt::AlignBottom,
                         QStringLiteral("Страница %1 из %2").arg(p + 1).arg(pages));
    }
}

bool writePdf(const costing::Card& card, const costing::Requisites& requisites, QChar decimal,
              const QString& path, QString* error) {
    return csvfile::writeWhole(
        path,
        [&](QIODevice& out) {
            QPdfWriter writer(&out);
            writer.setTitle(formTitle() + QStringLiteral(": ") + card.dish);
            writer.setCreator(QStringLiteral("Рецепты"));
            writer.setResolution(300);
            preparePage(writer);
            print(card, requisites, decimal, writer);
        },
        error);
}

} // namespace cardpaper
