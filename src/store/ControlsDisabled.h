#pragma once

class Table;

// Controls disabled for a scope: a walk over the rows that the grids and
// selectors bound to the table need not follow row by row.
class ControlsDisabled {
public:
    explicit ControlsDisabled(Table& table);
    ~ControlsDisabled();
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

private:
    Table& table_;
};
