#pragma once

#include "DataSource.h"
#include "RecipeTables.h"
#include "Table.h"

#include <QMainWindow>

class QComboBox;
#include <memory>

namespace Ui {
class TMainForm;
}

// The main window: the product catalogue, the dishes with their
// ingredients, and the estimate. It owns the three tables and their sources.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // Tables beside the executable.
    explicit TMainForm(QWidget* parent = nullptr);
    // Tables in baseDir/Tables.
    explicit TMainForm(const QString& baseDir, QWidget* parent = nullptr);
    // Tables in baseDir/Tables, held by an owner that may outlive the window.
    TMainForm(std::shared_ptr<RecipeTables> tables, const QString& baseDir,
              QWidget* parent = nullptr);
    ~TMainForm() override;

    RecipeTables& tables() const { return *tables_; }

private:
    std::shared_ptr<RecipeTables> tables_; // before the references into it

public:
    Table& ProductsTbl;
    Table& DishesTbl;
    Table& RecipesTbl;
    DataSource* const ProductsSrc;
    DataSource* const DishesSrc;
    DataSource* const RecipesSrc;

    const QString& tablesDir() const { return TablesDir; }
    const QString& oldDishName() const { return OldDishName; }
    QChar decimalSeparator() const { return decimal_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void bindControls();
    void bindKeys();
    // What a pending row of a table is, in the user's words.
    QString describePending(Table& table);
    void readDecimalSeparator();

    // Creation handler and the table set-up.
    void FormCreate();
    void DefineTables();
    void PrepareTables();

    // The current dish and its ingredient view.
    void DishesTblAfterScroll(Table& dataSet);
    void FilterRecipes();

    // Categories and units.
    void ComboBox1Change();
    void ComboBox2Change();
    void ComboBox3Change();
    void ProductsTblAfterScroll(Table& dataSet);
    void storePick(QComboBox* box, Table& table, const QString& field);

    // Keeping ingredient rows in step with their dish.
    void RecipesTblAfterInsert(Table& dataSet);
    void KillRecipes(Table& dataSet);
    void DishesTblAfterPost(Table& dataSet);

    // The estimate.
    void Button1Click();

    std::unique_ptr<Ui::TMainForm> ui;
    QString baseDir_;
    QString TablesDir;
    QString OldDishName;
    QChar decimal_ = u'.';
};
