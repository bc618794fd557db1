#pragma once

#include "DataSource.h"
#include "DishLines.h"
#include "RecipeTables.h"
#include "Table.h"

#include <QMainWindow>

class QComboBox;
class QMenu;
class QLabel;
class QPagedPaintDevice;
class DishMenuWindow;
namespace doc {
struct Document;
}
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

    // The menu bar's work (MenuBar.cpp, ExportActions.cpp). The estimate of
    // the current dish for the persons set, drawn up as the report does,
    // the tables left where they stand.
    kitchen::WalkedDish walkEstimate();
    // The current estimate, out; each says why in the error box and returns
    // false when the estimate stops on an error or the file cannot be written.
    bool saveEstimatePdf(const QString& path);
    bool saveEstimateCsv(const QString& path);
    bool printEstimate(QPagedPaintDevice& device);
    bool copyEstimate();
    void previewEstimate();
    // The product catalogue in and out as CSV, and the current dish with its
    // ingredients out (ImportActions.cpp). The import shows what it would do
    // and stores what the cook picks, all of it or nothing. Each says why in
    // the error box and returns false when nothing was done.
    bool importProductsCsv(const QString& path);
    bool exportProductsCsv(const QString& path);
    bool exportDishCsv(const QString& path);
    // The version, where the tables are, the Qt and SQLite versions.
    QString aboutText() const;
    // The menu of dishes, opened (or brought up) beside the window.
    DishMenuWindow* openDishMenu();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void bindControls();
    void bindKeys();
    // What a pending row of a table is, in the user's words.
    QString describePending(Table& table);
    void readDecimalSeparator();
    void buildMenuBar();
    void addCatalogActions(QMenu* file);
    void askAndSave(const QString& title, const QString& filter, const QString& suffix,
                    bool (TMainForm::*save)(const QString&));
    bool exportDocument(doc::Document& document);
    // The figures of one portion beside the report, from the report's own
    // walk; none (the label cleared) when it did not reach its total.
    void showPerPortion(const kitchen::DishLines* lines);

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
    QLabel* perPortion_ = nullptr;
    DishMenuWindow* dishMenu_ = nullptr;
};
