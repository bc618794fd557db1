#pragma once

class QWidget;

// Titles the application object: the task-bar text and every error box's caption.
void titleApplication();

// With RECIPES_BENCH_FIRST_PAINT set, the window's first paint is said on the
// standard output ("first paint") and the program quits: the benchmark times
// a whole start this way.
void reportFirstPaint(QWidget* window);
