#pragma once

#include <QChar>
#include <QString>

class QWidget;
namespace costing {
struct Card;
struct Requisites;
} // namespace costing

// The costing card out of its window: in the program's print preview, as a
// PDF or as a CSV file, each through the program's own dialogs, with the
// organisation's details given (as their table holds them) and the user's
// decimal separator. What goes wrong is said in the error box.
namespace costingwindow {

void previewCard(QWidget* parent, const costing::Card& card, const costing::Requisites& requisites,
                 QChar decimal);
// Ask for the file (proposed as «Калькуляционная карточка - <блюдо>»), then
// write it. The path written; empty when the user cancelled or it failed.
QString saveCardPdf(QWidget* parent, const costing::Card& card,
                    const costing::Requisites& requisites, QChar decimal);
QString saveCardCsv(QWidget* parent, const costing::Card& card,
                    const costing::Requisites& requisites, QChar decimal);

} // namespace costingwindow
