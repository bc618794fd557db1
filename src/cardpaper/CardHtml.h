#pragma once

#include "costing/Card.h"
#include "costing/Requisites.h"

#include <QChar>
#include <QList>
#include <QSet>
#include <QString>

// The printed card as rich text: each sheet of six calculations with the
// form's heading, the table of products and totals, and the signatures.
namespace cardpaper {

// Where the card starts a new page of its own, so that nothing is cut by
// the foot of a page: before these rows of a sheet's table (its lines,
// then its totals, counted from 0; the table and its heading begin again
// there), and before the signatures of these sheets.
struct PageBreaks {
    QList<QSet<int>> rows; // by sheet
    QSet<int> signatures;  // sheets
};

// A table as it stands on paper: the sheet's rows from `firstRow` on, up
// to the next break.
struct Chunk {
    int sheet = 0;
    int firstRow = 0;
};

// `px` is the size of one pixel of the screen (1/96 inch) in the pixels of
// the device the text is laid out for: the padding and borders of the
// tables. Each table of products goes into *chunks, in the text's order.
QString toHtml(const costing::Card& card, const costing::Requisites& requisites, QChar decimal,
               const PageBreaks& breaks, qreal px = 1, QList<Chunk>* chunks = nullptr);

} // namespace cardpaper
