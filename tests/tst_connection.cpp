// Where the tables are kept, as the window and the program's settings see it
// without a server: the remembered connection (never its password), the
// connection dialog driven by the keyboard and the mouse, the status bar,
// and the advice under a server's errors.
#include "FoodMain/ErrorAdvice.h"
#include "FoodMain/ServerDialog.h"
#include "FoodMain/ServerSettings.h"
#include "FoodMain/ServerStart.h"
#include "GuiHelpers.h"
#include "boxes/ErrorBox.h"
#include "settings/Settings.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QStatusBar>

using namespace gui;

namespace {

template <typename T> T* child(QWidget* parent, const char* name) {
    T* w = parent->findChild<T*>(QString::fromLatin1(name));
    if (!w)
        qFatal("no widget %s", name);
    return w;
}

QPushButton* dialogButton(QDialog* dialog, QDialogButtonBox::StandardButton which) {
    return dialog->findChild<QDialogButtonBox*>()->button(which);
}

// A radio button takes a click on its mark.
void clickMark(QRadioButton* b) {
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(b->height() / 2, b->height() / 2));
}

} // namespace

class TestConnection : public QObject {
    Q_OBJECT
private slots:
    void init() { serversettings::store(QString()); }

    void withoutPassword_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<bool>("hadPassword");
        QTest::newRow("URI, user and password") << "postgresql://cook:secret@db.local/recipes"
                                                << "postgresql://cook@db.local/recipes" << true;
        QTest::newRow("URI, encoded password, port, parameters")
            << "postgres://cook:p%40ss@db.local:5433/recipes?sslmode=require"
            << "postgres://cook@db.local:5433/recipes?sslmode=require" << true;
        QTest::newRow("URI, password among the parameters")
            << "postgresql://cook@db.local/recipes?password=secret&sslmode=require"
            << "postgresql://cook@db.local/recipes?sslmode=require" << true;
        QTest::newRow("URI, password the only parameter")
            << "postgresql://db.local/recipes?password=secret"
            << "postgresql://db.local/recipes" << true;
        QTest::newRow("URI, several hosts") << "postgresql://cook:secret@h1:5432,h2:5433/recipes"
                                            << "postgresql://cook@h1:5432,h2:5433/recipes" << true;
        QTest::newRow("URI, socket folder as a parameter")
            << "postgresql:///recipes?host=/var/run/postgresql&password=x"
            << "postgresql:///recipes?host=/var/run/postgresql" << true;
        // libpq reads no password there: nothing secret to take out.
        QTest::newRow("URI, empty password") << "postgresql://cook:@host/db"
                                             << "postgresql://cook:@host/db" << false;
        QTest::newRow("URI, no password") << "postgresql://cook@db.local/recipes"
                                          << "postgresql://cook@db.local/recipes" << false;
        QTest::newRow("URI, @ in the path only") << "postgresql://db.local/re@cipes"
                                                 << "postgresql://db.local/re@cipes" << false;
        QTest::newRow("key=value") << "host=db.local dbname=recipes user=cook password=secret"
                                   << "host=db.local dbname=recipes user=cook" << true;
        QTest::newRow("key = 'quoted value' with escapes") << "password = 'a b\\' c' host=db.local"
                                                           << "host=db.local" << true;
        QTest::newRow("empty quoted password") << "host=db.local password='' dbname=r"
                                               << "host=db.local dbname=r" << true;
        QTest::newRow("password file is no password")
            << "host=db.local passfile=/home/cook/.pgpass"
            << "host=db.local passfile=/home/cook/.pgpass" << false;
        QTest::newRow("quoted blank in another value") << "host='db local' password=x"
                                                       << "host='db local'" << true;
        QTest::newRow("service") << "service=kitchen"
                                 << "service=kitchen" << false;
        // Every secret libpq knows, however it is spelled.
        QTest::newRow("sslpassword") << "host=db.local sslpassword=secret sslkey=/k.pem"
                                     << "host=db.local sslkey=/k.pem" << true;
        QTest::newRow("URI, sslpassword") << "postgresql://db.local/r?sslpassword=secret"
                                          << "postgresql://db.local/r" << true;
        QTest::newRow("URI, percent-encoded keyword")
            << "postgresql://cook@db.local/r?pass%77ord=secret&sslmode=require"
            << "user=cook dbname=r host=db.local sslmode=require" << true;
        QTest::newRow("URI, percent-encoded password") << "postgresql://cook:se%63ret@db.local/r"
                                                       << "postgresql://cook@db.local/r" << true;
        QTest::newRow("keyword in capitals") << "host=db.local PASSWORD=secret"
                                             << "" << false;
        QTest::newRow("password in another value")
            << "host=db.local options='-c password=x'"
            << "host=db.local options='-c password=x'" << false;
        QTest::newRow("unreadable") << "host='db.local password=secret"
                                    << "" << false;
    }

    // What is kept of a connection has no password, whichever way it was written.
    void withoutPassword() {
        QFETCH(QString, given);
        QFETCH(QString, kept);
        QFETCH(bool, hadPassword);
        QCOMPARE(serversettings::withoutPassword(given), kept);
        QCOMPARE(serversettings::hasPassword(given), hadPassword);
        QVERIFY(!serversettings::hasPassword(kept));

        serversettings::store(given);
        QCOMPARE(serversettings::stored(), kept);
        ProgramSettings settings;
        settings.sync();
        QFile file(settings.fileName());
        const QByteArray written = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        QVERIFY(!written.contains("secret"));
        QVERIFY(written.toLower().count("password") == kept.toLower().count("password"));
    }

    // A password typed at the start goes into this run's connection only,
    // in the form libpq reads, and comes out again whole.
    void passwordForThisRun_data() {
        QTest::addColumn<QString>("conninfo");
        QTest::addColumn<QString>("expected");
        QTest::newRow("URI") << "postgresql://cook@db.local/recipes"
                             << "postgresql://cook@db.local/recipes?password=a%20b%27%5C%26";
        QTest::newRow("URI with parameters")
            << "postgresql://cook@db.local/recipes?sslmode=require"
            << "postgresql://cook@db.local/recipes?sslmode=require&password=a%20b%27%5C%26";
        QTest::newRow("key=value") << "host=db.local user=cook"
                                   << "host=db.local user=cook password='a b\\'\\\\&'";
    }
    void passwordForThisRun() {
        QFETCH(QString, conninfo);
        QFETCH(QString, expected);
        const QString with = serversettings::withPassword(conninfo, "a b'\\&");
        QCOMPARE(with, expected);
        QVERIFY(serversettings::hasPassword(with));
        QCOMPARE(serversettings::withoutPassword(with), conninfo);
    }

    // On files the status bar names the folder of the tables, and keeps it
    // there when a message comes and goes.
    void statusLabelOnFiles() {
        Window w;
        auto* label = w.form->statusBar()->findChild<QLabel*>("StoreLabel");
        QVERIFY(label);
        QVERIFY(label->isVisible());
        const QString folder = QDir::toNativeSeparators(w.form->tablesDir());
        QCOMPARE(label->text(), "Таблицы: " + folder);
        QVERIFY(!w.form->onServer());
        QCOMPARE(w.form->tablesPlace(), folder);
        QVERIFY(QFileInfo(w.form->tablesDir()).isDir());
        w.form->statusBar()->showMessage("Смета сохранена");
        QCOMPARE(label->text(), "Таблицы: " + folder);
        QVERIFY(label->isVisible());
    }

    // «Файл → Подключение к серверу...»: the server chosen with the mouse,
    // its connection typed, «Проверить» says why it fails, OK keeps it without
    // the password and asks about a restart, «Позже» leaves the window as it was.
    void chooseServerInDialog() {
        Window w;
        QString checked, note;
        bool addressEnabledAtFirst = true;
        WhenModal<ServerDialog> drive([&](ServerDialog* d) {
            QCOMPARE(d->objectName(), QString("ServerConnection"));
            auto* files = child<QRadioButton>(d, "FilesChoice");
            auto* server = child<QRadioButton>(d, "ServerChoice");
            auto* address = child<QLineEdit>(d, "ServerAddress");
            QVERIFY(files->isChecked());
            addressEnabledAtFirst = address->isEnabled();
            clickMark(server);
            QVERIFY(server->isChecked());
            QVERIFY(address->isEnabled());
            click(address);
            QTest::keyClicks(address, "postgresql://cook:secret@127.0.0.1:1/recipes");
            click(child<QPushButton>(d, "ServerCheckButton"));
            checked = child<QLabel>(d, "ServerCheckResult")->text();
            note = child<QLabel>(d, "PasswordNote")->text();
            click(dialogButton(d, QDialogButtonBox::Ok));
        });
        BoxAnswerer later("Позже");
        clickFileMenuItem(w, "ServerConnectAction");
        QTRY_VERIFY(drive.seen);
        QTRY_COMPARE(later.count(), 1);
        QVERIFY(!addressEnabledAtFirst);
        QVERIFY2(checked.startsWith("Не удалось подключиться: "), qPrintable(checked));
        QVERIFY(checked.size() > QString("Не удалось подключиться: ").size());
        QVERIFY(note.contains("~/.pgpass"));
        QVERIFY2(later.texts.at(0).contains("postgresql://cook@127.0.0.1:1/recipes"),
                 qPrintable(later.texts.at(0)));
        QVERIFY(later.texts.at(0).contains("Перезапустить программу сейчас?"));
        QCOMPARE(serversettings::stored(), QString("postgresql://cook@127.0.0.1:1/recipes"));
        // Nothing else changes: the window stays on its files.
        QVERIFY(w.form->isVisible());
        QVERIFY(!w.form->restartWanted());
        QVERIFY(w.form->ProductsTbl.isOpen());
        QVERIFY(!w.form->onServer());
    }

    // A connection libpq cannot read is refused on OK with libpq's reason,
    // the dialog staying open and nothing kept.
    void unreadableConnectionRefused() {
        ServerDialog dialog(ServerDialog::Purpose::Choose, QString());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        clickMark(child<QRadioButton>(&dialog, "ServerChoice"));
        auto* address = child<QLineEdit>(&dialog, "ServerAddress");
        click(address);
        QTest::keyClicks(address, "host='db.local password=secret");
        click(dialogButton(&dialog, QDialogButtonBox::Ok));
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        const QString said = child<QLabel>(&dialog, "ServerCheckResult")->text();
        QVERIFY2(said.startsWith("Эту строку подключения не прочитать: ") &&
                     said.size() > QString("Эту строку подключения не прочитать: ").size(),
                 qPrintable(said));
        QCOMPARE(serversettings::stored(), QString());
    }

    // Back to the files, by the keyboard: the stored server is offered, the
    // files picked, OK; the remembered connection is gone.
    void backToFilesByKeyboard() {
        serversettings::store("host=db.local dbname=recipes password=secret");
        Window w;
        QString offered;
        bool serverPicked = false;
        WhenModal<ServerDialog> drive([&](ServerDialog* d) {
            offered = child<QLineEdit>(d, "ServerAddress")->text();
            serverPicked = child<QRadioButton>(d, "ServerChoice")->isChecked();
            auto* files = child<QRadioButton>(d, "FilesChoice");
            auto* server = child<QRadioButton>(d, "ServerChoice");
            QTRY_COMPARE(QApplication::focusWidget(), child<QLineEdit>(d, "ServerAddress"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), server);
            QTest::keyClick(server, Qt::Key_Up);
            QVERIFY(files->isChecked());
            QVERIFY(!child<QLineEdit>(d, "ServerAddress")->isEnabled());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        BoxAnswerer later("Позже");
        clickFileMenuItem(w, "ServerConnectAction");
        QTRY_VERIFY(drive.seen);
        QTRY_COMPARE(later.count(), 1);
        QCOMPARE(offered, QString("host=db.local dbname=recipes"));
        QVERIFY(serverPicked);
        QVERIFY(later.texts.at(0).contains("в файлах на этом компьютере"));
        QCOMPARE(serversettings::stored(), QString());
    }

    // Escape leaves everything as it was; OK with no connection typed stays
    // in the dialog and says what is missing.
    void cancelAndEmpty() {
        serversettings::store("service=kitchen");
        Window w;
        QString said;
        bool stillOpen = false;
        WhenModal<ServerDialog> drive([&](ServerDialog* d) {
            auto* address = child<QLineEdit>(d, "ServerAddress");
            click(address);
            address->selectAll();
            QTest::keyClick(address, Qt::Key_Delete);
            click(dialogButton(d, QDialogButtonBox::Ok));
            said = child<QLabel>(d, "ServerCheckResult")->text();
            stillOpen = d->isVisible();
            QTest::keyClicks(address, "service=other");
            QTest::keyClick(address, Qt::Key_Escape);
        });
        BoxAnswerer none("Позже");
        clickFileMenuItem(w, "ServerConnectAction");
        QTRY_VERIFY(drive.seen);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(stillOpen);
        QCOMPARE(said, QString("Введите строку подключения к серверу."));
        QCOMPARE(none.count(), 0);
        QCOMPARE(serversettings::stored(), QString("service=kitchen"));
    }

    // A start whose server does not answer says so without talking of a
    // window or a row (there are none yet), then asks what to do; «Выйти»
    // opens nothing.
    void startWithTheServerAway() {
        QTemporaryDir socketDir; // no server listens here
        BoxAnswerer quit("Выйти");
        const auto tables = tablesForStart(
            QString("host=%1 port=5 dbname=kitchen connect_timeout=3").arg(socketDir.path()));
        QVERIFY(!tables);
        QCOMPARE(quit.count(), 2);
        QCOMPARE(quit.icons.at(0), QMessageBox::Critical);
        QVERIFY2(quit.details.at(0).contains("запустите программу снова"),
                 qPrintable(quit.details.at(0)));
        QVERIFY2(!quit.details.at(0).contains("в окне"), qPrintable(quit.details.at(0)));
        QCOMPARE(quit.icons.at(1), QMessageBox::Question);
        QVERIFY2(quit.details.at(1).contains("только на этот раз"), qPrintable(quit.details.at(1)));
    }

    // The two kinds of a server's errors say what to do under their text.
    void serverErrorAdvice_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("advice");
        QTest::newRow("lost") << int(DatabaseError::Kind::Lost)
                              << "Проверьте сеть и что сервер работает, затем повторите: на "
                                 "сервере ничего не изменено. Если вы правили строку, она "
                                 "осталась в окне несохранённой.";
        QTest::newRow("denied") << int(DatabaseError::Kind::Denied)
                                << "Проверьте имя пользователя и пароль (~/.pgpass) или "
                                   "попросите администратора базы дать этому пользователю "
                                   "права на таблицы.";
    }
    void serverErrorAdvice() {
        QFETCH(int, kind);
        QFETCH(QString, advice);
        Window w;
        BoxAnswerer ok("OK");
        guarded(
            [&] { throw DatabaseError(DatabaseError::Kind(kind), "Сервер db.local недоступен"); });
        QTRY_COMPARE(ok.count(), 1);
        QCOMPARE(ok.texts.at(0), QString("Сервер db.local недоступен."));
        QCOMPARE(ok.details.at(0), advice);
    }
};

QTEST_MAIN(TestConnection)
#include "tst_connection.moc"
