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
