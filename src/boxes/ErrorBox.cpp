/*
 * Shows errors and the delete question in modal boxes. showError makes the text and the advice
 * from an exception with the help of two callbacks kept for the whole program. They are asked only
 * about a DatabaseError; for other exceptions, or while a callback is unset, the text comes from
 * errors::messageOf and the advice stays empty.
 */
#include "boxes/ErrorBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

QString errorBoxText(const QString& message) {
    // Compares character codes: "a" (97) is above the full stop (46) and gets one, ")" (41) is
    // below and does not. The test for empty comes first because back() needs a character.
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

namespace {
// Made empty on the first call. Callers test it before use, since calling an empty std::function
// throws.
ErrorAdvice& adviceOf() {
    static ErrorAdvice advice;
    return advice;
}
ErrorWording& wordingOf() {
    static ErrorWording wording;
    return wording;
}
} // namespace

void showErrorBox(const QString& message, const QString& advice) {
    QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(),
                    errorBoxText(message), QMessageBox::Ok, QApplication::activeWindow());
    box.setObjectName(QStringLiteral("ErrorBox"));
    if (!advice.isEmpty())
        box.setInformativeText(advice);
    box.exec();
}

void setErrorAdvice(ErrorAdvice advice) {
    adviceOf() = std::move(advice);
}

void setErrorWording(ErrorWording wording) {
    wordingOf() = std::move(wording);
}

QString errorText(const std::exception& e) {
    const auto* db = dynamic_cast<const DatabaseError*>(&e);
    return db && wordingOf() ? wordingOf()(*db) : errors::messageOf(e);
}

void showError(const std::exception& e) {
    const auto* db = dynamic_cast<const DatabaseError*>(&e);
    showErrorBox(errorText(e), db && adviceOf() ? adviceOf()(*db) : QString());
}

bool confirmDelete(QWidget* parent, const QString& note) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"),
                    QStringLiteral("Delete record?"), QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("DeleteQuestion"));
    if (!note.isEmpty())
        box.setInformativeText(note);
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(ok);
    box.exec();
    // Esc or closing the box counts as the only button with the reject role, Cancel, so the answer
    // is then false.
    return box.clickedButton() == ok;
}
