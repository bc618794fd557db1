// The product catalogue in and out as CSV, and a dish with its ingredients out.
#include "FoodMain/FoodMain.h"
#include "FoodMain/ImportPreview.h"
#include "boxes/ErrorBox.h"
#include "csvfile/CsvWriter.h"
#include "csvfile/WholeFile.h"
#include "csvimport/FileImport.h"
#include "csvimport/ImportPlan.h"
#include "csvimport/ProductsCsv.h"
#include "export/Document.h"
#include "export/Naming.h"
#include "filedialogs/FileDialogs.h"
#include "kitchen/Definitions.h"
#include "kitchen/ProductMatch.h"
#include "ui_FoodMain.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QMenu>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <memory>

using namespace catalog;

namespace {

using kitchen::product::Energy;
using kitchen::product::Name;
using kitchen::product::Price;
using kitchen::product::Unit;

// The fields of a product in the products table; Energy may be missing.
struct ProductFields {
    // Positions in the table's field order, which index a Row as well. energy is negative when the
    // table has no such field, and both conversions below test for that before using it.
    int name, unit, price, energy;
    explicit ProductFields(Table& t)
        : name(t.fieldByName(Name).index()), unit(t.fieldByName(Unit).index()),
          price(t.fieldByName(Price).index()), energy(t.fieldIndex(Energy)) {}

    // The row's values, every field, as the table shows them.
    static Row values(Table& t, int row) {
        // Sized to the whole table rather than to the four fields, so the positions above index it
        // directly and the other columns travel along unchanged.
        Row out(size_t(t.fieldCount()));
        for (int f = 0; f < t.fieldCount(); ++f)
            out[size_t(f)] = t.rowValue(row, f);
        return out;
    }
    // Nulls are flattened here: a null name or unit becomes empty text and a null price becomes 0,
    // so a row with a null price and one storing 0 give the same Product. Only energy keeps the
    // difference, as an empty optional.
    Product product(const Row& values) const {
        Product p;
        const auto text = [](const Value& v) { return v.isNull() ? QString() : v.asString(); };
        p.name = text(values[size_t(name)]);
        p.unit = text(values[size_t(unit)]);
        const Value& pr = values[size_t(price)];
        p.price = pr.isNull() ? 0 : pr.asDouble();
        const Value e = energy < 0 ? Value() : values[size_t(energy)];
        if (!e.isNull())
            p.energy = e.asInt();
        return p;
    }
    // Takes the row by value and overwrites just the product's fields, so whatever else the passed
    // row held survives. This is how an update keeps the columns that the CSV knows nothing of.
    Row row(Row values, const Product& p) const {
        values[size_t(name)] = p.name;
        values[size_t(unit)] = p.unit;
        values[size_t(price)] = p.price;
        // A product without energy puts an empty Value over the number the row held; a table
        // without the field has no slot to write.
        if (energy >= 0)
            values[size_t(energy)] = p.energy ? Value(std::int32_t(*p.energy)) : Value();
        return values;
    }
};

// A progress dialog that shows itself only when the work takes a while.
class ImportProgress : public QProgressDialog {
public:
    // The range 0 to 0 makes the bar a busy indicator until step() sets a real total.
    ImportProgress(const QString& text, QWidget* parent)
        : QProgressDialog(text, QStringLiteral("Отмена"), 0, 0, parent) {
        setObjectName(QStringLiteral("ImportProgress"));
        setWindowTitle(QStringLiteral("Импорт продуктов"));
        setWindowModality(Qt::WindowModal);
        // Work that ends within about 400 ms never flashes a dialog.
        setMinimumDuration(400);
        // Reaching the maximum would otherwise reset the dialog, which hides it and clears
        // wasCanceled(). It has to survive that, because one dialog serves several stages, each
        // with its own total.
        setAutoReset(false);
        setAutoClose(false);
    }
    // Shows `done` of `total`; false once the cook cancelled.
    bool step(const QString& text, int done, int total) {
        if (labelText() != text)
            setLabelText(text);
        if (maximum() != total)
            setMaximum(total);
        // For a modal dialog setValue also runs pending events. That is how a click on the cancel
        // button arrives in loops that have no event loop of their own, and why wasCanceled() is
        // read only afterwards.
        setValue(std::min(done, total));
        return !wasCanceled();
    }
};

// The file read and planned on a thread of its own, the progress shown and
// the window drawn meanwhile; «Отмена» gives it up (the plan is stopped).
ImportPlan planAside(const QString& path, const std::vector<StoredProduct>& stored,
                     const ImportRules& rules, ImportProgress& progress) {
    // Both are captured by reference in the worker's lambda, so this function must not return
    // before the thread has ended.
    ImportWork work;
    ImportPlan plan;
    const std::unique_ptr<QThread> worker(
        QThread::create([&] { plan = planFile(path, stored, rules, work); }));
    QEventLoop loop;
    // The signal comes from the worker's thread while the loop belongs to this one, so the quit is
    // queued and not called directly.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QTimer tick;
    tick.setInterval(50);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const QString text =
            work.reading ? QStringLiteral("Чтение файла...") : QStringLiteral("Разбор файла...");
        // The total is kept at 1 or more, as a maximum of 0 would turn the bar back into a busy
        // indicator. A cancel only raises the flag: the loop keeps running until the worker
        // notices it and finishes.
        if (!progress.step(text, work.done, std::max(1, int(work.total))))
            work.cancelled = true;
    });
    worker->start();
    tick.start();
    // A thread that finishes between this test and exec() loses nothing: its queued quit is still
    // waiting and ends the loop.
    if (!worker->isFinished())
        loop.exec();
    // finished is emitted just before the thread really ends. Waiting makes the plan complete to
    // read and keeps the captured locals alive long enough, also when the loop was skipped.
    worker->wait();
    return plan;
}

} // namespace

void TMainForm::addCatalogActions(QMenu* file) {
    QAction* importAction = file->addAction(QStringLiteral("&Импорт продуктов из CSV..."));
    importAction->setObjectName(QStringLiteral("ImportProductsAction"));
    connect(importAction, &QAction::triggered, this, [this] {
        const QString path = filedialogs::askOpen(
            this, filedialogs::Kind::Import, QStringLiteral("Импорт продуктов из CSV"),
            QStringLiteral("CSV (*.csv *.txt);;Все файлы (*)"));
        // Nothing imported: the status bar says again where the tables are.
        if (path.isEmpty() || !importProductsCsv(path))
            showTablesPlace();
    });
    // Shared by both exports, which differ in title, proposed name and writing method. The
    // connections below copy it, since this local is gone by the time an action is triggered.
    const auto askAndWrite = [this](const QString& title, const QString& name,
                                    bool (TMainForm::*write)(const QString&)) {
        filedialogs::askAndSave(
            this, filedialogs::Kind::Export, title, name, QStringLiteral("CSV (*.csv)"),
            QStringLiteral(".csv"),
            [this, write](const QString& path) { return (this->*write)(path); });
    };
    QAction* products = file->addAction(QStringLiteral("&Экспорт продуктов в CSV..."));
    products->setObjectName(QStringLiteral("ExportProductsAction"));
    connect(products, &QAction::triggered, this, [this, askAndWrite] {
        askAndWrite(QStringLiteral("Экспорт продуктов в CSV"),
                    doc::proposedFileName(QStringLiteral("Продукты"), QStringLiteral(".csv")),
                    &TMainForm::exportProductsCsv);
    });
    QAction* dish = file->addAction(QStringLiteral("Экспорт &блюда в CSV..."));
    dish->setObjectName(QStringLiteral("ExportDishAction"));
    connect(dish, &QAction::triggered, this, [this, askAndWrite] {
        Value name;
        if (!guarded([&] {
                name = DishesTbl.storedValue(DishesTbl.fieldByName(kitchen::dish::Name).index());
            }))
            return;
        // Checked before the file dialog opens, so nobody is asked for a path when there is no
        // dish to write.
        if (name.isNull()) {
            showErrorBox(QStringLiteral("Нет блюда для экспорта: выберите блюдо в списке"));
            return;
        }
        askAndWrite(QStringLiteral("Экспорт блюда в CSV"),
                    doc::proposedFileName(name.asString(), QStringLiteral(".csv")),
                    &TMainForm::exportDishCsv);
    });
    file->addSeparator();
}

// Runs in stages: refusals, reading the catalogue, planning on another thread, the preview, then
// one storeRows call. Nothing is handed over for storing until the cook has accepted the preview.
// The result is true only after storeRows reports completion; a cancel at any stage gives false
// without an error box.
bool TMainForm::importProductsCsv(const QString& path) {
    if (refused()) {
        showErrorBox(tables_->refusal());
        return false;
    }
    const QString shown = QDir::toNativeSeparators(path);
    // Told before anything of it is read: not a plain file, or too large.
    if (const QString why = refusedBeforeReading(path); !why.isEmpty()) {
        showErrorBox(
            QStringLiteral("Файл не импортирован, в каталоге ничего не изменено.\n%1").arg(why));
        return false;
    }

    std::vector<StoredProduct> stored;
    std::vector<Row> storedRows; // as read: a change is stored only over what the plan saw
    ImportRules rules;
    rules.units = kitchen::units();
    // Filled inside the guarded block, after the pending product is settled, and still needed
    // later to build the rows to store.
    std::optional<ProductFields> fields;
    std::optional<ImportProgress> reading(std::in_place, QStringLiteral("Чтение каталога..."),
                                          this);
    ImportProgress& progress = *reading;
    const bool read = guarded([&] {
        // A pending product is stored (or dropped) first: the plan compares with what is stored.
        ProductsTbl.checkBrowseMode();
        fields.emplace(ProductsTbl);
        rules.nameSize = ProductsTbl.fieldDef(fields->name).size;
        // The file's values are taken as the grid takes them.
        const auto ruleOf = [this](const QString& field) -> std::optional<EntryRule> {
            if (const EntryRule* rule = ProductsTbl.entryRules().find(field))
                return *rule;
            return std::nullopt;
        };
        rules.name = ruleOf(Name);
        rules.price = ruleOf(Price);
        rules.energy = ruleOf(Energy);
        const int rows = ProductsTbl.rowCount();
        stored.reserve(size_t(rows));
        storedRows.reserve(size_t(rows));
        for (int r = 0; r < rows; ++r) {
            // The dialog is touched once per 1000 rows: for 2500 rows that is at 0, 1000 and 2000.
            if (r % 1000 == 0 && !progress.step(QStringLiteral("Чтение каталога..."), r, rows))
                return;
            storedRows.push_back(ProductFields::values(ProductsTbl, r));
            // The row number goes into the plan with the product and comes back as storedRow. It
            // must therefore stay equal to the position in storedRows, which is indexed with it
            // below.
            stored.push_back({r, fields->product(storedRows.back())});
        }
    });
    // A cancel merely returns from the lambda, so it has to be asked for separately. Going on
    // would plan the file against a catalogue read only in part.
    if (!read || progress.wasCanceled())
        return false;
    // The other thread gets the values read above and never the table itself.
    const ImportPlan plan = planAside(path, stored, rules, progress);
    // Closes the dialog before a box or the preview opens. `progress` refers to the object
    // destroyed here and must not be used after this.
    reading.reset();
    // Tested before ok(), so that a stop the cook asked for is not reported as an error.
    if (plan.stopped)
        return false;
    if (!plan.ok()) {
        showErrorBox(QStringLiteral("Файл %1 не импортирован, в каталоге ничего не изменено.\n%2")
                         .arg(shown, plan.error));
        return false;
    }

    ImportPreview preview(plan, QFileInfo(path).fileName(), decimal_, this);
    if (preview.exec() != QDialog::Accepted || preview.choice() == ImportPreview::Choice::Cancel)
        return false;
    const bool update = preview.choice() == ImportPreview::Choice::AddAndUpdate;
    std::vector<Row> inserts;
    std::vector<Table::RowUpdate> updates;
    const Row blank(size_t(ProductsTbl.fieldCount()));
    // Same and Refuse lines fall through both tests. With 3 Add, 2 Change and 1 Refuse, AddOnly
    // gives 3 inserts and no updates, while AddAndUpdate gives 3 and 2, a total of 5.
    for (const PlanLine& line : plan.lines) {
        if (line.kind == PlanLine::Kind::Add) {
            inserts.push_back(fields->row(blank, line.product));
        } else if (update && line.kind == PlanLine::Kind::Change) {
            const Row& before = storedRows[size_t(line.storedRow)];
            // The new row starts as a copy of the old one, and the old one goes along as the state
            // the plan was made from.
            updates.push_back({line.storedRow, before, fields->row(before, line.product)});
        }
    }
    const int total = int(inserts.size() + updates.size());
    ImportProgress storing(QStringLiteral("Сохранение продуктов..."), this);
    bool done = false;
    try {
        // The callback answers true without touching the dialog except at multiples of 500, so
        // with 1200 rows the bar moves at 500 and 1000. A cancel is noticed only at those points.
        done = ProductsTbl.storeRows(inserts, updates, [&](int n) {
            return n % 500 != 0 ||
                   storing.step(QStringLiteral("Сохранение продуктов..."), n, total);
        });
    } catch (const std::exception& e) {
        // Hidden first, so the modal progress dialog does not stand in the way of the error box.
        storing.hide();
        showErrorBox(QStringLiteral("Продукты не импортированы, в каталоге ничего не изменено.\n") +
                     errors::messageOf(e));
        return false;
    }
    storing.hide();
    if (!done)
        return false;
    // An import that stored nothing does not announce a change.
    if (total > 0)
        reportDataChanged();
    ui->StatusBar1->showMessage(QStringLiteral("Импорт из %1: добавлено %2, изменено %3")
                                    .arg(QFileInfo(path).fileName())
                                    .arg(inserts.size())
                                    .arg(updates.size()));
    return true;
}

// Collects every product before the file is touched, so a failure while reading the table leaves
// the file at `path` as it was.
bool TMainForm::exportProductsCsv(const QString& path) {
    std::vector<Product> products;
    const bool read = guarded([&] {
        ProductsTbl.checkBrowseMode();
        const ProductFields fields(ProductsTbl);
        products.reserve(size_t(ProductsTbl.rowCount()));
        for (int r = 0; r < ProductsTbl.rowCount(); ++r)
            products.push_back(fields.product(ProductFields::values(ProductsTbl, r)));
    });
    if (!read)
        return false;
    QString error;
    if (!csvfile::writeWhole(path, productsCsv(products, decimal_), &error)) {
        showErrorBox(error);
        return false;
    }
    return true;
}

// Turns the current dish into a document of three facts and one grid with a line per row of
// RecipesTbl. As with the products, writing starts only after all reading has succeeded.
bool TMainForm::exportDishCsv(const QString& path) {
    doc::Document document;
    const bool read = guarded([&] {
        // Edits pending in the dish and in its ingredients are both settled before either table is
        // read.
        DishesTbl.checkBrowseMode();
        RecipesTbl.checkBrowseMode();
        const QString dish = DishesTbl.fieldByName(kitchen::dish::Name).asString();
        const Value portions = DishesTbl.fieldByName(kitchen::dish::Portions).value();
        const Value category = DishesTbl.fieldByName(kitchen::dish::Category).value();
        document.title = QStringLiteral("Рецепт: ") + dish;
        document.facts << std::pair(QStringLiteral("Блюдо"), dish)
                       << std::pair(QStringLiteral("Порции"),
                                    portions.isNull() ? QString() : portions.asString())
                       << std::pair(QStringLiteral("Категория"),
                                    category.isNull() ? QString() : category.asString());
        doc::Grid grid;
        grid.headers = {QStringLiteral("Продукт"), QStringLiteral("Количество"),
                        QStringLiteral("Ед.")};
        const int product = RecipesTbl.fieldByName(kitchen::recipe::Product).index();
        const int count = RecipesTbl.fieldByName(kitchen::recipe::Count).index();
        const int unit = ProductsTbl.fieldByName(Unit).index();
        for (int r = 0; r < RecipesTbl.rowCount(); ++r) {
            const Value p = RecipesTbl.rowValue(r, product);
            const Value c = RecipesTbl.rowValue(r, count);
            // A null product, or one not found in ProductsTbl, gives -1 and so an empty unit. The
            // ingredient's line is still exported with the values it has.
            const int found = p.isNull() ? -1 : kitchen::findProduct(ProductsTbl, p);
            const Value u = found < 0 ? Value() : ProductsTbl.rowValue(found, unit);
            grid.rows << QStringList{p.isNull() ? QString() : p.asString(),
                                     c.isNull() ? QString()
                                                : csvfile::exactNumber(c.asDouble(), decimal_),
                                     u.isNull() ? QString() : u.asString()};
        }
        document.grids << grid;
    });
    if (!read)
        return false;
    QString error;
    if (!doc::writeCsv(document, decimal_, path, &error)) {
        showErrorBox(error);
        return false;
    }
    return true;
}
