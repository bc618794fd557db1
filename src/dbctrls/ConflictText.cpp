/*
 * Puts a row conflict into words for the user. Titles supplies column names as the grid shows
 * them, text() lists field by field what was typed and what is stored, and advice() says what can
 * be done next. Both work from the RowConflict found in the error; without one, text() falls back
 * to the error's own message and advice() is empty.
 */
#include "dbctrls/ConflictText.h"

#include "boxes/ErrorBox.h"
#include "dbctrls/DBGrid.h"
#include "dbctrls/FieldText.h"
#include "store/RowConflict.h"

#include <QStringList>

namespace conflicttext {

void Titles::addGrid(const DBGrid& grid) {
    const DBGridModel* model = grid.gridModel();
    if (!model || !model->dataSource())
        return;
    const QString table = model->dataSource()->table().name();
    for (int c = 0; c < model->columnCount(); ++c) {
        // Columns without a title are left out, so that of() falls back to the field's name for
        // them.
        const GridColumn& column = model->column(c);
        if (!column.field.isEmpty() && !column.title.isEmpty())
            add(table, column.field, column.title);
    }
}

void Titles::add(const QString& table, const QString& field, const QString& title) {
    // The table is part of the key, as two tables may share a field name. Adding the same pair
    // again replaces its title.
    titles_.insert(table + u'/' + field, title);
}

QString Titles::of(const QString& table, const QString& field) const {
    return titles_.value(table + u'/' + field, field);
}

namespace {

QString valueText(const RowConflict::Field& f, const Value& v, QChar decimal) {
    // Set apart from an empty string, which shows as «».
    if (v.isNull())
        return QStringLiteral("(пусто)");
    if (f.type == FieldType::String)
        return QStringLiteral("«%1»").arg(v.asString());
    return fieldtext::display(v, f.type, decimal);
}

// One line about a field, or nothing when there is nothing to tell of it.
QString fieldLine(const RowConflict& c, const RowConflict::Field& f, const QString& title,
                  QChar decimal) {
    const QString there = c.byProgram ? QStringLiteral("другая программа сохранила")
                                      : QStringLiteral("на другом рабочем месте сохранено");
    const auto value = [&](const Value& v) { return valueText(f, v, decimal); };
    // Typed values matter when a row was being posted; for any other change the lines tell just
    // what happened on the other side.
    const bool typed = c.change == RowConflict::Change::Post && RowConflict::typedHere(f);
    // A row that is gone has no stored value to set against the typed one, so this comes before
    // the comparisons.
    if (c.gone)
        return typed ? QStringLiteral("%1: введено %2").arg(title, value(f.typed)) : QString();
    // The cases narrow step by step: here both sides agree, next the typed value lost to one saved
    // elsewhere, then it lost though the field was not changed there. A typed "%2" stays as it is,
    // since arg() fills all the places at once.
    if (typed && !c.lost(f))
        return QStringLiteral("%1: введено %2, %3 то же").arg(title, value(f.typed), there);
    if (typed && c.changedThere(f))
        return QStringLiteral("%1: введено %2, %3 %4")
            .arg(title, value(f.typed), there, value(f.stored));
    if (typed)
        return QStringLiteral("%1: введено %2, в таблице осталось %3")
            .arg(title, value(f.typed), value(f.stored));
    // Not typed here but changed elsewhere: the value read earlier is shown as the one replaced.
    if (c.changedThere(f))
        return QStringLiteral("%1: %2 %3 вместо %4")
            .arg(title, there, value(f.stored), value(f.read));
    return {};
}

} // namespace

QString text(const DatabaseError& error, const Titles& titles, QChar decimal) {
    const RowConflict* c = rowConflict(error);
    if (!c)
        return error.message();
    QStringList lines;
    for (const RowConflict::Field& f : c->fields) {
        const QString line = fieldLine(*c, f, titles.of(c->table, f.name), decimal);
        if (!line.isEmpty())
            lines << line;
    }
    // A conflict with nothing to tell about its fields shows the plain message, without a dangling
    // line break.
    if (lines.isEmpty())
        return error.message();
    return errorBoxText(error.message()) + u'\n' + lines.join(QStringLiteral(".\n"));
}

QString advice(const DatabaseError& error) {
    const RowConflict* c = rowConflict(error);
    if (!c)
        return {};
    // Deletion is settled first: the counting of lost values below is about typed input, which a
    // deletion has none of to enter again.
    if (c->change == RowConflict::Change::Delete)
        return c->gone ? QString()
                       : QStringLiteral("В строке то, что сохранено сейчас; если она не нужна, "
                                        "удалите её снова.");
    if (c->gone)
        return QStringLiteral("Если строка нужна, добавьте её снова.");
    // Counts the typed values that were not kept: none needs no advice to enter them again, and
    // one or several choose the singular or plural wording.
    int lost = 0;
    for (const RowConflict::Field& f : c->fields)
        lost += c->lost(f) ? 1 : 0;
    // The row has left the filtered view, so the user is told to find it before entering anything
    // again.
    if (!c->shown)
        return lost == 0 ? QStringLiteral("Строка теперь не показана здесь: она больше не "
                                          "подходит к отбору.")
                         : QStringLiteral("Строка теперь не показана здесь: она больше не "
                                          "подходит к отбору. Если введённое нужно, найдите "
                                          "строку и введите его снова.");
    if (lost == 0)
        return QStringLiteral("В строке то, что сохранено сейчас.");
    return lost == 1 ? QStringLiteral("В строке то, что сохранено сейчас; если ваше значение "
                                      "нужно, введите его снова.")
                     : QStringLiteral("В строке то, что сохранено сейчас; если ваши значения "
                                      "нужны, введите их снова.");
}

} // namespace conflicttext
