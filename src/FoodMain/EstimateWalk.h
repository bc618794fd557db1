#pragma once

#include "Builder.h"

#include <optional>
#include <vector>

// The estimate of the current dish, drawn up for export: the same builder and
// the same look-ups as the report, with the tables left where they stand.
struct WalkedEstimate {
    std::int32_t portions = 0;                       // of one batch
    std::optional<estimate::Builder> builder;        // absent when it failed before the heading
    std::vector<std::optional<std::int32_t>> energy; // calories of a unit, per line
    QString error; // why the estimate did not reach its total; empty when it did

    bool complete() const { return error.isEmpty() && builder && builder->finished(); }
};
