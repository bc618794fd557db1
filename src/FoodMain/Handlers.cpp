// The selectors: the category shown, and a picked category or unit stored in its row.
#include "FoodMain/FoodMain.h"
#include "boxes/ErrorBox.h"
#include "errors/DatabaseError.h"
#include "kitchen/Definitions.h"
#include "ui_FoodMain.h"

void TMainForm::DishesTblAfterScroll(Table&) {
    ui->ComboBox2->setCurrentIndex(-1);
}

void TMainForm::ComboBox1Change() {
    try {
        DishesTbl.setFiltered(false);
        DishesTbl.setFilter(kitchen::dish::Category, ui->ComboBox1->currentText());
        DishesTbl.setFiltered(ui->ComboBox1->currentIndex() > 0);
    } catch (const std::exception&) {
        if (!DishesTbl.filtered())
            ui->ComboBox1->setCurrentIndex(0);
    }
}

// A picked item is a command: it goes into the current row, which is stored.
// The text typed into the row's cells goes first: a cell that cannot give it
// (a number mistyped) stops the pick before anything changes, and the box
// shows nothing picked.
void TMainForm::storePick(QComboBox* box, DataSource* source, const QString& field) {
    if (box->currentIndex() < 0)
        return;
    Table& table = source->table();
    try {
        source->takeTypedText();
    } catch (const DatabaseError&) {
        box->setCurrentIndex(-1);
        throw;
    }
    table.edit(); // on an empty view this starts a row, whose scroll clears the box
    table.fieldByName(field).enterValue(box->currentText());
    table.post();
}

void TMainForm::ComboBox2Change() {
    storePick(ui->ComboBox2, DishesSrc, kitchen::dish::Category);
}

void TMainForm::ProductsTblAfterScroll(Table&) {
    // Only when it shows something: the box repaints at every call.
    if (ui->ComboBox3->currentIndex() != -1)
        ui->ComboBox3->setCurrentIndex(-1);
}

void TMainForm::ComboBox3Change() {
    storePick(ui->ComboBox3, ProductsSrc, kitchen::product::Unit);
}
