#pragma once

#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QStringList>
#include <QTableView>
#include <QWidget>
#include <memory>

// The floors' window, made of stock widgets only: a grid of dishes, a grid
// for a dish's ingredient rows and a text box for the report. Both floors
// (table files and server) show their work in it.
struct FloorWindow {
    // Makes the window and shows it; returns once it is on the screen.
    void show();
    // A dish's ingredient rows (product, quantity, ...) in the rows' grid,
    // when the window is shown.
    void showRows(const QStringList& productsAndCounts);
    QWidget* dishesView() const { return dishGrid->viewport(); }
    QWidget* rowsView() const { return grid->viewport(); }
    QWidget* boxView() const { return box->viewport(); }

    std::unique_ptr<QWidget> window;
    QPlainTextEdit* box = nullptr;
    QTableView* grid = nullptr;
    QStandardItemModel* rows = nullptr;
    QTableView* dishGrid = nullptr;
    QStandardItemModel* dishRows = nullptr;
};
