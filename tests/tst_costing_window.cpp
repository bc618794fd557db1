// The costing card's window over the tables: approving calculations, which
// stay as approved across a restart and a price change, follow their dish's
// rename and delete; the dish's card and what it refuses.
#include "CopySamples.h"
#include "ExportHelpers.h"
#include "GuiHelpers.h"
#include "costing/Figures.h"
#include "costing/Requisites.h"
#include "costingwindow/CostingCardWindow.h"
#include "estimate/Money.h"
#include "transfer/TableCopy.h"

#include "settings/Settings.h"
#include "sqlite/SqliteEngine.h"

#include <QLineEdit>
#include <QTableWidget>

using namespace gui;

namespace {

// ticks of price x quantity x 100 / portions, to the kopeck halves up,
// worked out here in exact integers from kopecks and thousandths.
qint64 lineSum(qint64 kopecks, qint64 milli, qint64 portions) {
    const qint64 a = kopecks * milli, b = 10 * portions;
    return (2 * a + b) / (2 * b) * 100;
}

// A figure as the card shows it in whole units of 10^-places ("4,167" -> 4167).
qint64 figureOf(const QString& text, QChar decimal, int places) {
    const QStringList parts = text.split(decimal);
    qint64 value = parts.value(0).toLongLong();
    QString part = parts.value(1);
    part += QString(places - part.size(), u'0');
    for (int i = 0; i < places; ++i)
        value *= 10;
    return value + part.toLongLong();
}

// The organisation's table of the window's place read by a table of its
// own: another connection on a server (another workstation), another
// table over the same folder on files.
struct OtherTable {
    std::unique_ptr<TableEngine> engine;
    Table table{"OtherOrganisationTbl"};

    explicit OtherTable(const QString& tablesDir) {
        if (onServer()) {
            engine = connectServer(windowDatabase());
            table.setEngine(*engine);
        } else {
            table.setEngine(fileEngine());
        }
        costing::defineRequisitesTable(table, tablesDir);
    }
    costing::RequisitesStore store() { return costing::RequisitesStore(table); }
};

costing::Requisites detailsOf(const QString& organisation, double markup) {
    costing::Requisites r;
    r.organisation = organisation;
    r.director = QStringLiteral("Сидорова Е. Н.");
    r.defaultMarkup = markup;
    return r;
}

} // namespace

class TestCostingWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<Window> w;
    QTemporaryDir config; // this suite's own settings file

    TMainForm& f() { return *w->form; }

    // Борщ: 4 portions of 0,5 kg of beet at 12,35 and 0,3 kg of potato at 20,05.
    void fill() {
        addProduct(f(), "Свёкла", "кг", 12.35);
        addProduct(f(), "Картофель", "кг", 20.05);
        addProduct(f(), "Соль", "г", 0.02);
        addDish(f(), "Борщ", 4, "первое");
        addIngredient(f(), "Борщ", "Свёкла", 0.5);
        addIngredient(f(), "Борщ", "Картофель", 0.3);
        addDish(f(), "Пустое", 2, "второе");
        addDish(f(), "Ничьё", 0, "второе");
        addIngredient(f(), "Ничьё", "Соль", 3);
        addDish(f(), "Чужое", 2, "второе");
        addIngredient(f(), "Чужое", "Шафран", 1);
        current("Борщ");
    }

    void current(const QString& dish) { QVERIFY(f().DishesTbl.locate("Name", Value(dish), false)); }

    // The card of the current dish, opened with the menu's keys.
    CostingCardWindow* open() {
        w->activate();
        w->grid("DBGrid2")->setFocus();
        key(Qt::Key_K, Qt::ControlModifier);
        auto* card = f().findChild<CostingCardWindow*>("CostingCardWindow");
        if (!card || !QTest::qWaitForWindowExposed(card))
            return nullptr;
        return card;
    }

    QPushButton* approveButton(CostingCardWindow* card) {
        return card->findChild<QPushButton*>("CostingApproveButton");
    }

    QStringList stored(Table& t) { return t.isOpen() ? column(t, "Dish") : QStringList(); }

    // Блины for 12 portions, whose norms never end in thousandths (tst_costing
    // works its figures out by hand), and Кисель for 3, whose one norm is
    // 33,333... but whose sum is 100,00 however it is worked out.
    void fillByHand() {
        addProduct(f(), "Мука", "кг", 52.40);
        addProduct(f(), "Молоко", "л", 89.90);
        addProduct(f(), "Масло", "кг", 899.90);
        addProduct(f(), "Сахар", "кг", 91.00);
        addProduct(f(), "Сметана", "кг", 232.90);
        addProduct(f(), "Крахмал", "кг", 3.00);
        addDish(f(), "Блины", 12, "второе");
        addIngredient(f(), "Блины", "Мука", 0.5);
        addIngredient(f(), "Блины", "Молоко", 1);
        addIngredient(f(), "Блины", "Масло", 0.05);
        addIngredient(f(), "Блины", "Сахар", 0.1);
        addIngredient(f(), "Блины", "Сметана", 0.8);
        addDish(f(), "Кисель", 3, "напиток");
        addIngredient(f(), "Кисель", "Крахмал", 1);
    }

    void onRequisitesDialog(const std::function<void(QDialog*)>& act) {
        gui::onRequisitesDialog(f(), act);
    }

    static QString textOf(QDialog* dialog, const char* name) {
        return dialog->findChild<QLineEdit*>(name)->text();
    }

    costing::RequisitesStore details() {
        return costing::RequisitesStore(f().tables().OrganisationTbl);
    }

    // The markups of the approved calculations of a dish, as stored.
    QStringList approvedMarkups() {
        QStringList out;
        for (const Value& v : f().tables().CalculationsTbl.readColumn("Markup"))
            out << v.asString();
        return out;
    }

private slots:
    void initTestCase() {
        QVERIFY(config.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config.path());
        titleApplication();
    }
    void init() {
        QFile::remove(ProgramSettings().fileName());
        w = std::make_unique<Window>();
        fill();
    }
    void cleanup() { w.reset(); }

    // Approved, the card keeps N 1 across a restart; a price change makes
    // N 2 while N 1 keeps its figures.
    void approvesAcrossRestartAndPriceChange() {
        CostingCardWindow* card = open();
        QVERIFY(card);
        QCOMPARE(card->card().calculations.size(), 1);
        QCOMPARE(card->card().calculations.at(0).number, 0); // not approved yet
        QVERIFY(approveButton(card)->isEnabled());
        QTest::mouseClick(approveButton(card), Qt::LeftButton);
        QCOMPARE(card->card().calculations.size(), 1);
        const costing::Calculation n1 = card->card().calculations.at(0);
        QCOMPARE(n1.number, 1);
        QCOMPARE(n1.date, QDate::currentDate());
        const qint64 beet = lineSum(1235, 500, 4), potato = lineSum(2005, 300, 4);
        QCOMPARE(n1.entries.at(0)->sum, beet);
        QCOMPARE(n1.entries.at(1)->sum, potato);
        QCOMPARE(n1.setCost, beet + potato);
        QVERIFY(!approveButton(card)->isEnabled()); // nothing new
        QVERIFY(!card->reason().isEmpty());

        card->close();
        w->reopen();
        current("Борщ");
        card = open();
        QVERIFY(card);
        QCOMPARE(card->card().calculations.size(), 1);
        QCOMPARE(card->card().calculations.at(0).number, 1);
        QCOMPARE(card->card().calculations.at(0).setCost, beet + potato);
        QVERIFY(!approveButton(card)->isEnabled());
        card->close();

        QVERIFY(f().ProductsTbl.locate("Name", Value("Свёкла"), false));
        f().ProductsTbl.edit();
        f().ProductsTbl.fieldByName("Price").setValue(Value(13.45));
        f().ProductsTbl.post();
        current("Борщ");
        card = open();
        QVERIFY(card);
        QCOMPARE(card->card().calculations.size(), 2); // N 1 and the current one
        QVERIFY(approveButton(card)->isEnabled());
        QTest::mouseClick(approveButton(card), Qt::LeftButton);
        const costing::Card after = card->card();
        QCOMPARE(after.calculations.size(), 2);
        QCOMPARE(after.calculations.at(0).number, 1);
        QCOMPARE(after.calculations.at(0).entries.at(0)->price, 123500);
        QCOMPARE(after.calculations.at(0).setCost, beet + potato);
        QCOMPARE(after.calculations.at(1).number, 2);
        QCOMPARE(after.calculations.at(1).entries.at(0)->price, 134500);
        QCOMPARE(after.calculations.at(1).setCost, lineSum(1345, 500, 4) + potato);
        // The grid shows both columns: two header groups after product and unit.
        auto* grid = card->findChild<QTableWidget*>("CostingGrid");
        QCOMPARE(grid->columnCount(), 2 + 3 * 2);
        QVERIFY(grid->horizontalHeaderItem(2)->text().contains(
            "№ 1 от " + QDate::currentDate().toString("dd.MM.yyyy")));
    }

    // The card as the window shows it checks by hand: the norm shown x the
    // price shown is the sum shown, the sums add up to the set; approved, the
    // norm stored is the one shown.
    void checksByHand() {
        fillByHand();
        current("Блины");
        CostingCardWindow* card = open();
        QVERIFY(card);
        const QChar decimal = f().decimalSeparator();
        auto* grid = card->findChild<QTableWidget*>("CostingGrid");
        const int lines = int(card->card().lines.size());
        QCOMPARE(lines, 5);
        qint64 sums = 0;
        for (int r = 0; r < lines; ++r) {
            const QString norm = grid->item(r, 2)->text();
            const QString price = grid->item(r, 3)->text();
            const QString sum = grid->item(r, 4)->text();
            const qint64 n = figureOf(norm, decimal, 3), p = figureOf(price, decimal, 2);
            QVERIFY2((2 * n * p + 1000) / 2000 == figureOf(sum, decimal, 2),
                     qPrintable(norm + " x " + price + " = " + sum));
            sums += figureOf(sum, decimal, 2);
        }
        QCOMPARE(grid->item(0, 2)->text(), QString("4") + decimal + "167");
        QCOMPARE(grid->item(0, 4)->text(), QString("218") + decimal + "35");
        QCOMPARE(sums, 297129);
        QCOMPARE(grid->item(lines, 2)->text(), QString("2971") + decimal + "29");

        QTest::mouseClick(approveButton(card), Qt::LeftButton);
        QCOMPARE(card->card().calculations.at(0).number, 1);
        card->close();
        w->reopen();
        const QStringList norms = column(f().tables().CalculationLinesTbl, "Norm");
        QCOMPARE(norms.size(), 5);
        QCOMPARE(f().tables().CalculationLinesTbl.readColumn("Norm").front().asDouble(), 4.167);
    }

    // A calculation approved by an earlier version (its norms unrounded, its
    // sums worked from them) reads back as it was approved; today's figures
    // stand beside it as a new calculation where a figure shown differs, and
    // not where every one is the same.
    void approvedBeforeRounding_data() {
        QTest::addColumn<QString>("dish");
        QTest::addColumn<qint64>("oldSet");   // kopecks, from the unrounded norms
        QTest::addColumn<qint64>("todaySet"); // kopecks
        QTest::newRow("Блины: the sums differ") << "Блины" << qint64(297096) << qint64(297129);
        QTest::newRow("Кисель: the same figures") << "Кисель" << qint64(10000) << qint64(10000);
    }
    void approvedBeforeRounding() {
        QFETCH(QString, dish);
        QFETCH(qint64, oldSet);
        QFETCH(qint64, todaySet);
        fillByHand();
        current(dish);
        CostingCardWindow* card = open();
        QVERIFY(card);
        const double markup = card->card().calculations.at(0).markupPercent;
        card->close();

        Catalogue& t = f().tables();
        costing::CardStore store(t.costingTables(), f().DishesTbl, f().RecipesTbl, f().ProductsTbl);
        store.open();
        costing::Figures old = store.current(dish, markup);
        const int portions = dish == "Блины" ? 12 : 3;
        const QList<double> counts =
            dish == "Блины" ? QList<double>{0.5, 1, 0.05, 0.1, 0.8} : QList<double>{1};
        costing::Calculation& c = old.calculation;
        c.setCost = 0;
        for (int i = 0; i < counts.size(); ++i) {
            costing::Entry& e = *c.entries[i];
            e.norm = counts[i] * 100 / portions;
            e.sum = costing::toKopeck(estimate::costTicks(e.price, e.norm));
            c.setCost += e.sum;
        }
        c.markup = costing::divideHalfUp(estimate::costTicks(c.setCost, markup), 100 * 100) * 100;
        c.salePrice = costing::divideHalfUp(c.setCost + c.markup, 100 * 100) * 100;
        QCOMPARE(c.setCost, oldSet * 100);
        QCOMPARE(store.approve(dish, old), 1);

        w->reopen();
        current(dish);
        card = open();
        QVERIFY(card);
        const QList<costing::Calculation>& calcs = card->card().calculations;
        const costing::Calculation& n1 = calcs.at(0);
        QCOMPARE(n1.number, 1);
        for (int i = 0; i < counts.size(); ++i) {
            QCOMPARE(n1.entries.at(i)->norm, c.entries.at(i)->norm); // to the last bit
            QCOMPARE(n1.entries.at(i)->sum, c.entries.at(i)->sum);
        }
        QCOMPARE(n1.setCost, oldSet * 100);
        QCOMPARE(n1.salePrice, c.salePrice);
        const bool differs = oldSet != todaySet;
        QCOMPARE(calcs.size(), differs ? 2 : 1);
        QCOMPARE(approveButton(card)->isEnabled(), differs);
        QCOMPARE(calcs.last().setCost, todaySet * 100);
        if (!differs)
            QVERIFY2(card->reason().contains("совпадает с утверждённой № 1"),
                     qPrintable(card->reason()));
    }

    // A fresh place of tables has the organisation's table, made at the start
    // with nothing in it: empty details, no markup by default.
    void freshPlaceHasTheDetailsTable() {
        QVERIFY(f().tables().OrganisationTbl.isOpen());
        if (!onServer())
            QVERIFY(QFile::exists(f().tablesDir() + "/Organisation.db"));
        OtherTable other(f().tablesDir());
        const costing::StoredRequisites read = other.store().read();
        QVERIFY(!read.stored);
        QCOMPARE(read.requisites.organisation, QString());
        QCOMPARE(read.requisites.defaultMarkup, 0.0);
    }

    // What the settings file of an earlier version kept goes into the table
    // at the start, once: the file keeps it no more, and what a settings
    // file says later is not read while the table holds details.
    void settingsMovedIntoTheTableOnce() {
        {
            ProgramSettings settings;
            settings.setValue("requisites/organisation", "Столовая № 1");
            settings.setValue("requisites/director", "Орлова Н. П.");
            settings.setValue("requisites/defaultMarkup", 50.0);
        }
        w->reopen();
        const costing::StoredRequisites moved = OtherTable(f().tablesDir()).store().read();
        QVERIFY(moved.stored);
        QCOMPARE(moved.requisites.organisation, QString("Столовая № 1"));
        QCOMPARE(moved.requisites.director, QString("Орлова Н. П."));
        QCOMPARE(moved.requisites.defaultMarkup, 50.0);
        QVERIFY(!ProgramSettings().childGroups().contains("requisites"));
        current("Борщ");
        CostingCardWindow* card = open();
        QVERIFY(card);
        QCOMPARE(card->card().calculations.last().markupPercent, 50.0);
        card->close();

        {
            ProgramSettings settings;
            settings.setValue("requisites/organisation", "Кафе «Ромашка»");
            settings.setValue("requisites/defaultMarkup", 10.0);
        }
        w->reopen();
        const costing::StoredRequisites kept = OtherTable(f().tablesDir()).store().read();
        QCOMPARE(kept.requisites.organisation, QString("Столовая № 1"));
        QCOMPARE(kept.requisites.defaultMarkup, 50.0);
        current("Борщ");
        card = open();
        QVERIFY(card);
        QCOMPARE(card->card().calculations.last().markupPercent, 50.0);
    }

    // Stored through Файл → Реквизиты..., the details are in the table: a
    // table of its own over the same place (another workstation on a
    // server) reads them, and the card shows and approves with the markup
    // stored. Changed there, the card takes the new markup when it is shown
    // again, and so does the dialog.
    void detailsLiveWithTheTables() {
        onRequisitesDialog([&](QDialog* dialog) {
            retype(dialog, "RequisitesOrganisation", "Столовая № 5");
            retype(dialog, "RequisitesMarkup", "50");
            key(Qt::Key_Return);
            QTRY_VERIFY(!dialog->isVisible());
        });
        OtherTable other(f().tablesDir());
        const costing::StoredRequisites there = other.store().read();
        QCOMPARE(there.requisites.organisation, QString("Столовая № 5"));
        QCOMPARE(there.requisites.defaultMarkup, 50.0);

        CostingCardWindow* card = open();
        QVERIFY(card);
        QCOMPARE(card->card().calculations.last().markupPercent, 50.0);
        QTest::mouseClick(approveButton(card), Qt::LeftButton);
        QCOMPARE(card->card().calculations.last().number, 1);
        QCOMPARE(approvedMarkups(), QStringList{"50"});
        card->close();

        other.store().store(detailsOf("Столовая № 5", 25), there);
        card = open();
        QVERIFY(card);
        const costing::Calculation& now = card->card().calculations.last();
        QCOMPARE(now.number, 0); // differs from N 1 by its markup
        QCOMPARE(now.markupPercent, 25.0);
        QCOMPARE(now.markup, costing::divideHalfUp(now.setCost * 25, 100 * 100) * 100);
        QTest::mouseClick(approveButton(card), Qt::LeftButton);
        QCOMPARE(approvedMarkups(), QStringList({"50", "25"}));
        card->close();

        onRequisitesDialog([&](QDialog* dialog) {
            QCOMPARE(textOf(dialog, "RequisitesMarkup"), QString("25"));
            QCOMPARE(textOf(dialog, "RequisitesDirector"), QString("Сидорова Е. Н."));
        });
    }

    // Only what the card shows is approved: the markup changed elsewhere
    // while the card was open is refused at «Утвердить» with the reason,
    // nothing stored, and the card then shows the new figures, which a
    // second press approves.
    void approvesOnlyWhatItShows() {
        CostingCardWindow* card = open();
        QVERIFY(card);
        QCOMPARE(card->card().calculations.last().markupPercent, 0.0);
        OtherTable other(f().tablesDir());
        other.store().store(detailsOf("Столовая № 5", 20), other.store().read());
        {
            BoxAnswerer box("OK");
            QTest::mouseClick(approveButton(card), Qt::LeftButton);
            QTRY_COMPARE(box.count(), 1);
            QVERIFY2(box.texts.first().startsWith("Калькуляция не утверждена: её цифры изменились"),
                     qPrintable(box.texts.first()));
        }
        QVERIFY(stored(f().tables().CalculationsTbl).isEmpty());
        QCOMPARE(card->card().calculations.last().markupPercent, 20.0);
        QTest::mouseClick(approveButton(card), Qt::LeftButton);
        QCOMPARE(approvedMarkups(), QStringList{"20"});
    }

    // A store the table refuses is said in the error box; the dialog stays
    // open with everything typed, and the table keeps what it had.
    void refusedStoreLosesNothing() {
        details().store(detailsOf("Кафе «Ромашка»", 15), details().read());
        if (onServer())
            QVERIFY(sqlOnServer("CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS "
                                "$$ BEGIN RAISE EXCEPTION 'refused'; END $$; "
                                "CREATE TRIGGER refuse BEFORE UPDATE ON \"Organisation\" "
                                "FOR EACH ROW EXECUTE FUNCTION refuse()"));
        else
            QVERIFY(sqlOn(f().tablesDir() + "/Organisation.db",
                          "CREATE TRIGGER refuse BEFORE UPDATE ON Organisation BEGIN "
                          "SELECT RAISE(ABORT, 'refused'); END"));
        BoxAnswerer box("OK");
        onRequisitesDialog([&](QDialog* dialog) {
            retype(dialog, "RequisitesOrganisation", "Столовая № 7");
            retype(dialog, "RequisitesMarkup", "40");
            key(Qt::Key_Return);
            QTRY_COMPARE(box.count(), 1);
            QVERIFY2(box.texts.at(0).startsWith("Реквизиты не сохранены: "),
                     qPrintable(box.texts.at(0)));
            QVERIFY2(box.details.at(0).contains("Введённое осталось в окне"),
                     qPrintable(box.details.at(0)));
            QCOMPARE(box.icons.at(0), QMessageBox::Critical);
            QVERIFY(dialog->isVisible());
            QCOMPARE(textOf(dialog, "RequisitesOrganisation"), QString("Столовая № 7"));
            QCOMPARE(textOf(dialog, "RequisitesMarkup"), QString("40"));
        });
        const costing::Requisites kept = details().read().requisites;
        QCOMPARE(kept.organisation, QString("Кафе «Ромашка»"));
        QCOMPARE(kept.defaultMarkup, 15.0);
    }

    // Changed on another workstation while the dialog was open: OK says so
    // and stores nothing; OK once more stores what was typed.
    void changedElsewhereWhileOpen() {
        details().store(detailsOf("Кафе «Ромашка»", 15), details().read());
        OtherTable other(f().tablesDir());
        BoxAnswerer box("OK");
        onRequisitesDialog([&](QDialog* dialog) {
            retype(dialog, "RequisitesMarkup", "40");
            other.store().store(detailsOf("Кафе «Ромашка»", 60), other.store().read());
            key(Qt::Key_Return);
            QTRY_COMPARE(box.count(), 1);
            QVERIFY2(box.texts.at(0).contains("изменили на другом рабочем месте"),
                     qPrintable(box.texts.at(0)));
            QVERIFY(dialog->isVisible());
            QCOMPARE(other.store().read().requisites.defaultMarkup, 60.0);
            QCOMPARE(textOf(dialog, "RequisitesMarkup"), QString("40"));
            dialog->activateWindow(); // once the box is gone
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            dialog->findChild<QLineEdit*>("RequisitesMarkup")->setFocus();
            QTRY_VERIFY(focused());
            key(Qt::Key_Return);
            QTRY_VERIFY(!dialog->isVisible());
        });
        QCOMPARE(box.count(), 1);
        QCOMPARE(other.store().read().requisites.defaultMarkup, 40.0);
    }

    // «PDF...» and «CSV...» write the card as the window shows it, through the
    // save dialog: the approved N 1 with its sale price, and the dish.
    void savedFromTheWindow_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("pdf") << "CostingPdfButton"
                             << ".pdf";
        QTest::newRow("csv") << "CostingCsvButton"
                             << ".csv";
    }
    void savedFromTheWindow() {
        QFETCH(QString, button);
        QFETCH(QString, suffix);
        CostingCardWindow* card = open();
        QVERIFY(card);
        QTest::mouseClick(approveButton(card), Qt::LeftButton);
        const costing::Calculation n1 = card->card().calculations.at(0);
        QCOMPARE(n1.number, 1);
        QTemporaryDir out;
        const QString path = out.filePath("card" + suffix);
        FileDialogAnswer save(path);
        click(card->findChild<QPushButton*>(button));
        QTRY_VERIFY(save.seen());
        QTRY_VERIFY(QFileInfo::exists(path));
        QString text;
        if (suffix == ".pdf") {
            text = exported::pdfText(path);
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            text = QString::fromUtf8(file.readAll());
        }
        const QChar decimal = f().decimalSeparator();
        QVERIFY2(text.contains("Борщ"), qPrintable(text));
        QVERIFY2(text.contains(QDate::currentDate().toString("dd.MM.yyyy")), qPrintable(text));
        QVERIFY2(text.contains(exported::kopecks(n1.salePrice, decimal)), qPrintable(text));
        QVERIFY2(text.contains(exported::kopecks(n1.setCost, decimal)), qPrintable(text));
    }

    // A calculation whose lines cannot be stored is not stored either: the
    // header and the lines go in one transaction.
    void approvalWholeOrNothing() {
        CostingCardWindow* card = open();
        QVERIFY(card);
        const QString dir = f().tablesDir();
        if (onServer())
            QVERIFY(sqlOnServer("CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS "
                                "$$ BEGIN RAISE EXCEPTION 'refused'; END $$; "
                                "CREATE TRIGGER refuse BEFORE INSERT ON \"CalculationLines\" "
                                "FOR EACH ROW EXECUTE FUNCTION refuse()"));
        else
            QVERIFY(sqlOn(dir + "/CalculationLines.db",
                          "CREATE TRIGGER refuse BEFORE INSERT ON CalculationLines BEGIN "
                          "SELECT RAISE(ABORT, 'refused'); END"));
        BoxAnswerer box("OK");
        QTest::mouseClick(approveButton(card), Qt::LeftButton);
        QTRY_COMPARE(box.count(), 1);
        QVERIFY(stored(f().tables().CalculationsTbl).isEmpty());
        QVERIFY(stored(f().tables().CalculationLinesTbl).isEmpty());
        QCOMPARE(card->card().calculations.size(), 1);
        QCOMPARE(card->card().calculations.at(0).number, 0);
        QVERIFY(approveButton(card)->isEnabled());
        card->close();
        w->reopen();
        QVERIFY(stored(f().tables().CalculationsTbl).isEmpty());
    }

    // The dish deleted behind the open card (by another workstation, or
    // another tool on the files): neither an approval nor the dish's card
    // is stored under a name no dish has, and the cook is told why.
    void dishGoneBehindTheCard() {
        CostingCardWindow* card = open();
        QVERIFY(card);
        if (onServer())
            QVERIFY(sqlOnServer("DELETE FROM \"Dishes\" WHERE \"Name\" = 'Борщ'"));
        else
            QVERIFY(
                sqlOn(f().tablesDir() + "/Dishes.db", "DELETE FROM Dishes WHERE Name = 'Борщ'"));
        BoxAnswerer box("OK");
        QTest::mouseClick(approveButton(card), Qt::LeftButton);
        QTRY_COMPARE(box.count(), 1);
        QVERIFY2(box.texts.at(0).contains("«Борщ» не найдено"), qPrintable(box.texts.at(0)));
        QVERIFY(stored(f().tables().CalculationsTbl).isEmpty());
        QVERIFY(stored(f().tables().CalculationLinesTbl).isEmpty());

        QTRY_VERIFY(card->isActiveWindow()); // once the box is gone
        QTest::mouseClick(card->findChild<QPushButton*>("CostingDishButton"), Qt::LeftButton);
        auto* dialog = card->findChild<QDialog*>("DishCardDialog");
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        auto* number = dialog->findChild<QLineEdit*>("CostingNumber");
        number->setFocus();
        QTRY_COMPARE(focused(), number);
        typeText("312");
        QTest::keyClick(number, Qt::Key_Return);
        QTRY_COMPARE(box.count(), 2);
        QVERIFY2(box.texts.at(1).contains("карточка блюда не сохранена"),
                 qPrintable(box.texts.at(1)));
        QVERIFY(dialog->isVisible());
        QVERIFY(stored(f().tables().CostingTbl).isEmpty());
        dialog->close();
    }

    // An approval while another workstation's delete of the dish is under
    // way: it waits for the delete, and is then refused whole.
    void approvalWhileTheDishIsDeleted() {
        if (!onServer())
            QSKIP("workstations sharing a server");
        CostingCardWindow* card = open();
        QVERIFY(card);
        BoxAnswerer box("OK");
        servertest::OpenTransaction other(windowDatabase(),
                                          {"DELETE FROM \"Recipes\" WHERE \"Dish\" = 'Борщ'",
                                           "DELETE FROM \"Dishes\" WHERE \"Name\" = 'Борщ'"});
        QTest::mouseClick(approveButton(card), Qt::LeftButton);
        QVERIFY(other.waitedFor());
        QTRY_COMPARE(box.count(), 1);
        QVERIFY2(box.texts.at(0).contains("«Борщ» больше нет") &&
                     box.texts.at(0).contains("калькуляция не утверждена"),
                 qPrintable(box.texts.at(0)));
        QVERIFY(stored(f().tables().CalculationsTbl).isEmpty());
        QVERIFY(stored(f().tables().CalculationLinesTbl).isEmpty());
        card->close();
    }

    // The card follows its dish's rename; a delete takes it away.
    void followsRenameAndDelete() {
        CostingCardWindow* card = open();
        QVERIFY(card);
        QTest::mouseClick(approveButton(card), Qt::LeftButton);
        card->close();
        Catalogue& t = f().tables();
        QCOMPARE(stored(t.CalculationsTbl), QStringList{"Борщ"});
        QCOMPARE(stored(t.CalculationLinesTbl), QStringList({"Борщ", "Борщ"}));

        current("Борщ");
        f().DishesTbl.edit();
        f().DishesTbl.fieldByName("Name").setValue(Value("Борщ красный"));
        f().DishesTbl.post();
        QCOMPARE(stored(t.CalculationsTbl), QStringList{"Борщ красный"});
        QCOMPARE(stored(t.CalculationLinesTbl), QStringList({"Борщ красный", "Борщ красный"}));
        card = open();
        QVERIFY(card);
        QCOMPARE(card->dish(), QString("Борщ красный"));
        QCOMPARE(card->card().calculations.at(0).number, 1);
        card->close();

        current("Борщ красный");
        f().DishesTbl.remove();
        QVERIFY(stored(t.CalculationsTbl).isEmpty());
        QVERIFY(stored(t.CalculationLinesTbl).isEmpty());
        // and after a restart too
        w->reopen();
        QVERIFY(stored(f().tables().CalculationsTbl).isEmpty());
    }

    // A copy of the tables into another folder carries the cards: the
    // approved calculation, its lines and the dish's card, row for row.
    void copiedWithTheTables() {
        if (onServer())
            QSKIP("the copy between folders of table files");
        CostingCardWindow* card = open();
        QVERIFY(card);
        QTest::mouseClick(approveButton(card), Qt::LeftButton);
        card->close();
        costing::CardStore store(f().tables().costingTables(), f().DishesTbl, f().RecipesTbl,
                                 f().ProductsTbl);
        store.storeDishCard("Борщ", {15.0, 300, "101"});
        details().store(detailsOf("Столовая № 5", 30), details().read());
        const copysamples::Place here{&fileEngine(), f().tablesDir()};
        const copysamples::Dump source = copysamples::dump(here);
        for (int i = 4; i < transfer::TableSet::size; ++i)
            QVERIFY(!source.at(size_t(i)).isEmpty());
        QTemporaryDir other;
        const auto counts = transfer::copyTables(here, {&fileEngine(), other.path()});
        QCOMPARE(qsizetype(counts.size()), qsizetype(transfer::TableSet::size));
        QCOMPARE(copysamples::dump({&fileEngine(), other.path()}), source);
    }

    // Dishes the card cannot be drawn up for: the reason shown, nothing to approve.
    void refusedDishes_data() {
        QTest::addColumn<QString>("dish");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no rows") << "Пустое"
                                 << "нет строк ингредиентов";
        QTest::newRow("no portions") << "Ничьё"
                                     << "число порций 0";
        QTest::newRow("product missing")
            << "Чужое"
            << "Нет данных о необходимом продукте: Шафран"; // the estimate's words
    }
    void refusedDishes() {
        QFETCH(QString, dish);
        QFETCH(QString, reason);
        current(dish);
        CostingCardWindow* card = open();
        QVERIFY(card);
        QVERIFY2(card->reason().contains(reason), qPrintable(card->reason()));
        QCOMPARE(card->findChild<QLabel*>("CostingStatus")->text(), card->reason());
        QVERIFY(!approveButton(card)->isEnabled());
        QVERIFY(card->card().calculations.isEmpty());
        // Asked all the same, it says why and stores nothing.
        BoxAnswerer box("OK");
        QVERIFY(!card->approve());
        QCOMPARE(box.count(), 1);
        QVERIFY2(box.texts.at(0).contains(reason), qPrintable(box.texts.at(0)));
        QVERIFY(stored(f().tables().CalculationsTbl).isEmpty());
        QVERIFY(stored(f().tables().CalculationLinesTbl).isEmpty());
    }

    // The dish's card: a figure that is not one is refused in the error box,
    // the dialog stays open, nothing is stored; a good one is stored and the
    // card's current calculation takes it.
    void dishCard_data() {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("yield");
        QTest::addColumn<QString>("reason"); // empty: taken
        QTest::newRow("markup -1") << "-1"
                                   << ""
                                   << "от 0 до 1000";
        QTest::newRow("markup 1000,01") << "1000,01"
                                        << ""
                                        << "от 0 до 1000";
        QTest::newRow("yield 12,5") << "10"
                                    << "12,5"
                                    << "целым числом граммов";
        QTest::newRow("yield абв") << "10"
                                   << "абв"
                                   << "целым числом граммов";
        QTest::newRow("yield negative") << "10"
                                        << "-250"
                                        << "больше нуля";
        QTest::newRow("taken") << "12,5"
                               << "250"
                               << "";
    }
    void dishCard() {
        QFETCH(QString, markup);
        QFETCH(QString, yield);
        QFETCH(QString, reason);
        CostingCardWindow* card = open();
        QVERIFY(card);
        QTest::mouseClick(card->findChild<QPushButton*>("CostingDishButton"), Qt::LeftButton);
        auto* dialog = card->findChild<QDialog*>("DishCardDialog");
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        auto* markupEdit = dialog->findChild<QLineEdit*>("CostingMarkup");
        auto* yieldEdit = dialog->findChild<QLineEdit*>("CostingYield");
        auto* numberEdit = dialog->findChild<QLineEdit*>("CostingNumber");
        for (auto [edit, text] : {std::pair{markupEdit, markup}, std::pair{yieldEdit, yield},
                                  std::pair{numberEdit, QString("312")}}) {
            edit->setFocus();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Backspace);
            QTRY_COMPARE(focused(), edit);
            typeText(text);
        }
        BoxAnswerer box("OK");
        QTest::keyClick(numberEdit, Qt::Key_Return);
        Table& cards = f().tables().CostingTbl;
        if (!reason.isEmpty()) {
            QTRY_COMPARE(box.count(), 1);
            QVERIFY2(box.texts.at(0).contains(reason), qPrintable(box.texts.at(0)));
            QVERIFY(dialog->isVisible());
            QVERIFY(stored(cards).isEmpty());
            QCOMPARE(card->card().calculations.at(0).markupPercent,
                     costing::RequisitesStore(f().tables().OrganisationTbl).defaultMarkup());
            dialog->reject();
            return;
        }
        QTRY_VERIFY(!card->findChild<QDialog*>("DishCardDialog"));
        QCOMPARE(box.count(), 0);
        QCOMPARE(stored(cards), QStringList{"Борщ"});
        const costing::Calculation& c = card->card().calculations.at(0);
        QCOMPARE(c.markupPercent, 12.5);
        QCOMPARE(c.yieldGrams, std::optional<int>(250));
        QCOMPARE(c.markup, costing::divideHalfUp(c.setCost * 125, 1000 * 100) * 100);
        QCOMPARE(card->card().collectionNumber, QString("312"));
    }
};

QTEST_MAIN(TestCostingWindow)
#include "tst_costing_window.moc"
