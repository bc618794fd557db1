#pragma once

#include "estimate/Builder.h"

#include <optional>
#include <vector>

namespace estimate {

// One portion of what an estimate makes: batches x portions of a batch.
struct PerPortion {
    std::int64_t portions = 0; // made in all; no figures when not positive
    Ticks cost = 0;            // the total shared out, a tie going to the even neighbour
    double calories = 0;       // per portion, over the products that have calories
    QStringList leftOut;       // products without calories, as the catalogue spells them
};

// energy[i] is the calories of one unit of the product of line i, if it has any.
PerPortion perPortion(const Builder& estimate, std::int32_t portionsPerBatch,
                      const std::vector<std::optional<std::int32_t>>& energy);

// The figures of one portion in words, one line each.
QStringList perPortionLines(const PerPortion& portion, QChar decimal);

} // namespace estimate
