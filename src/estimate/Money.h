#pragma once

#include <cstdint>

// Money is counted in ticks: ten-thousandths of a rouble, signed 64-bit.
// What cannot be counted is an ArithmeticError with the text quoted below.
namespace estimate {

using Ticks = std::int64_t;

// (portions + persons - 1) div portions in 32-bit signed arithmetic, the
// division truncating toward zero; "Division by zero" for no portions.
std::int32_t batchCount(std::int32_t portions, std::int32_t persons);

// A price (as the table gives it) in ticks, a tie going to the even neighbour.
Ticks priceTicks(double price);

// price ticks x quantity, formed with a 64-bit significand and rounded to
// whole ticks, a tie going to the even neighbour; a result outside the tick
// range is "Invalid floating point operation".
Ticks costTicks(Ticks price, double quantity);

// The exact sum; a total outside the tick range is "Invalid floating point operation".
Ticks addTicks(Ticks a, Ticks b);

} // namespace estimate
