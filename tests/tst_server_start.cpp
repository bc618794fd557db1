// A start that involves a server, driven through the real widgets: the
// restart offered after a new choice in «Файл → Подключение к серверу...»
// starts the program itself anew on the store chosen, and the password
// question of a start whose server asks for a password (label "server").
#include "FoodMain/Application.h"
#include "FoodMain/ServerDialog.h"
#include "FoodMain/ServerSettings.h"
#include "FoodMain/ServerStart.h"
#include "GuiHelpers.h"
#include "ServerFixture.h"
#include "sqlite/SqliteEngine.h"

#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <csignal>

using namespace gui;

namespace {

// Answers the modal widgets that come up one after another, each by the next
// answer: "box:TEXT" clicks the message box's button TEXT, "type:TEXT" types
// TEXT into an input dialog and presses Return, "escape" presses Escape in
// it. Keeps what each one said (a box's text, an input dialog's label).
class ModalScript : public QObject {
public:
    explicit ModalScript(QStringList answers) : answers_(std::move(answers)) {
        timer_.setInterval(5);
        connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
        timer_.start();
    }
    QStringList said;
    QStringList left() const { return answers_; }

private:
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == last_ || answers_.isEmpty())
            return;
        last_ = modal;
        const QString answer = answers_.takeFirst();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            said << box->text();
            for (QAbstractButton* b : box->buttons())
                if (answer == "box:" + b->text()) {
                    QTest::mouseClick(b, Qt::LeftButton);
                    return;
                }
            said << "no button for " + answer;
            box->reject();
        } else if (auto* input = qobject_cast<QInputDialog*>(modal)) {
            said << input->labelText();
            QLineEdit* edit = input->findChild<QLineEdit*>();
            QTRY_VERIFY(edit && edit->hasFocus());
            if (answer.startsWith("type:")) {
                typeText(answer.mid(5));
                QTest::keyClick(edit, Qt::Key_Return);
            } else {
                QTest::keyClick(edit, Qt::Key_Escape);
            }
        } else {
            said << "unexpected " + QString::fromLatin1(modal->metaObject()->className());
            modal->close();
        }
    }

    QStringList answers_;
    QTimer timer_;
    QPointer<QWidget> last_;
};

// The tables of the database, by another connection.
QStringList tablesOf(const ServerDatabase& db) {
    const auto c = servertest::connect(db.conninfo());
    const auto r =
        servertest::run(c.get(), "SELECT tablename FROM pg_tables WHERE schemaname = "
                                 "'public' AND tablename <> 'recipes_schema' ORDER BY 1");
    QStringList out;
    for (int i = 0; i < PQntuples(r.get()); ++i)
        out << servertest::value(r, i);
    return out;
}

} // namespace

class TestServerStart : public QObject {
    Q_OBJECT
    std::unique_ptr<ServerDatabase> db_;

private slots:
    void initTestCase() {
        if (const QString missing = servertest::missingServer(); !missing.isEmpty())
            QFAIL(qPrintable(missing));
    }
    void init() {
        serversettings::store(QString());
        db_ = std::make_unique<ServerDatabase>();
    }
    void cleanup() {
        serversettings::store(QString());
        db_.reset();
    }

    // The server chosen in the dialog, «Перезапустить» answered: the window
    // closes and the program starts again, the real executable with the
    // arguments it had less its place of tables, and opens the tables on
    // the server chosen (it makes them in the empty database), not in files.
    void restartOpensTheChosenServer() {
        QTemporaryDir exeDir;
        const QString exe = exeDir.filePath("recipes");
        QVERIFY(QFile::copy(RECIPES_EXE, exe));
        Window w;
        QVERIFY(!w.form->onServer());
        WhenModal<ServerDialog> drive([&](ServerDialog* d) {
            auto* server = d->findChild<QRadioButton*>("ServerChoice");
            QTest::mouseClick(server, Qt::LeftButton, {},
                              QPoint(server->height() / 2, server->height() / 2));
            auto* address = d->findChild<QLineEdit*>("ServerAddress");
            click(address);
            QTest::keyClicks(address, db_->conninfo());
            click(d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok));
        });
        BoxAnswerer restart("Перезапустить");
        clickFileMenuItem(w, "ServerConnectAction");
        QTRY_VERIFY(drive.seen);
        QTRY_COMPARE(restart.count(), 1);
        QVERIFY2(restart.texts.at(0).contains("Перезапустить программу сейчас?"),
                 qPrintable(restart.texts.at(0)));
        QTRY_VERIFY(!w.form->isVisible());
        QVERIFY(w.form->restartWanted());
        QCOMPARE(serversettings::stored(), db_->conninfo());
        QCOMPARE(tablesOf(*db_), QStringList());

        // What the window's run does as it ends, with the executable for the
        // test's: started with "--files" before, the new copy goes by the choice.
        qputenv("RECIPES_BENCH_FIRST_PAINT", "1"); // it quits once it has painted
        qint64 pid = 0;
        const bool started = restartProgram(exe, {"--files"}, &pid);
        qunsetenv("RECIPES_BENCH_FIRST_PAINT");
        QVERIFY(started);
        const bool ended = QTest::qWaitFor([&] { return ::kill(pid_t(pid), 0) != 0; }, 60000);
        if (!ended)
            ::kill(pid_t(pid), SIGKILL);
        QVERIFY2(ended, "the new copy did not end at its first paint");
        // The catalogue's tables and the organisation's details, made at the start.
        QCOMPARE(tablesOf(*db_), QStringList({"Dishes", "Organisation", "Products", "Recipes"}));
        QVERIFY(!QFileInfo::exists(exeDir.filePath("Tables/Products.db")));
    }

    // A role that signs in with a password over TCP, no password file: the
    // start says the server wants one, and offers the question.
    void passwordAtStart_data() {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("opened"); // "server", "files" or "" (quit)
        QTest::addColumn<int>("refusals");   // boxes that said the password was wrong
        const QString ask = "box:Ввести пароль...";
        QTest::newRow("right password")
            << QStringList{"box:OK", ask, "type:верный"} << "server" << 0;
        QTest::newRow("wrong, then right")
            << QStringList{"box:OK", ask, "type:неверный", "box:OK", ask, "type:верный"} << "server"
            << 1;
        QTest::newRow("prompt cancelled, then files")
            << QStringList{"box:OK", ask, "escape", "box:OK", "box:Работать с файлами"} << "files"
            << 0;
        QTest::newRow("wrong, then quit")
            << QStringList{"box:OK", ask, "type:неверный", "box:OK", "box:Выйти"} << "" << 1;
    }
    void passwordAtStart() {
        QFETCH(QStringList, answers);
        QFETCH(QString, opened);
        QFETCH(int, refusals);
        const auto admin = servertest::connect(db_->conninfo());
        const QString role = "pw_" + db_->name();
        servertest::run(admin.get(), "DO $$ BEGIN CREATE ROLE recipes_password_users; EXCEPTION "
                                     "WHEN duplicate_object THEN NULL; END $$");
        servertest::run(admin.get(), "DROP ROLE IF EXISTS " + role);
        servertest::run(admin.get(), "CREATE ROLE " + role +
                                         " LOGIN PASSWORD 'верный' IN ROLE recipes_password_users");
        servertest::run(admin.get(), "GRANT CREATE ON SCHEMA public TO " + role);
        QTemporaryDir home;
        const QString conninfo =
            db_->conninfo(role) + " host=127.0.0.1 passfile=" + home.filePath("pgpass");
        std::shared_ptr<Catalogue> tables;
        {
            ModalScript script(answers);
            tables = tablesForStart(conninfo);
            QVERIFY2(script.left().isEmpty(), qPrintable(script.left().join(", ")));
            const QStringList said = script.said;
            QVERIFY2(said.value(0).contains("требует пароль пользователя «" + role + "»"),
                     qPrintable(said.value(0)));
            QVERIFY2(said.value(1).startsWith("Таблицы на сервере не открыты"),
                     qPrintable(said.value(1)));
            QVERIFY2(said.value(2).contains(serversettings::withoutPassword(conninfo)),
                     qPrintable(said.value(2)));
            QCOMPARE(said.filter("не принял пароль пользователя «" + role + "»").size(), refusals);
            QVERIFY(said.filter(u"верный").isEmpty()); // the password is never shown
        }
        if (opened.isEmpty()) {
            QVERIFY(!tables);
        } else if (opened == "files") {
            QVERIFY(tables);
            QCOMPARE(&tables->engine(), &fileEngine());
        } else {
            QVERIFY(tables);
            QVERIFY(&tables->engine() != &fileEngine());
            QVERIFY2(tables->engine().whereabouts().contains(role),
                     qPrintable(tables->engine().whereabouts()));
        }
        tables.reset();
        QCOMPARE(serversettings::stored(), QString()); // nothing remembered on the way
        servertest::run(admin.get(), "DROP OWNED BY " + role);
        servertest::run(admin.get(), "DROP ROLE " + role);
    }
};

QTEST_MAIN(TestServerStart)
#include "tst_server_start.moc"
