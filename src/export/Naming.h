#pragma once

#include <QString>

// What an estimate that leaves the window is called: its heading on paper
// and the name of its file, both naming the dish and the persons.
namespace doc {

// "на 1 персону", "на 3 персоны", "на 10 персон".
QString forPersons(int persons);
// "Смета: Блины на 10 персон".
QString estimateHeading(const QString& dish, int persons);
// "Смета - Блины на 10 персон", without extension, fit for any file system.
QString estimateFileName(const QString& dish, int persons);
// The text with every character a file system refuses in a file name (the
// path separators, : * ? " < > | and control characters) replaced by "_",
// and the blanks and dots at its end dropped.
QString safeFileName(const QString& name);
// The one way the program proposes a file named after something (a dish, an
// estimate, a card, the menu): a single plain file name in the folder the
// cook picks, whatever the name holds. Made safe as above, blanks and dots
// at its start dropped too, "Без названия" for a name left empty (one of
// dots), a device name of Windows (CON, NUL, COM1, ...) marked with "_" in
// front, and cut (at a whole character) so that it fits 255 bytes with the
// suffix (".csv"), which follows.
QString proposedFileName(const QString& name, const QString& suffix);

} // namespace doc
