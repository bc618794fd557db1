// Fuzz target: the estimate's arithmetic and the report's number formats,
// checked against references written out here from the rules, not from the
// code under test:
// - money: hundredths from the exact tick count, a tie going to even, exactly
//   two decimals, no thousands separator, filled with blanks on the left;
// - a quantity: taken to 18 significant digits, then to tenths with a tie going
//   away from zero (worked here on the double's exact decimal expansion);
// - a minus sign right before the first digit, only when the rounded value is
//   not zero; nothing is ever cut;
// - the batch count in 32-bit arithmetic, the cost rounded from the exact
//   product, the exact sum; errors only as estimate::ArithmeticError;
// - an ingredient line has its columns where the format puts them.
#include "estimate/ArithmeticError.h"
#include "estimate/Formats.h"
#include "estimate/Money.h"
#include "estimate/Report.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

using namespace estimate;

namespace {

[[noreturn]] void fail(const char* rule, const std::string& detail) {
    std::fprintf(stderr, "broken rule: %s; %s\n", rule, detail.c_str());
    std::abort();
}

void check(bool ok, const char* rule, const std::string& detail) {
    if (!ok)
        fail(rule, detail);
}

std::string utf8(const QString& s) {
    return s.toUtf8().toStdString();
}

std::string leftFill(std::string s, int width) {
    while (int(s.size()) < width)
        s.insert(s.begin(), ' ');
    return s;
}

std::string digitsOf(unsigned __int128 n) {
    std::string s;
    do {
        s.insert(s.begin(), char('0' + int(n % 10)));
        n /= 10;
    } while (n);
    return s;
}

// Money from ticks, as the rules say.
std::string money(Ticks ticks, int width, char decimal) {
    const __int128 t = ticks;
    const unsigned __int128 magnitude = t < 0 ? -t : t;
    unsigned __int128 h = magnitude / 100;
    const unsigned rest = unsigned(magnitude % 100);
    if (rest > 50 || (rest == 50 && h % 2 == 1))
        ++h;
    std::string d = digitsOf(h);
    while (d.size() < 3)
        d.insert(d.begin(), '0');
    std::string s = d.substr(0, d.size() - 2) + decimal + d.substr(d.size() - 2);
    if (t < 0 && h != 0)
        s.insert(s.begin(), '-');
    return leftFill(s, width);
}

// Adds one to the last digit of a digit string, carrying.
void bump(std::string& d) {
    for (size_t i = d.size(); i-- > 0;) {
        if (d[i] != '9') {
            ++d[i];
            return;
        }
        d[i] = '0';
    }
    d.insert(d.begin(), '1');
}

// A finite quantity, as the rules say, from its exact decimal expansion.
std::string quantity(double value, int width, char decimal) {
    static char buf[1500];
    std::snprintf(buf, sizeof buf, "%.1100f", std::fabs(value)); // exact for every double
    std::string all(buf);
    const size_t point = all.find('.');
    std::string digits = all.substr(0, point) + all.substr(point + 1);
    int intDigits = int(point); // digits before the point
    // To 18 significant digits, a tie going to even.
    const size_t first = digits.find_first_not_of('0');
    if (first != std::string::npos && digits.size() - first > 18) {
        const size_t cut = first + 18;
        const std::string tail = digits.substr(cut);
        std::string head = digits.substr(0, cut);
        const bool over = tail[0] > '5' ||
                          (tail[0] == '5' && tail.find_first_not_of('0', 1) != std::string::npos);
        const bool tie = tail[0] == '5' && !over;
        if (over || (tie && (head.back() - '0') % 2 == 1)) {
            const size_t before = head.size();
            bump(head);
            if (head.size() > before)
                ++intDigits;
        }
        digits = head + std::string(tail.size(), '0');
    }
    // To tenths, a tie going away from zero.
    std::string tenths = digits.substr(0, size_t(intDigits) + 1);
    if (digits[size_t(intDigits) + 1] >= '5')
        bump(tenths);
    while (tenths.size() > 2 && tenths[0] == '0')
        tenths.erase(tenths.begin());
    std::string s =
        tenths.substr(0, tenths.size() - 1) + decimal + tenths.substr(tenths.size() - 1);
    if (value < 0 && tenths.find_first_not_of('0') != std::string::npos)
        s.insert(s.begin(), '-');
    return leftFill(s, width);
}

// The exact product of ticks and a double, rounded to whole ticks with a tie
// going to even; nothing when it is not known exactly within 128 bits, or
// when the 64-bit significand of the program's product would round it.
std::optional<__int128> exactCost(Ticks price, double q) {
    if (!std::isfinite(q))
        return std::nullopt;
    int e = 0;
    const double m = std::frexp(q, &e); // q = m * 2^e, 0.5 <= |m| < 1
    __int128 mant = __int128(std::ldexp(m, 53));
    e -= 53;
    while (mant != 0 && mant % 2 == 0) {
        mant /= 2;
        ++e;
    }
    const __int128 p = __int128(price) * mant;
    const unsigned __int128 mag = p < 0 ? -p : p;
    if (mag >= (unsigned __int128)(1) << 64)
        return std::nullopt; // the program's product rounds first, as the rule allows
    if (e >= 0) {
        if (e > 62 || mag > (((unsigned __int128)(1) << 64) >> e))
            return std::nullopt;
        return p * (__int128(1) << e);
    }
    if (-e >= 120)
        return 0;
    const unsigned __int128 whole = mag >> -e;
    const unsigned __int128 rest = mag - (whole << -e);
    const unsigned __int128 half = (unsigned __int128)(1) << (-e - 1);
    unsigned __int128 r = whole;
    if (rest > half || (rest == half && whole % 2 == 1))
        ++r;
    return p < 0 ? -__int128(r) : __int128(r);
}

template <typename F> auto attempt(F f) -> std::optional<decltype(f())> {
    try {
        return f();
    } catch (const estimate::ArithmeticError&) {
        return std::nullopt;
    }
}

constexpr __int128 tickMin = -(__int128(1) << 63), tickMax = (__int128(1) << 63) - 1;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    if (size < 26)
        return 0;
    Ticks ticks, other;
    double q;
    std::int32_t a, b;
    std::memcpy(&ticks, data, 8);
    std::memcpy(&q, data + 8, 8);
    std::memcpy(&a, data + 16, 4);
    std::memcpy(&b, data + 20, 4);
    std::memcpy(&other, data, 8);
    other = Ticks(std::uint64_t(other) * 0x9E3779B97F4A7C15ull);
    const char decimal = (data[24] & 1) ? ',' : '.';
    const QChar dec = QChar::fromLatin1(decimal);
    const int width = data[25] % 24;
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 26), qsizetype(size - 26));
    const QString product = text.left(text.size() / 2), unit = text.mid(text.size() / 2);
    const std::string detail = "ticks " + std::to_string(ticks) + ", quantity " +
                               std::to_string(q) + ", width " + std::to_string(width);

    const std::string m = utf8(formatMoney(ticks, width, dec));
    check(m == money(ticks, width, decimal), "money", detail + ": " + m);

    if (std::isfinite(q)) {
        const std::string s = utf8(formatQuantity(q, width, dec));
        check(s == quantity(q, width, decimal), "quantity", detail + ": " + s);
    } else {
        check(formatQuantity(q, width, dec).size() >= width, "a quantity fills its width", detail);
    }

    check(utf8(formatInt(a)) == std::to_string(a), "%d", std::to_string(a));
    const QString padded = padRight(product, width);
    check(padded.size() == std::max<qsizetype>(product.size(), width) &&
              padded.startsWith(product) &&
              padded.mid(product.size()).count(u' ') == padded.size() - product.size(),
          "%-Ns fills with blanks on the right and cuts nothing", utf8(product));

    // The batch count: (portions + persons - 1) div portions in 32 bits.
    const auto batches = attempt([&] { return batchCount(a, b); });
    if (a == 0) {
        check(!batches, "no portions is a division by zero", detail);
    } else {
        const std::int32_t sum = std::int32_t(std::uint32_t(a) + std::uint32_t(b) - 1u);
        if (a == -1 && sum == INT32_MIN)
            check(!batches, "the one overflowing division fails", detail);
        else
            check(batches && *batches == sum / a, "batch count", detail);
    }

    // The cost of a line, and the sum.
    const auto cost = attempt([&] { return costTicks(ticks, q); });
    if (const auto exact = exactCost(ticks, q)) {
        if (*exact < tickMin || *exact > tickMax)
            check(!cost, "a cost outside the tick range fails", detail);
        else
            check(cost && *cost == Ticks(*exact), "the cost is the exact product rounded", detail);
    }
    const auto sum = attempt([&] { return addTicks(ticks, other); });
    const __int128 exactSum = __int128(ticks) + other;
    if (exactSum < tickMin || exactSum > tickMax)
        check(!sum, "a total outside the tick range fails", detail);
    else
        check(sum && *sum == Ticks(exactSum), "the total is the exact sum", detail);

    // The report's lines.
    if (std::isfinite(q)) {
        const QString line = report::ingredientLine(product, q, unit, ticks, dec);
        const std::string qty = quantity(q, 7, decimal), cash = money(ticks, 7, decimal);
        const QString pp = padRight(product, 16), pu = padRight(unit, 2);
        check(line == pp + QStringLiteral(" ..") + QString::fromStdString(qty) + u' ' + pu +
                          QStringLiteral(" ..") + QString::fromStdString(cash),
              "%-16s ..%7.1f %-2s ..%7.2f", utf8(line));
        if (product.size() <= 16 && unit.size() <= 2 && qty.size() == 7 && cash.size() == 7)
            check(line.size() == 39, "an ingredient line is 39 characters wide", utf8(line));
    }
    check(report::totalLine(ticks, dec) == QStringLiteral("Сумма: ") +
                                               QString::fromStdString(money(ticks, 0, decimal)) +
                                               QStringLiteral(" руб"),
          "the total line", detail);
    check(report::portionsLine(a, b) == QStringLiteral("Порций на %1 персон: %2")
                                            .arg(QString::fromStdString(std::to_string(a)),
                                                 QString::fromStdString(std::to_string(b))),
          "the portions line", detail);
    return 0;
}
