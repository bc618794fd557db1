// «Файл»: where the tables are kept (the files or a server), moving the
// local tables onto a server, and a copy of the tables in use into files.
#include "FoodMain/FoodMain.h"
#include "FoodMain/ServerDialog.h"
#include "FoodMain/ServerSettings.h"
#include "boxes/ErrorBox.h"
#include "pg/ServerEngine.h"
#include "sqlite/SqliteEngine.h"
#include "transfer/TableCopy.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

// The object names matter: openSampleKitchen() finds the first two actions by them and disables
// them in the sample's window.
void TMainForm::addServerActions(QMenu* file) {
    const auto add = [this, file](const QString& name, const QString& text, auto&& action) {
        QAction* a = file->addAction(text);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, action);
    };
    add(QStringLiteral("ServerConnectAction"), QStringLiteral("Подключение к &серверу..."),
        [this] { chooseServer(); });
    add(QStringLiteral("CopyToServerAction"), QStringLiteral("Перенести таблицы на сер&вер..."),
        [this] {
            // The dialog starts from the stored connection, but accepting it stores nothing; that
            // is asked after the copy.
            ServerDialog dialog(ServerDialog::Purpose::CopyTarget, serversettings::stored(), this);
            if (dialog.exec() == QDialog::Accepted)
                copyTablesToServer(dialog.connection());
        });
    add(QStringLiteral("CopyToFilesAction"), QStringLiteral("Скопировать таблицы в &файлы..."),
        [this] {
            const QString dir = QFileDialog::getExistingDirectory(
                this,
                QStringLiteral("Папка для копии таблиц: пустая или новая (кнопка «Создать папку»)"),
                QDir::homePath());
            // Empty when the folder dialog was cancelled.
            if (!dir.isEmpty())
                copyTablesToFolder(dir);
        });
    file->addSeparator();
}

// The choice takes effect at the next start: the window's tables, their
// grids, the menu of dishes and any pending row all hang on the tables open
// now, and a start is the one place that opens tables and says what failed.
void TMainForm::chooseServer() {
    ServerDialog dialog(ServerDialog::Purpose::Choose, serversettings::stored(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // An empty connection is a choice too: it stands for the files on this computer.
    serversettings::store(dialog.connection());
    // The message is shown on the screen, so the password is taken out of the connection first.
    const QString where = dialog.connection().isEmpty()
                              ? QStringLiteral("в файлах на этом компьютере")
                              : QStringLiteral("на сервере «%1»")
                                    .arg(serversettings::withoutPassword(dialog.connection()));
    offerRestart(QStringLiteral("Со следующего запуска программа откроет таблицы %1.").arg(where));
}

void TMainForm::offerRestart(const QString& what) {
    QMessageBox box(QMessageBox::Question, QGuiApplication::applicationDisplayName(),
                    what + QStringLiteral(" Перезапустить программу сейчас?"),
                    QMessageBox::NoButton, this);
    box.setInformativeText(QStringLiteral("Перед перезапуском несохранённые строки сохраняются, "
                                          "как при закрытии окна."));
    QPushButton* now = box.addButton(QStringLiteral("Перезапустить"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Позже"), QMessageBox::RejectRole);
    box.exec();
    if (box.clickedButton() != now)
        return;
    // Raised before close(), so that it already holds while the window closes. If the close is
    // refused it comes down again, or a later ordinary close would pass for a restart.
    restartWanted_ = true;
    // A close the cook took back (a row to finish) is no restart.
    if (!close())
        restartWanted_ = false;
}

// Texts still in the controls go into the tables first, since checkBrowseMode() can store only
// what a table already holds. The first failure ends the round and gives false, and the tables
// after it are not reached. Tables not open, such as a menu whose file does not exist yet, are
// passed over.
bool TMainForm::storePending() {
    if (!takeTypedTexts())
        return false;
    return guarded([this] {
        for (Table* table : {&RecipesTbl, &ProductsTbl, &DishesTbl, &tables_->MenuTbl})
            if (table->isOpen())
                table->checkBrowseMode();
        for (Table* table : tables_->costingTables())
            if (table->isOpen())
                table->checkBrowseMode();
    });
}

// Copies from the file engine even when the window works on a server: it is the local tables that
// move. True means the copy was made, whatever is answered afterwards about working on the server.
bool TMainForm::copyTablesToServer(const QString& conninfo) {
    if (refused() || !storePending())
        return false;
    // Declared outside the guarded step because the message below still asks the server for its
    // whereabouts.
    std::unique_ptr<TableEngine> server;
    std::vector<transfer::TableCount> counts;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool done = guarded([&] {
        server = connectServer(conninfo);
        counts = transfer::copyTables(transfer::Place{&fileEngine(), tablesDir()},
                                      transfer::Place{server.get(), tablesDir()});
    });
    // Runs after success and failure alike, before the result is looked at: override cursors
    // stack, and one left behind would keep the wait cursor over the whole program.
    QApplication::restoreOverrideCursor();
    if (!done)
        return false;
    const QString lines = transfer::countLines(counts).join(u'\n');
    QMessageBox box(
        QMessageBox::Question, QGuiApplication::applicationDisplayName(),
        QStringLiteral("Таблицы перенесены: %1.\n\n%2").arg(server->whereabouts(), lines),
        QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("CopiedToServer"));
    box.setInformativeText(QStringLiteral("Работать с таблицами на этом сервере? Файлы на этом "
                                          "компьютере остаются как были."));
    QPushButton* go = box.addButton(QStringLiteral("Работать на сервере"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Остаться с файлами"), QMessageBox::RejectRole);
    box.exec();
    // Only this button switches the program over. With any other answer the copy stays on the
    // server, and the stored connection is as it was.
    if (box.clickedButton() == go) {
        serversettings::store(conninfo);
        offerRestart(QStringLiteral("Со следующего запуска программа откроет таблицы на "
                                    "сервере."));
    }
    return true;
}

// Copies the tables in use, from files or from a server, unlike copyTablesToServer(), which reads
// the local files. The choice of where the program works is not touched, so no restart is offered.
bool TMainForm::copyTablesToFolder(const QString& dir) {
    if (refused() || !storePending())
        return false;
    std::vector<transfer::TableCount> counts;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool done = guarded([&] {
        // Inside the guarded step, so a folder that cannot be made ends the work before any table
        // is copied.
        transfer::makeFolder(dir);
        counts = transfer::copyTables(transfer::Place{&tables_->engine(), tablesDir()},
                                      transfer::Place{&fileEngine(), dir});
    });
    QApplication::restoreOverrideCursor();
    if (!done)
        return false;
    QMessageBox box(
        QMessageBox::Information, QGuiApplication::applicationDisplayName(),
        QStringLiteral("Таблицы скопированы в папку %1.\n\n%2")
            .arg(QDir::toNativeSeparators(dir), transfer::countLines(counts).join(u'\n')),
        QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("CopiedToFiles"));
    box.exec();
    return true;
}
