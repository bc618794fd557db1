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

} // namespace doc
