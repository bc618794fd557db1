/*
 * Builds the floors' window from two grids and a text box and fills the ingredient grid. The
 * models and widgets hang below the window, so replacing it frees them.
 */
#include "FloorWindow.h"

#include <QHBoxLayout>
#include <QTest>

void FloorWindow::show() {
    window = std::make_unique<QWidget>();
    auto* layout = new QHBoxLayout(window.get());
    dishGrid = new QTableView(window.get());
    dishRows = new QStandardItemModel(0, 3, dishGrid);
    dishGrid->setModel(dishRows);
    grid = new QTableView(window.get());
    rows = new QStandardItemModel(0, 2, grid);
    grid->setModel(rows);
    box = new QPlainTextEdit(window.get());
    box->setReadOnly(true);
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(dishGrid);
    layout->addWidget(grid);
    layout->addWidget(box);
    window->resize(900, 400);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        qFatal("the floor's window did not show");
}

// Takes the strings in pairs, one row each; an odd one at the end is dropped, so five strings give
// two rows. Before show() there is no model and nothing happens.
void FloorWindow::showRows(const QStringList& productsAndCounts) {
    if (!rows)
        return;
    rows->setRowCount(0);
    for (qsizetype i = 0; i + 1 < productsAndCounts.size(); i += 2)
        rows->appendRow(
            {new QStandardItem(productsAndCounts[i]), new QStandardItem(productsAndCounts[i + 1])});
    grid->setCurrentIndex(rows->index(0, 0));
}
