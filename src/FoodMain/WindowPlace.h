#pragma once

class QWidget;

// A window's first showing beside the main window (the menu of dishes, the
// costing card): over the middle of `over`, and whole on the screen that
// window is on, made smaller where the screen is.
void placeOver(QWidget* window, const QWidget* over);
