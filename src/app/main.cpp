#include "FoodMain/Application.h"
#include "FoodMain/FoodMain.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    titleApplication();
    TMainForm MainForm;
    return runMainWindow(MainForm);
}
