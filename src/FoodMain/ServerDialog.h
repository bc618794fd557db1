#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Where the tables are kept: the files on this computer or a PostgreSQL
// server, reached by a libpq connection string or URI. «Проверить» tries
// the connection and says what came of it; OK takes the choice (the caller
// keeps it, without a password). For moving the tables onto a server the
// same dialog asks only for the server.
class ServerDialog : public QDialog {
    Q_OBJECT
public:
    enum class Purpose { Choose, CopyTarget };
    // Tries a connection: says where it reached (the server's whereabouts),
    // or throws a DatabaseError with the reason.
    using Check = std::function<QString(const QString& conninfo)>;

    ServerDialog(Purpose purpose, const QString& current, QWidget* parent = nullptr);

    // The connection chosen as typed (a password included); empty: the files.
    QString connection() const;
    // Replaces the check (a connection to the server by default).
    void setCheck(Check check) { check_ = std::move(check); }

    void accept() override;

private:
    void checkConnection();
    void updateEnabled();

    Purpose purpose_;
    Check check_;
    QRadioButton* files_ = nullptr;
    QRadioButton* server_ = nullptr;
    QLineEdit* address_ = nullptr;
    QPushButton* checkButton_ = nullptr;
    QLabel* result_ = nullptr;
};
