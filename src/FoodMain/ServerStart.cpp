#include "FoodMain/ServerStart.h"

#include "FoodMain/ErrorAdvice.h"
#include "FoodMain/ServerSettings.h"
#include "boxes/ErrorBox.h"
#include "filedialogs/QtTranslations.h"
#include "pg/ServerEngine.h"
#include "sqlite/SqliteEngine.h"

#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

enum class Next { Files, Password, Quit };

Next askWhatNext() {
    QMessageBox box(QMessageBox::Question, QGuiApplication::applicationDisplayName(),
                    QStringLiteral("Таблицы на сервере не открыты. Работать с таблицами в файлах "
                                   "на этом компьютере?"));
    box.setObjectName(QStringLiteral("ServerFailedQuestion"));
    box.setInformativeText(QStringLiteral("На сервере ничего не изменено. Файлы открываются "
                                          "только на этот раз: подключение, сохранённое в "
                                          "«Файл → Подключение к серверу...», не меняется."));
    QPushButton* files =
        box.addButton(QStringLiteral("Работать с файлами"), QMessageBox::AcceptRole);
    QPushButton* password =
        box.addButton(QStringLiteral("Ввести пароль..."), QMessageBox::ActionRole);
    QPushButton* quit = box.addButton(QStringLiteral("Выйти"), QMessageBox::RejectRole);
    box.setDefaultButton(files);
    box.setEscapeButton(quit);
    box.exec();
    if (box.clickedButton() == files)
        return Next::Files;
    if (box.clickedButton() == password)
        return Next::Password;
    return Next::Quit;
}

// No window and no row exist yet: what to do is to try again or choose.
QString startAdvice(const DatabaseError& error) {
    if (error.kind() == DatabaseError::Kind::Lost)
        return QStringLiteral("Проверьте сеть и что сервер работает, затем запустите программу "
                              "снова или работайте пока с таблицами в файлах.");
    return errorAdvice(error);
}

} // namespace

std::shared_ptr<Catalogue> tablesForStart(const QString& conninfo) {
    if (conninfo.trimmed().isEmpty())
        return std::make_shared<Catalogue>(fileEngine());
    setErrorAdvice(errorAdvice);
    installQtTranslations(); // the boxes and the password prompt come before any window
    QString attempt = conninfo.trimmed();
    for (;;) {
        try {
            return std::make_shared<Catalogue>(connectServer(attempt));
        } catch (const DatabaseError& e) {
            showErrorBox(e.message(), startAdvice(e));
        }
        switch (askWhatNext()) {
        case Next::Files:
            return std::make_shared<Catalogue>(fileEngine());
        case Next::Quit:
            return nullptr;
        case Next::Password: {
            bool ok = false;
            const QString password =
                QInputDialog::getText(nullptr, QGuiApplication::applicationDisplayName(),
                                      QStringLiteral("Пароль для подключения к серверу\n%1:")
                                          .arg(serversettings::withoutPassword(conninfo)),
                                      QLineEdit::Password, QString(), &ok);
            if (ok)
                attempt = serversettings::withPassword(conninfo, password);
            break;
        }
        }
    }
}
