#pragma once

#include <QString>
#include <optional>

namespace catalog {

// A price as Russian price lists write it: «39,90», «1 250,00» (the
// thousands set apart by a space or a no-break space), a currency mark after
// the number («39,90р.», «39,90 руб.», «39,90 ₽»). None when the text is no
// such number; a negative number is read (the caller refuses it).
std::optional<double> parsePrice(const QString& text);

} // namespace catalog
