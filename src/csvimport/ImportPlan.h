#pragma once

#include "csvimport/CsvReader.h"
#include "store/EntryRule.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// What importing a CSV file of products would do to the catalogue: each line
// of the file is added, changes a product of the same name, is the same as
// one, or is refused, with the reason. Nothing is stored here.
namespace catalog {

struct Product {
    QString name;
    QString unit;
    double price = 0;
    std::optional<int> energy; // calories of one unit; none when not given
    bool operator==(const Product& other) const = default;
};

// A product of the catalogue, with its displayed row in the products table.
struct StoredProduct {
    int row = -1;
    Product product;
};

struct PlanLine {
    enum class Kind { Add, Change, Same, Refuse };
    Kind kind = Kind::Refuse;
    int fileRow = 0;    // the row of the file, from 1 (the header's)
    QString name;       // as the file has it (or as stored, for a change)
    Product product;    // what is stored: for Add and Change
    int storedRow = -1; // for Change and Same: the product's row in the table
    Product before;     // for Change and Same: the product as stored
    QString reason;     // for Refuse
};

struct ImportRules {
    QStringList units; // the units a product may have
    int nameSize = 16; // the longest name, in characters
    // What the products' fields take, as the grid takes it; none: anything
    // the field's type holds.
    std::optional<EntryRule> name = std::nullopt;
    std::optional<EntryRule> price = std::nullopt;
    std::optional<EntryRule> energy = std::nullopt;
};

struct ImportPlan {
    QString error;    // why the file cannot be imported at all; empty when it can
    QString encoding; // as read
    QChar separator;
    std::vector<PlanLine> lines; // in the file's order
    int added = 0, changed = 0, same = 0, refused = 0;
    // True when the work was stopped through the progress callback.
    bool stopped = false;

    bool ok() const { return error.isEmpty() && !stopped; }
};

// Told how many of the file's records are done, out of how many; false stops the work.
using Progress = std::function<bool(int done, int total)>;

// The plan of importing `bytes` (a whole CSV file) into a catalogue holding
// `stored`. Names compare as the program compares them everywhere (letter
// case ignored; blanks around a name ignored). A name the file has twice is
// taken from its first acceptable line. Calories left empty keep the stored ones.
ImportPlan planImport(const QByteArray& bytes, const std::vector<StoredProduct>& stored,
                      const ImportRules& rules, const Progress& progress = {});

// The same for records already read (the first one being the header).
ImportPlan planImport(const CsvTable& table, const std::vector<StoredProduct>& stored,
                      const ImportRules& rules, const Progress& progress = {});

} // namespace catalog
