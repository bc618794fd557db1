/*
 * Turns a database error into advice for the cook. The error's kind picks the text; for a required
 * field left empty, the field's name picks it through a helper, and for a conflict the wording is
 * delegated to conflicttext. The main window installs errorAdvice as the error box's advice and
 * calls errorWording with its grids' column titles.
 */
#include "FoodMain/ErrorAdvice.h"

#include "dbctrls/FieldText.h"
#include "kitchen/Definitions.h"

namespace {

// Begins with a space and a conjunction and ends with the full stop, so the text before it must be
// an unfinished sentence.
const QString cancel = QStringLiteral(" или нажмите Esc, чтобы отменить правку.");

// Only the field's name is compared, not its table, so the first match wins. Fields filled from a
// selector are answered with where to pick; typed ones also offer Esc.
QString requiredAdvice(const QString& field) {
    using namespace kitchen;
    if (field == recipe::Product)
        return QStringLiteral("Выберите продукт в «Задать продукт:».");
    if (field == product::Unit)
        return QStringLiteral("Выберите единицу в «Задать единицу:».");
    if (field == dish::Category)
        return QStringLiteral("Выберите категорию в «Задать категорию:».");
    if (field == recipe::Dish)
        return QStringLiteral("Выберите блюдо в списке блюд и добавьте ингредиент снова.");
    if (field == product::Name || field == dish::Name)
        return QStringLiteral("Введите название") + cancel;
    if (field == product::Price)
        return QStringLiteral("Введите цену продукта") + cancel;
    if (field == dish::Portions)
        return QStringLiteral("Введите число порций блюда") + cancel;
    if (field == recipe::Count)
        return QStringLiteral("Введите количество продукта") + cancel;
    // A field not listed above is shown by its name in the table, not by a column title.
    return QStringLiteral("Заполните поле «%1»").arg(field) + cancel;
}

} // namespace

QString errorAdvice(const DatabaseError& error) {
    switch (error.kind()) {
    case DatabaseError::Kind::Required:
        return requiredAdvice(error.field());
    case DatabaseError::Kind::KeyViolation:
        return QStringLiteral("Такое название уже есть: введите другое") + cancel;
    case DatabaseError::Kind::Lost:
        return QStringLiteral("Проверьте сеть и что сервер работает, затем повторите: на сервере "
                              "ничего не изменено. Если вы правили строку, она осталась в окне "
                              "несохранённой.");
    case DatabaseError::Kind::Conflict:
        return conflicttext::advice(error);
    case DatabaseError::Kind::Denied:
        return QStringLiteral("Проверьте имя пользователя и пароль (~/.pgpass) или попросите "
                              "администратора базы дать этому пользователю права на таблицы.");
    default:
        // The other kinds say what happened in the cook's words already.
        return {};
    }
}

QString errorWording(const DatabaseError& error, const conflicttext::Titles& titles) {
    // The separator is asked for on each call, so the numbers follow the current setting.
    return conflicttext::text(error, titles, fieldtext::decimalSeparator());
}
