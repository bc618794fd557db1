#pragma once

#include "csvimport/ImportPlan.h"

#include <QByteArray>
#include <QChar>
#include <vector>

namespace catalog {

// The catalogue as a file the import reads back to the same products: the
// export's titles, then a product a line, as the program writes every CSV.
QByteArray productsCsv(const std::vector<Product>& products, QChar decimal);

} // namespace catalog
