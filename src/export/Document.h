#pragma once

#include "estimate/Money.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

class QPagedPaintDevice;

// A printable document of an estimate: a title, a few facts, tables of
// figures and notes. The figures are text already formatted; the same
// document gives the printed page, the PDF and the CSV.
namespace doc {

struct Grid {
    QString caption;
    QStringList headers;
    QList<QStringList> rows;
    QStringList footer;        // the total row; empty for none
    QList<int> numericColumns; // aligned to the right
};

struct Document {
    QString title;
    QString fileName; // what a file of it is called, without extension
    QList<std::pair<QString, QString>> facts;
    QList<Grid> grids;
    QStringList notes;
};

// Money to the kopeck, from ticks, as the report rounds it.
QString money(estimate::Ticks ticks, QChar decimal);
// A price of one unit, as it is counted (estimate::formatPrice).
QString price(estimate::Ticks ticks, QChar decimal);

QString toHtml(const Document& document);
// A4 portrait with margins of 15 mm, page numbers at the foot of each page.
void preparePage(QPagedPaintDevice& device);
void print(const Document& document, QPagedPaintDevice& device);
// What a printout of it is called (the print queue's name, the preview's
// proposed file): its file's name, else its title.
QString printName(const Document& document);
// UTF-8 with a byte order mark, the list separator that goes with `decimal`.
QByteArray toCsv(const Document& document, QChar decimal);

// Each writes the whole file or nothing; false with the reason in *error.
bool writePdf(const Document& document, const QString& path, QString* error);
bool writeCsv(const Document& document, QChar decimal, const QString& path, QString* error);

} // namespace doc
