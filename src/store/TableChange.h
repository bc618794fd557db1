#pragma once

class Table;

// What a table tells the controls bound to it.
struct TableChange {
    enum class Kind {
        Reset,                // opened, closed, re-filtered, refreshed, or rows moved around
        RowAboutToBeInserted, // a row is about to appear at `row`
        RowInserted,          // ... and now it has (an insertion started)
        RowAboutToBeRemoved,  // the row at `row` is about to go
        RowRemoved,           // ... and now it has
        RowChanged,           // values of the row at `row` changed
        Current,              // another row became current
        State,                // browse / edit / insert changed
        UpdateRecord, // about to store or drop the pending row: controls hand over typed text
        FocusField,   // the user should be taken to `field` (a required field left empty)
        // The view read anew after another program changed the stored rows,
        // told step by step so that the controls keep what they hold (an
        // open cell, the rows scrolled to): Refreshing first, then runs of
        // `count` rows at `row` going and coming (the current row and the
        // row being edited or inserted keep to their rows, no Current in
        // between), Current when the current row stands elsewhere, and last
        // Refreshed (any row's values may differ).
        Refreshing,
        RowsAboutToBeRemoved,
        RowsRemoved,
        RowsAboutToBeInserted,
        RowsInserted,
        Refreshed,
    };
    Kind kind;
    int row = -1;
    int field = -1;
    int count = 1;
};

class TableObserver {
public:
    virtual ~TableObserver() = default;
    virtual void tableChanged(Table& table, const TableChange& change) = 0;
};
