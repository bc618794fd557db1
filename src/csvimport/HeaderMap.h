#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Which column of a CSV file holds which field of a product, by the titles of
// its header row.
namespace catalog {

enum class ProductField { Name, Unit, Price, Energy };

// The field a column title names, letter case and blanks around ignored:
// «Название», «Наименование», «Продукт», «Единица», «Ед.», «Цена»,
// «Калории», «Энергия» or the field names Name, Unit, Price, Energy; a title
// may go on after its word («Название продукта», «Ед. изм.», «Цена, руб»).
std::optional<ProductField> fieldOfTitle(const QString& title);

// The titles the export writes, in the fields' order; each maps back.
QStringList exportTitles();

struct HeaderMap {
    int name = -1, unit = -1, price = -1, energy = -1; // columns; -1 when absent
    QString error; // why the header cannot be used; empty when it can
    bool ok() const { return error.isEmpty(); }
    int column(ProductField field) const;
};

// The first column of each field wins; the name, the unit and the price must
// be there, the calories may be missing.
HeaderMap mapHeader(const QStringList& titles);

} // namespace catalog
