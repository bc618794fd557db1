#pragma once

#include "catalogue/Catalogue.h"
#include "catalogue/CatalogueQuestions.h"
#include "dbctrls/DataSource.h"
#include "kitchen/DishLines.h"
#include "store/Table.h"

#include <QColor>
#include <QMainWindow>
#include <QPointer>
#include <QSize>

class QComboBox;
class QMenu;
class QLabel;
class QPagedPaintDevice;
class DishMenuWindow;
class CostingCardWindow;
class SplitPlace;
namespace doc {
struct Document;
}
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Ui {
class TMainForm;
}

// The main window: the product catalogue, the dishes with their
// ingredients, and the estimate. It shows the catalogue's tables through
// their sources and answers the questions of its rules.
class TMainForm : public QMainWindow, private CatalogueQuestions {
    Q_OBJECT
public:
    // Tables beside the executable.
    explicit TMainForm(QWidget* parent = nullptr);
    // Tables in baseDir/Tables.
    explicit TMainForm(const QString& baseDir, QWidget* parent = nullptr);
    // The catalogue's tables in baseDir/Tables, kept by its engine; the
    // catalogue may outlive the window.
    TMainForm(std::shared_ptr<Catalogue> tables, const QString& baseDir, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The window's size when it is not maximised, at the first start.
    static constexpr QSize restoredSize{746, 480};

    Catalogue& tables() const { return *tables_; }

private:
    std::shared_ptr<Catalogue> tables_; // before the references into it
    // The sources that bind the tables to the controls: they go before the
    // tables, each of which is closed without storing a pending change.
    std::unique_ptr<DataSource> productsSrc_, dishesSrc_, recipesSrc_;

public:
    Table& ProductsTbl;
    Table& DishesTbl;
    Table& RecipesTbl;
    DataSource* const ProductsSrc;
    DataSource* const DishesSrc;
    DataSource* const RecipesSrc;

    const QString& tablesDir() const { return tables_->tablesDir(); }
    // Whether the tables are on a server (shared by many workstations) rather
    // than in the folder of table files.
    bool onServer() const;
    // Where the tables are, for the user: the folder, or the server's
    // whereabouts («сервер …, база …, пользователь …»).
    QString tablesPlace() const;
    // Another copy of the program holds the tables: this window opened none
    // of them, and opens nothing later (the menu, the import); the program
    // ends once it has said so.
    bool refused() const { return tables_->refused(); }
    const QString& oldDishName() const { return tables_->oldDishName(); }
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
    // Where the tables are kept, and copies between places (ServerActions.cpp).
    // Pending rows are stored first; each says why in the error box and
    // returns false when nothing was copied. The tables of this computer's
    // folder go into an empty database on the server; the tables in use go
    // into an empty or new folder of table files. The counts are shown.
    bool copyTablesToServer(const QString& conninfo);
    bool copyTablesToFolder(const QString& dir);
    // The cook asked to restart the program (another place of tables): the
    // window closed, and a new copy is to start.
    bool restartWanted() const { return restartWanted_; }
    // The version, where the tables are, the Qt and SQLite versions.
    QString aboutText() const;
    // The menu of dishes, opened (or brought up) beside the window; null in
    // a refused window.
    DishMenuWindow* openDishMenu();
    // The costing card of the current dish, opened (or brought up) beside
    // the window, and the dish's card dialog (Costing.cpp); null in a refused
    // window or when pending rows could not be stored.
    CostingCardWindow* openCostingCard();
    void openDishCard();
    // Справка → Пример кухни...: the sample kitchen in a second window over
    // a folder of its own (SampleKitchen.cpp), made when missing and brought
    // to the front when open; it closes with this window. Null when it could
    // not be made or opened (a box said why).
    TMainForm* openSampleKitchen();
    // Файл → Реквизиты...: the organisation's details, read from their table
    // and stored there on OK (OrganisationDetails.cpp).
    void editRequisites();
    // The window's place, its splitters, page, dish and persons as the last
    // run over these tables left them, applied once the start is done and
    // before the window shows (WindowState.cpp): a dish that is gone, or a
    // number out of bounds, leaves what the start made.
    void restoreRemembered();
    // Whether the window took its size and place from the last run.
    bool placeRestored() const { return placeRestored_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void bindControls();
    // The splitters' defaults, from the width a report line takes (Splitters.cpp).
    void placeSplitters(int reportLineWidth);
    // Kept for the next run when the window goes (WindowState.cpp).
    void remember();
    // The status bar's label: where the tables are.
    void showTablesPlace();
    void bindKeys();
    // The unit column, the search fields and the focus marks (KeyboardAids.cpp).
    void addKeyboardAids();
    // What a pending row of a table is, in the user's words.
    QString describePending(Table& table);
    // Hands the text typed into the open cells to their fields; false when
    // a field refuses it (the cell keeps it, on the page in front).
    bool takeTypedTexts();
    void readDecimalSeparator();
    void buildMenuBar();
    void addCatalogActions(QMenu* file);
    void addServerActions(QMenu* file);
    // The connection dialog; its choice is remembered and used from the next start.
    void chooseServer();
    void offerRestart(const QString& what);
    // Stores every pending row (typed text first); false after the error box.
    bool storePending();
    void askAndSave(const QString& title, const QString& filter, const QString& suffix,
                    bool (TMainForm::*save)(const QString&));
    // The estimate walked for going out; when it stopped on an error, a box
    // says why and there is none.
    std::optional<kitchen::WalkedDish> exportableEstimate();
    bool exportDocument(doc::Document& document);
    // Draws up the estimate's document and writes it; the error box says why not.
    bool
    saveEstimate(const QString& path,
                 const std::function<bool(const doc::Document& document, QString* error)>& write);
    // The figures of one portion beside the report, from the report's own
    // walk; none (the label cleared) when it did not reach its total.
    void showPerPortion(const kitchen::DishLines* lines);

    // Creation handler: the catalogue opened, the selectors set.
    void FormCreate();
    // The window's own part of a move to another dish or product: the
    // selectors show nothing picked.
    void DishesTblAfterScroll(Table& dataSet);
    void ProductsTblAfterScroll(Table& dataSet);

    // Categories and units.
    void ComboBox1Change();
    void ComboBox2Change();
    void ComboBox3Change();
    void storePick(QComboBox* box, DataSource* source, const QString& field);

    // What the catalogue's rules ask and tell (Questions.cpp).
    bool renameInRecipes(const QString& oldName, const QString& newName,
                         const QStringList& dishes) override;
    void tellLater(const QString& message) override;
    // The organisation's details an earlier version kept in the settings
    // file, moved into their table once (OrganisationDetails.cpp).
    void moveRequisitesFromSettings();

    // The estimate.
    void Button1Click();
    // The report box, fresh or drawn up for another dish or number of
    // persons (ReportState.cpp); a saved estimate named in the status bar.
    void watchReport();
    QString currentDishName();
    void markReportFresh(int persons);
    void checkReportStale();
    // Something the estimate reads was changed after the report was made.
    void reportDataChanged();
    void showReportStale(bool stale);
    void reportSaved(const QString& path);

    std::unique_ptr<Ui::TMainForm> ui;
    QString baseDir_;
    QChar decimal_ = u'.';
    QLabel* perPortion_ = nullptr;
    QLabel* storeLabel_ = nullptr;
    DishMenuWindow* dishMenu_ = nullptr;
    CostingCardWindow* costingCard_ = nullptr;
    QPointer<TMainForm> sampleKitchen_; // opened from this window
    bool sample_ = false;               // this window shows the sample kitchen
    SplitPlace* dishesPlace_ = nullptr;
    SplitPlace* estimatePlace_ = nullptr;
    bool placeRestored_ = false;
    bool restartWanted_ = false;
    // What the report in the box was drawn up for.
    bool reportMade_ = false;
    QString reportDish_;
    int reportPersons_ = 0;
    QColor freshText_ = Qt::black;
    QColor freshLabelText_ = Qt::black;
    // The window's table handlers, listening while the window lives.
    std::vector<EventConnection> listeners_;
};
