#pragma once

class QComboBox;

// A selector whose change is a command (it stores a row) changes only when the
// user picks an item: a wheel turn over the closed box does nothing. The open
// list still scrolls with the wheel.
void refuseWheel(QComboBox* box);
