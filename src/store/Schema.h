#pragma once

#include <QString>
#include <QStringList>
#include <vector>

enum class FieldType { String, Integer, Currency, Float };

struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0; // characters, for strings
    bool required = false;
};

// Alphabetical: the table is ordered by this field in the alphabet's order
// (see SortKey.h), through a sort key the file keeps beside it; the primary
// key still decides what is unique.
enum class IndexOption { Primary = 1, Unique = 2, CaseInsensitive = 4, Alphabetical = 8 };

struct IndexDef {
    QString name;
    QString fields; // field names separated by ';'
    int options = 0;
};

// The fields a table keeps derived keys of (see DerivedKeys.h): a
// case-folded key for each of `folded`, a sort key for the one of `sorted`.
struct DerivedKeys {
    QStringList folded;
    QStringList sorted;
};

// The structure of one table as its engine stores it.
struct TableSchema {
    std::vector<FieldDef> fields;
    QStringList keyFields; // the primary index, in order; empty: rows keep insertion order
    // For each field, the column holding its case-folded key, or empty.
    std::vector<QString> foldedKeys;
    // For each field, the column holding its alphabetical sort key, or empty.
    std::vector<QString> sortKeys;

    // The field whose sort key orders the table, or -1: then the primary
    // key does, else insertion.
    int sortedField() const;
    // The columns of the table's order, before the row id: the sort key and
    // its field, else the primary key's fields (each engine quotes them).
    QStringList orderFields() const;
};
