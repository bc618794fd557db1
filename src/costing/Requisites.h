#pragma once

#include <QString>

// The organisation's details for the costing card's heading and signatures,
// and the markup a dish without one of its own gets. Kept in the program's
// settings (Файл → Реквизиты...).
namespace costing {

struct Requisites {
    QString organisation;
    QString unit;             // the structural unit
    QString composedBy;       // who drew up the calculation
    QString productionHead;   // the head of production
    QString director;         // the head who approves
    double defaultMarkup = 0; // per cent
};

Requisites loadRequisites();
void storeRequisites(const Requisites& requisites);

} // namespace costing
