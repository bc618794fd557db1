#pragma once
// Helpers for the tests that drive the real window offscreen.

#include "FoodMain/Application.h"
#include "FoodMain/FoodMain.h"
#include "ServerFixture.h"
#include "dbctrls/DBGrid.h"
#include "errors/DatabaseError.h"
#include "pg/ServerEngine.h"
#include "sqlite/SqliteEngine.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <sqlite3.h>

namespace gui {

// Whether the windows under test keep their tables on the test cluster
// (RECIPES_TEST_STORE=server) rather than in a folder of table files.
inline bool onServer() {
    return qEnvironmentVariable("RECIPES_TEST_STORE") == QLatin1String("server");
}

// The connection string of the database the window under test works over,
// while one does; empty with table files.
inline QString& windowDatabase() {
    static QString conninfo;
    return conninfo;
}

// Puts a table of the test's store at `path` (a folder's table, or the
// database's table of that name, reached by a connection of its own kept
// in `engine`, which must outlive the table).
inline void placeTable(Table& t, const QString& path, std::unique_ptr<TableEngine>& engine) {
    t.setTablePath(path);
    if (windowDatabase().isEmpty()) {
        t.setEngine(fileEngine());
    } else {
        engine = connectServer(windowDatabase());
        t.setEngine(*engine);
    }
}

// Whether the store holds the table (its file, or the database's table).
inline bool tableStored(const QString& tablesDir, const QString& name) {
    std::unique_ptr<TableEngine> engine;
    Table t("Check");
    placeTable(t, tablesDir + "/" + name, engine);
    return t.exists();
}

// Answers every modal message box that comes up by clicking the named button,
// and records what each box showed.
class BoxAnswerer : public QObject {
public:
    explicit BoxAnswerer(const QString& button) : button_(button) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
        timer_.start();
    }

    QStringList titles, texts, details; // details: the informative texts
    QStringList defaults;               // the default button's text, empty when none
    QList<QMessageBox::Icon> icons;

    int count() const { return int(texts.size()); }

private:
    void poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box && below_ && !QApplication::activeWindow()) {
            // As a window manager does, give the activation back to the window below.
            below_->activateWindow();
            below_ = nullptr;
        }
        if (!box || box == last_)
            return;
        // No question, box or dialog ever runs inside a transaction.
        if (Table::transactionOpen())
            qFatal("a box came up inside a transaction: %s", qPrintable(box->text()));
        last_ = box;
        titles << box->windowTitle();
        texts << box->text();
        details << box->informativeText();
        icons << box->icon();
        defaults << (box->defaultButton() ? box->defaultButton()->text() : QString());
        if (box->parentWidget())
            below_ = box->parentWidget()->window();
        for (QAbstractButton* b : box->buttons()) {
            if (b->text() == button_) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        }
        box->reject();
    }

    QString button_;
    QTimer timer_;
    QPointer<QMessageBox> last_;
    QPointer<QWidget> below_;
};

inline void addRow(Table& t, const QList<QPair<QString, Value>>& values) {
    t.append();
    for (const auto& [field, value] : values)
        t.fieldByName(field).setValue(value);
    t.post();
}

inline void addProduct(TMainForm& f, const QString& name, const QString& unit, double price) {
    addRow(f.ProductsTbl, {{"Name", name}, {"Unit", unit}, {"Price", price}});
}

inline void addDish(TMainForm& f, const QString& name, int portions, const QString& category) {
    addRow(f.DishesTbl,
           {{"Name", name}, {"Portions", std::int32_t(portions)}, {"Category", category}});
}

// Ingredient rows go straight into the table, whatever dish is current.
inline void addIngredient(TMainForm& f, const QString& dish, const QString& product, double count) {
    const TableEvent::Quiet quiet(f.RecipesTbl.AfterInsert);
    const bool filtered = f.RecipesTbl.filtered();
    f.RecipesTbl.setFiltered(false);
    addRow(f.RecipesTbl, {{"Dish", dish}, {"Product", product}, {"Count", count}});
    f.RecipesTbl.setFiltered(filtered);
}

// The values of one field over the table's displayed rows.
inline QStringList column(Table& t, const QString& field) {
    QStringList out;
    const int f = t.fieldIndex(field);
    for (int r = 0; r < t.rowCount(); ++r) {
        const Value v = t.rowValue(r, f);
        out << (v.isNull() ? QString() : v.asString());
    }
    return out;
}

// Every stored dish name, in stored order, read by a table of its own.
inline QStringList storedDishes(const QString& tablesDir) {
    std::unique_ptr<TableEngine> engine;
    Table t("Check");
    placeTable(t, tablesDir + "/Dishes", engine);
    t.open();
    QStringList out;
    for (; !t.eof(); t.next())
        out << t.fieldByName("Name").asString();
    return out;
}

// A case that works on the table files themselves is left out on a server.
#define SKIP_ON_SERVER(why)                                                                        \
    do {                                                                                           \
        if (gui::onServer())                                                                       \
            QSKIP("on a server: " why);                                                            \
    } while (false)

// Runs statements on the window's database from outside the program, as
// another tool would; false (and the reason in the log) when refused.
inline bool sqlOnServer(const QString& text) {
    const auto c = servertest::connect(windowDatabase());
    const auto r = servertest::run(c.get(), text);
    return PQresultStatus(r.get()) == PGRES_COMMAND_OK ||
           PQresultStatus(r.get()) == PGRES_TUPLES_OK;
}

// Runs SQL on a table file from outside the program, as another tool would;
// false (and the reason in the log) when SQLite refuses it.
inline bool sqlOn(const QString& file, const char* text) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open(QFile::encodeName(file).constData(), &db);
    char* err = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, text, nullptr, nullptr, &err);
    if (rc != SQLITE_OK)
        qWarning("sqlOn: %s", err ? err : sqlite3_errstr(rc));
    sqlite3_free(err);
    sqlite3_close(db);
    return rc == SQLITE_OK;
}

// Every stored ingredient row as "Dish/Product", in stored order.
inline QStringList allIngredients(const QString& tablesDir) {
    std::unique_ptr<TableEngine> engine;
    Table t("Check");
    placeTable(t, tablesDir + "/Recipes", engine);
    t.open();
    QStringList out;
    for (; !t.eof(); t.next())
        out << t.fieldByName("Dish").asString() + "/" + t.fieldByName("Product").asString();
    return out;
}

inline QString cell(DBGrid* grid, int row, int col) {
    return grid->model()->index(row, col).data().toString();
}

// The note a grid shows beside a cell whose text its field cannot take (it
// stays while the text is wrong); empty when none shows.
inline QString refusalNote(DBGrid* grid) {
    auto* note = grid->findChild<QLabel*>(QStringLiteral("RefusalNote"));
    return note && note->isVisible() ? note->text() : QString();
}

inline void clickCell(DBGrid* grid, int row, int col) {
    const QRect r = grid->visualRect(grid->model()->index(row, col));
    grid->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
}

inline QWidget* focused() {
    return QApplication::focusWidget();
}

// Sends each character as a real key press to whatever has the focus.
inline void typeText(const QString& text) {
    for (QChar c : text) {
        QPointer<QWidget> w = focused();
        QVERIFY(w);
        const int code = c.isLetter() ? c.toUpper().unicode() : c.unicode();
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        if (w)
            QApplication::sendEvent(w, &release);
    }
}

// A key press to whatever has the focus; the work it queues (an editor hands
// its text over after Enter) is done before this returns.
inline void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(focused(), Qt::Key(k), mods);
    QApplication::processEvents();
}

// A window over a fresh temporary folder, shown and active; with
// RECIPES_TEST_STORE=server, over a fresh database of the test cluster
// instead, each opening on a connection (an engine) of its own.
struct Window {
    QTemporaryDir dir;
    std::unique_ptr<ServerDatabase> database;
    std::unique_ptr<TMainForm> form;

    Window() {
        if (onServer()) {
            if (const QString missing = servertest::missingServer(); !missing.isEmpty())
                qFatal("%s", qPrintable(missing));
            database = std::make_unique<ServerDatabase>();
            windowDatabase() = database->conninfo();
        }
        open();
    }
    ~Window() {
        form.reset();
        if (database)
            windowDatabase().clear();
    }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void open() {
        if (database)
            form = std::make_unique<TMainForm>(
                std::make_shared<Catalogue>(connectServer(database->conninfo())), dir.path());
        else
            form = std::make_unique<TMainForm>(dir.path());
        QCOMPARE(form->onServer(), bool(database));
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    // Brings the window back to the front, as the user does after a message.
    void activate() {
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    void reopen() {
        form.reset();
        open();
    }

    template <typename T> T* get(const char* name) const {
        T* w = form->findChild<T*>(name);
        if (!w)
            qFatal("no widget %s", name);
        return w;
    }
    DBGrid* grid(const char* name) const { return get<DBGrid>(name); }
    QComboBox* combo(const char* name) const { return get<QComboBox>(name); }
    QString memo() const { return get<QPlainTextEdit>("Memo1")->toPlainText(); }
};

// Opens the menu `menuName` of the window's menu bar and clicks its item
// `name`, with the mouse.
inline void clickMenuItem(TMainForm& form, const char* menuName, const char* name) {
    QMenuBar* bar = form.menuBar();
    QMenu* menu = form.findChild<QMenu*>(menuName);
    if (!menu)
        qFatal("no menu %s", menuName);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    QTRY_VERIFY(menu->isVisible());
    QAction* action = menu->findChild<QAction*>(name);
    if (!action)
        action = form.findChild<QAction*>(name);
    if (!action)
        qFatal("no action %s", name);
    const QPoint at = menu->actionGeometry(action).center();
    QTest::mouseMove(menu, at);
    QTest::mouseClick(menu, Qt::LeftButton, {}, at);
    QTRY_VERIFY(!menu->isVisible());
}

// Opens «Файл» on the window's menu bar and clicks the item, with the mouse.
inline void clickFileMenuItem(TMainForm& form, const char* name) {
    clickMenuItem(form, "FileMenu", name);
}

inline void clickFileMenuItem(Window& w, const char* name) {
    clickFileMenuItem(*w.form, name);
}

// Types `text` over what the line edit `name` of `parent` holds, with the keyboard.
inline void retype(QWidget* parent, const char* name, const QString& text) {
    auto* edit = parent->findChild<QLineEdit*>(name);
    QVERIFY(edit);
    edit->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), edit);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    typeText(text);
    QCOMPARE(edit->text(), text);
}

// Picks an item of a selector the way a user does: open the list, click the item.
inline void pickItem(QComboBox* box, int index) {
    box->showPopup();
    QAbstractItemView* view = box->view();
    QTRY_VERIFY(view->isVisible());
    const QModelIndex idx = view->model()->index(index, box->modelColumn());
    view->scrollTo(idx);
    const QPoint at = view->visualRect(idx).center();
    QTest::mouseMove(view->viewport(), at);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTRY_VERIFY(!view->isVisible());
}

// Runs `act` once on the first modal dialog of type T that comes up, from
// the event loop, while the code that opened it waits in exec().
template <typename T> class WhenModal : public QObject {
public:
    explicit WhenModal(std::function<void(T*)> act) : act_(std::move(act)) {
        timer_.setInterval(5);
        connect(&timer_, &QTimer::timeout, this, [this] {
            auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!dialog || seen)
                return;
            if (Table::transactionOpen() && !qobject_cast<QProgressDialog*>(dialog))
                qFatal("a dialog came up inside a transaction: %s",
                       qPrintable(dialog->windowTitle()));
            seen = true;
            timer_.stop();
            act_(dialog);
        });
        timer_.start();
    }
    bool seen = false;

private:
    std::function<void(T*)> act_;
    QTimer timer_;
};

// A click in the middle of a widget.
inline void click(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// Answers the first file dialog that comes up as the user would: notes the
// file it proposed and the folder it opened in, then chooses `path` in it
// and clicks its accept button, or cancels when `path` is empty.
class FileDialogAnswer {
public:
    explicit FileDialogAnswer(const QString& path = {})
        : when_([this, path](QFileDialog* dialog) {
              proposed = dialog->selectedFiles().value(0);
              folder = dialog->directory().absolutePath();
              if (path.isEmpty()) {
                  dialog->reject();
                  return;
              }
              dialog->selectFile(path);
              click(dialog->findChild<QDialogButtonBox*>("buttonBox")->buttons().first());
          }) {}
    bool seen() const { return when_.seen; }
    // The proposed file's name, without its folder.
    QString proposedName() const { return QFileInfo(proposed).fileName(); }

    QString proposed; // with its folder
    QString folder;

private:
    WhenModal<QFileDialog> when_;
};

// Файл → Реквизиты... on the window, with the mouse; `act` works the dialog
// from its own event loop, and it is closed after that if still open.
inline void onRequisitesDialog(TMainForm& form, const std::function<void(QDialog*)>& act) {
    bool done = false;
    WhenModal<QDialog> when([&](QDialog* dialog) {
        QCOMPARE(dialog->objectName(), QString("RequisitesDialog"));
        act(dialog);
        done = true;
        if (dialog->isVisible())
            dialog->reject();
    });
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    clickFileMenuItem(form, "RequisitesAction");
    QTRY_VERIFY(done);
}

} // namespace gui
