// Справка → Пример кухни...: the sample kitchen opened from the real menu in
// a second window over a folder of its own under the user's data location,
// the user's own tables (files, or a server with RECIPES_TEST_STORE=server)
// left as they were.
#include "CopySamples.h"
#include "GuiHelpers.h"
#include "costing/CardStore.h"
#include "kitchen/StoredDishes.h"
#include "pg/ServerEngine.h"
#include "sample/SampleContent.h"
#include "sample/SampleKitchen.h"
#include "sqlite/SqliteEngine.h"

#include <QDate>
#include <QDirIterator>
#include <unistd.h>

using namespace gui;

namespace {

// Everything under a folder, hidden entries included, with each file's bytes.
QStringList entriesUnder(const QString& dir) {
    QStringList out;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QString line = QDir(dir).relativeFilePath(path);
        QFile f(path);
        if (it.fileInfo().isFile() && f.open(QIODevice::ReadOnly))
            line += u'|' + QString::fromLatin1(f.readAll().toHex());
        out << line;
    }
    out.sort();
    return out;
}

// The program's windows other than `main`, shown or not.
QList<TMainForm*> otherWindows(const TMainForm* main) {
    QList<TMainForm*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TMainForm*>(w); form && form != main)
            out << form;
    return out;
}

int count(const copysamples::Dump& dump, int table) {
    return int(dump.at(size_t(table)).size());
}

} // namespace

// Справка → Пример кухни... where no box may come up.
#define CLICK_SAMPLE_QUIETLY(form)                                                                 \
    do {                                                                                           \
        const QString said = clickSample(form);                                                    \
        QVERIFY2(said.isEmpty(), qPrintable(said));                                                \
    } while (false)

class TestSample : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> data_; // the user's data location
    QString sampleDir_;                   // where the sample is expected

    // The user's own tables as stored: the window's folder, or its database.
    copysamples::Dump userTables(const Window& w) {
        std::unique_ptr<TableEngine> engine;
        if (!windowDatabase().isEmpty())
            engine = connectServer(windowDatabase());
        return copysamples::dump(copysamples::Place{engine ? engine.get() : &fileEngine(),
                                                    w.dir.filePath(QStringLiteral("Tables"))});
    }

    // A few rows of the user's own, entered through the window.
    static void fillUserTables(Window& w) {
        addProduct(*w.form, QStringLiteral("Молоко"), QStringLiteral("л"), 80.5);
        addProduct(*w.form, QStringLiteral("Мука"), QStringLiteral("кг"), 45);
        addRow(w.form->DishesTbl, {{QStringLiteral("Name"), QStringLiteral("Борщ")},
                                   {QStringLiteral("Portions"), std::int32_t(4)},
                                   {QStringLiteral("Category"), QStringLiteral("первое")}});
        addRow(w.form->RecipesTbl, {{QStringLiteral("Product"), QStringLiteral("Молоко")},
                                    {QStringLiteral("Count"), 1.5}});
    }

    // Справка → Пример кухни... clicked on `form`; what the boxes that came
    // up said, each answered with OK.
    static QString clickSample(TMainForm& form) {
        form.activateWindow();
        if (!QTest::qWaitForWindowActive(&form))
            return QStringLiteral("the window did not come to the front");
        BoxAnswerer boxes(QStringLiteral("OK"));
        clickMenuItem(form, "HelpMenu", "SampleKitchenAction");
        QTest::qWait(0);
        return boxes.texts.join(u'\n');
    }

private slots:
    void initTestCase() { titleApplication(); }

    void init() {
        data_ = std::make_unique<QTemporaryDir>();
        QVERIFY(data_->isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(data_->path()));
        sampleDir_ = data_->filePath(QStringLiteral("recipes/Пример кухни"));
    }

    void cleanup() {
        for (TMainForm* w : otherWindows(nullptr))
            delete w;
        data_.reset();
    }

    // The item opens a second window over the sample's own folder, with
    // every product, dish, ingredient row, menu line and approved card of
    // the sample; the user's own tables stay as they were, row for row.
    void opensTheSampleBesideTheUsersTables() {
        Window w;
        fillUserTables(w);
        const copysamples::Dump before = userTables(w);
        QCOMPARE(count(before, 0), 2);
        QCOMPARE(sample::folder(), sampleDir_);
        QVERIFY(!QFileInfo::exists(sampleDir_));

        CLICK_SAMPLE_QUIETLY(*w.form);
        const QList<TMainForm*> others = otherWindows(w.form.get());
        QCOMPARE(others.size(), 1);
        TMainForm* s = others.first();
        QTRY_VERIFY(s->isVisible());
        QCOMPARE(s->windowTitle(), QStringLiteral("Рецепты — пример кухни"));
        QCOMPARE(s->tablesDir(), sampleDir_ + QStringLiteral("/Tables"));
        QVERIFY(!s->onServer());
        QVERIFY(!s->refused());
        QCOMPARE(s->tablesPlace(),
                 QDir::toNativeSeparators(sampleDir_ + QStringLiteral("/Tables")));
        // The choice of where the cook's own tables are is not the sample's.
        for (const char* name : {"ServerConnectAction", "CopyToServerAction"}) {
            QVERIFY(w.form->findChild<QAction*>(name)->isEnabled());
            QVERIFY(!s->findChild<QAction*>(name)->isEnabled());
        }
        QVERIFY(s->findChild<QAction*>("CopyToFilesAction")->isEnabled());

        // What the sample's window opened is what the sample holds.
        const sample::Content& c = sample::content();
        QVERIFY2(c.products.size() >= 24, "a few dozen products");
        QCOMPARE(c.dishes.size(), 5);
        QVERIFY(c.menu.size() >= 3);
        QVERIFY(!c.cards.isEmpty());
        const copysamples::Dump stored =
            copysamples::dump({&fileEngine(), sampleDir_ + QStringLiteral("/Tables")});
        QCOMPARE(count(stored, 0), int(c.products.size()));
        QCOMPARE(count(stored, 1), 5);
        int rows = 0;
        for (const sample::Dish& d : c.dishes)
            rows += int(d.recipe.size());
        QCOMPARE(count(stored, 2), rows);
        QCOMPARE(count(stored, 3), int(c.menu.size()));
        QCOMPARE(count(stored, 5), int(c.cards.size()));
        QCOMPARE(count(stored, transfer::TableSet::requisites), 1);
        QCOMPARE(s->ProductsTbl.rowCount(), int(c.products.size()));
        QVERIFY(s->tables().MenuTbl.isOpen());
        QCOMPARE(s->tables().MenuTbl.rowCount(), int(c.menu.size()));

        // Every dish draws up its estimate, and each approved card, number 1
        // of today, is what today's figures are: the card shows nothing new.
        Catalogue& t = s->tables();
        QStringList names;
        for (const sample::Dish& d : c.dishes)
            names << d.name;
        const kitchen::StoredDishes dishes(t.DishesTbl, t.RecipesTbl, t.ProductsTbl, names);
        for (const sample::Dish& d : c.dishes) {
            const kitchen::WalkedDish walked = dishes.walk(d.name, 10, u'.');
            QVERIFY2(walked.error.isEmpty(), qPrintable(d.name + ": " + walked.error));
            QCOMPARE(int(walked.lines->estimate().lines().size()), int(d.recipe.size()));
        }
        costing::CardStore cards(t.costingTables(), t.DishesTbl, t.RecipesTbl, t.ProductsTbl);
        cards.open();
        for (const sample::ApprovedCard& card : c.cards) {
            const QList<costing::Figures> approved = cards.approved(card.dish);
            QCOMPARE(approved.size(), 1);
            QCOMPARE(approved.first().calculation.number, 1);
            QCOMPARE(approved.first().calculation.date, QDate::currentDate());
            QVERIFY(approved.first().calculation.setCost > 0);
            QVERIFY(costing::sameFigures(approved.first(),
                                         cards.current(card.dish, c.requisites.defaultMarkup)));
        }

        QCOMPARE(userTables(w), before);
        QCOMPARE(w.form->tablesDir(), w.dir.filePath(QStringLiteral("Tables")));
    }

    // Asked again, from the window it was opened from or from its own menu,
    // the one sample window comes to the front; no other is made.
    void openingAgainBringsTheSameWindow_data() {
        QTest::addColumn<bool>("fromSample");
        QTest::newRow("from the user's window") << false;
        QTest::newRow("from the sample's window") << true;
    }
    void openingAgainBringsTheSameWindow() {
        QFETCH(bool, fromSample);
        Window w;
        CLICK_SAMPLE_QUIETLY(*w.form);
        QCOMPARE(otherWindows(w.form.get()).size(), 1);
        TMainForm* s = otherWindows(w.form.get()).first();
        QTRY_VERIFY(s->isVisible());
        s->showMinimized();
        w.activate();

        CLICK_SAMPLE_QUIETLY(fromSample ? *s : *w.form);
        QCOMPARE(otherWindows(w.form.get()), QList<TMainForm*>{s});
        QVERIFY(s->isVisible());
        QVERIFY(!s->isMinimized());
        QTRY_COMPARE(QApplication::activeWindow(), s);
    }

    // The sample closes with the window it was opened from; its folder stays
    // and is opened as it is, and deleting it gives a fresh sample.
    void closedWithTheUsersWindowAndMadeAnewOnceDeleted() {
        Window w;
        CLICK_SAMPLE_QUIETLY(*w.form);
        QPointer<TMainForm> s = otherWindows(w.form.get()).value(0);
        QVERIFY(s);
        QTRY_VERIFY(s->isVisible());
        // A product the cook deleted in the sample stays deleted.
        const QString gone = sample::content().products.first().name;
        QVERIFY(s->ProductsTbl.locate(QStringLiteral("Name"), gone, false));
        s->ProductsTbl.remove();
        QVERIFY(w.form->close());
        QTRY_VERIFY(!s);
        w.reopen();

        CLICK_SAMPLE_QUIETLY(*w.form);
        s = otherWindows(w.form.get()).value(0);
        QVERIFY(s);
        QVERIFY(!s->ProductsTbl.locate(QStringLiteral("Name"), gone, false));
        QCOMPARE(s->ProductsTbl.rowCount(), int(sample::content().products.size()) - 1);
        QVERIFY(s->close());
        QTRY_VERIFY(!s);

        QVERIFY(QDir(sampleDir_).removeRecursively());
        CLICK_SAMPLE_QUIETLY(*w.form);
        s = otherWindows(w.form.get()).value(0);
        QVERIFY(s);
        QVERIFY(s->ProductsTbl.locate(QStringLiteral("Name"), gone, false));
        QCOMPARE(s->ProductsTbl.rowCount(), int(sample::content().products.size()));
    }

    // Where the sample's folder cannot be made, a box says why and nothing
    // of it is left: no window, nothing new beside it, the user's tables as
    // they were.
    void refusedWhereItCannotBeMade_data() {
        QTest::addColumn<QString>("obstacle");
        QTest::newRow("the data location is a file") << "location file";
        QTest::newRow("a file where the folder goes") << "folder file";
        QTest::newRow("a folder that cannot be written") << "read-only";
    }
    void refusedWhereItCannotBeMade() {
        QFETCH(QString, obstacle);
        const QString location = QFileInfo(sampleDir_).absolutePath();
        auto put = [](const QString& path) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.write("не папка\n") > 0);
        };
        if (obstacle == "location file") {
            put(location);
        } else if (obstacle == "folder file") {
            QVERIFY(QDir().mkpath(location));
            put(sampleDir_);
        } else {
            if (::geteuid() == 0)
                QSKIP("root writes into any folder");
            QVERIFY(QDir().mkpath(location));
            QVERIFY(
                QFile::setPermissions(location, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }
        Window w;
        fillUserTables(w);
        const copysamples::Dump before = userTables(w);
        const QStringList around = entriesUnder(data_->path());

        const QString text = clickSample(*w.form);
        QCOMPARE(text.count(QStringLiteral("Пример кухни не создан")), 1);
        QVERIFY2(text.startsWith(QStringLiteral("Пример кухни не создан в папке ") +
                                 QDir::toNativeSeparators(sampleDir_)),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("таблицы не затронуты")), qPrintable(text));

        QCOMPARE(otherWindows(w.form.get()), QList<TMainForm*>{});
        QCOMPARE(entriesUnder(data_->path()), around);
        QCOMPARE(userTables(w), before);
        QFile::setPermissions(location, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner);
    }
};

QTEST_MAIN(TestSample)
#include "tst_sample.moc"
