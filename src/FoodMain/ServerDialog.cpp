#include "FoodMain/ServerDialog.h"

#include "pg/ConnInfo.h"

#include "errors/DatabaseError.h"
#include "pg/ServerEngine.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
QString reach(const QString& conninfo) {
    return connectServer(conninfo)->whereabouts();
}
} // namespace

ServerDialog::ServerDialog(Purpose purpose, const QString& current, QWidget* parent)
    : QDialog(parent), purpose_(purpose), check_(reach) {
    setObjectName(QStringLiteral("ServerConnection"));
    const bool choose = purpose == Purpose::Choose;
    setWindowTitle(choose ? QStringLiteral("Подключение к серверу")
                          : QStringLiteral("Перенести таблицы на сервер"));
    auto* layout = new QVBoxLayout(this);

    if (choose) {
        files_ = new QRadioButton(QStringLiteral("Таблицы в &файлах на этом компьютере"), this);
        files_->setObjectName(QStringLiteral("FilesChoice"));
        server_ = new QRadioButton(QStringLiteral("Таблицы на &сервере PostgreSQL"), this);
        server_->setObjectName(QStringLiteral("ServerChoice"));
        layout->addWidget(files_);
        layout->addWidget(server_);
    } else {
        auto* intro = new QLabel(QStringLiteral("Таблицы с этого компьютера будут скопированы в "
                                                "пустую базу данных на сервере одной "
                                                "транзакцией: целиком или никак."),
                                 this);
        intro->setWordWrap(true);
        layout->addWidget(intro);
    }

    auto* grid = new QGridLayout;
    auto* label = new QLabel(QStringLiteral("Строка &подключения:"), this);
    address_ = new QLineEdit(current, this);
    address_->setObjectName(QStringLiteral("ServerAddress"));
    address_->setPlaceholderText(QStringLiteral("postgresql://повар@сервер/recipes"));
    address_->setMinimumWidth(360);
    label->setBuddy(address_);
    checkButton_ = new QPushButton(QStringLiteral("Про&верить"), this);
    checkButton_->setObjectName(QStringLiteral("ServerCheckButton"));
    checkButton_->setAutoDefault(false);
    grid->addWidget(label, 0, 0);
    grid->addWidget(address_, 0, 1);
    grid->addWidget(checkButton_, 0, 2);
    layout->addLayout(grid);

    result_ = new QLabel(this);
    result_->setObjectName(QStringLiteral("ServerCheckResult"));
    result_->setWordWrap(true);
    result_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(result_);

    auto* note = new QLabel(
        QStringLiteral("Строка подключения libpq: «postgresql://пользователь@сервер/база» или "
                       "«host=сервер dbname=база user=пользователь». Пароль программа не "
                       "хранит и из строки его убирает: его даёт файл паролей libpq "
                       "(~/.pgpass), а если его там нет, программа спросит пароль при запуске."),
        this);
    note->setObjectName(QStringLiteral("PasswordNote"));
    note->setWordWrap(true);
    layout->addWidget(note);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)
        ->setText(choose ? QStringLiteral("ОК") : QStringLiteral("Перенести"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &ServerDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ServerDialog::reject);
    connect(checkButton_, &QPushButton::clicked, this, [this] { checkConnection(); });
    connect(address_, &QLineEdit::textEdited, this, [this] { result_->clear(); });
    if (choose) {
        (current.trimmed().isEmpty() ? files_ : server_)->setChecked(true);
        connect(files_, &QRadioButton::toggled, this, [this] { updateEnabled(); });
    }
    updateEnabled();
    address_->setFocus();
}

QString ServerDialog::connection() const {
    if (files_ && files_->isChecked())
        return {};
    return address_->text().trimmed();
}

void ServerDialog::updateEnabled() {
    const bool server = !files_ || !files_->isChecked();
    address_->setEnabled(server);
    checkButton_->setEnabled(server);
    if (server && isVisible())
        address_->setFocus();
}

void ServerDialog::checkConnection() {
    const QString conninfo = address_->text().trimmed();
    if (conninfo.isEmpty()) {
        result_->setText(QStringLiteral("Введите строку подключения к серверу."));
        return;
    }
    result_->setText(QStringLiteral("Подключение…"));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString text;
    try {
        text = QStringLiteral("Подключение установлено: %1.").arg(check_(conninfo));
    } catch (const std::exception& e) {
        text = QStringLiteral("Не удалось подключиться: %1").arg(errors::messageOf(e));
    }
    QApplication::restoreOverrideCursor();
    result_->setText(text);
}

void ServerDialog::accept() {
    if ((!files_ || server_->isChecked()) && address_->text().trimmed().isEmpty()) {
        result_->setText(QStringLiteral("Введите строку подключения к серверу."));
        address_->setFocus();
        return;
    }
    QString error;
    if ((!files_ || server_->isChecked()) && !conninfo::parse(address_->text().trimmed(), &error)) {
        result_->setText(QStringLiteral("Эту строку подключения не прочитать: %1").arg(error));
        address_->setFocus();
        return;
    }
    QDialog::accept();
}
