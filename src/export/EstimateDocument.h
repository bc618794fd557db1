#pragma once

#include "estimate/Builder.h"
#include "estimate/PerPortion.h"
#include "export/Document.h"

#include <optional>

namespace doc {

// The document of one dish's finished estimate: the dish, the persons, the
// batches and portions made, a table of product, quantity (full precision),
// unit, price and cost (to the kopeck, from the same ticks as the report), and
// the total; the figures of one portion when given.
Document estimateDocument(const estimate::Builder& estimate, std::int32_t portionsPerBatch,
                          QChar decimal, const std::optional<estimate::PerPortion>& portion);

// The columns of the shopping list.
QStringList shoppingHeaders();

} // namespace doc
