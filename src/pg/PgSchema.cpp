/*
 * Makes a table of the program on the server from its definitions, and reads a server table back
 * into such definitions. Creation runs as one transaction: the right to create is tested, the
 * objects that all tables share are ensured, then come the table, its indexes and its triggers.
 * Reading goes the other way, from the system catalogue through a SchemaWalk, and sets aside the
 * service columns that creation added. The two must agree on type names, service columns and the
 * form's version, so a change to one usually needs its counterpart in the other.
 */
#include "pg/PgSchema.h"

#include "errors/DatabaseError.h"
#include "pg/PgQuote.h"
#include "pg/PgSession.h"
#include "store/DerivedKeys.h"
#include "store/SchemaWalk.h"

namespace pgschema {

namespace {

using Kind = DatabaseError::Kind;

// Identifiers cannot be bound as parameters, so the names spliced into the statements here pass
// through this check and quoting. Names built from a table or field name are checked again as a
// whole.
QString q(const QString& name) {
    if (!pg::isPlainName(name))
        throw DatabaseError(QStringLiteral("Недопустимое имя '%1'").arg(name));
    return pg::quotedName(name);
}

// Returns the error instead of throwing it, since read() both throws it directly and hands it to
// the walk as a maker of errors.
DatabaseError foreignTable(const QString& table, const QString& why) {
    return DatabaseError(
        Kind::Damaged,
        QStringLiteral("Таблица «%1» на сервере — не таблица этой программы (%2)").arg(table, why));
}

// The column type for a field: a String of size 40 becomes varchar(40) COLLATE "C". Currency needs
// the domain that common() makes, so common() must run before the table is created; read() later
// tells Currency from Float by that domain's name.
QString declared(const FieldDef& f) {
    switch (f.type) {
    case FieldType::String:
        return QStringLiteral("varchar(%1) COLLATE \"C\"").arg(f.size);
    case FieldType::Integer:
        return QStringLiteral("integer");
    case FieldType::Currency:
        return QStringLiteral("recipes_currency");
    case FieldType::Float:
        return QStringLiteral("double precision");
    }
    return {};
}

// Asked before anything is created, so that the refusal can name the database, user and schema.
// With no current schema the privilege test yields NULL, which coalesce turns into a refusal.
void mayCreate(PgSession& session, const QString& table) {
    const pg::Result r = session.exec(QStringLiteral(
        "SELECT current_schema(), coalesce(has_schema_privilege(current_schema(), 'CREATE'), "
        "false)"));
    if (pg::text(r.get(), 0, 1) == u"t")
        return;
    const pg::Connection& c = session.connection();
    throw DatabaseError(Kind::Denied,
                        QStringLiteral("В базе «%1» на сервере нет таблицы «%2», а пользователь "
                                       "«%3» не вправе создавать таблицы (нет права CREATE на "
                                       "схему «%4»). Таблицы программы создаёт владелец базы "
                                       "или пользователь с этим правом")
                            .arg(c.database(), table, c.user(), pg::text(r.get(), 0, 0)));
}

// What every table shares: the version record, the currency type, the notice.
void common(PgSession& session) {
    session.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS recipes_schema (version integer NOT "
                                "NULL)"));
    // The record is written only while the table is empty; a version already there is neither
    // raised nor lowered by creating another table.
    session.exec(QStringLiteral("INSERT INTO recipes_schema (version) SELECT $1 WHERE NOT EXISTS "
                                "(SELECT 1 FROM recipes_schema)"),
                 pg::Params().add(qint64(version)));
    // CREATE DOMAIN has no IF NOT EXISTS. The handler inside the block catches the duplicate,
    // which would otherwise abort the whole surrounding transaction.
    session.exec(QStringLiteral("DO $$ BEGIN CREATE DOMAIN recipes_currency AS double precision; "
                                "EXCEPTION WHEN duplicate_object THEN NULL; END $$"));
    session.exec(QStringLiteral(
                     "CREATE OR REPLACE FUNCTION recipes_notify() RETURNS trigger LANGUAGE plpgsql "
                     "AS $$ BEGIN PERFORM pg_notify('%1', TG_TABLE_NAME); RETURN NULL; END $$")
                     .arg(QLatin1String(PgSession::channel)));
}

// lower() as the server's best Unicode rules have it: an ICU collation's
// when the server has one, else the database's.
QString serverLower(PgSession& session, const QString& column) {
    // The choice is made once, when the table is created: the returned expression becomes part of
    // the trigger function's text. The column must come already quoted.
    const pg::Result r = session.exec(
        QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_collation WHERE collname = 'und-x-icu')"));
    return pg::text(r.get(), 0, 0) == u"t"
               ? QStringLiteral("lower(NEW.%1 COLLATE \"und-x-icu\")").arg(column)
               : QStringLiteral("lower(NEW.%1)").arg(column);
}

// Rows written by other tools: keys near enough to find them, marked stale.
void keysTrigger(PgSession& session, const QString& table, const DerivedKeys& keys) {
    QStringList sets;
    for (const QString& f : keys.folded)
        sets << QStringLiteral("NEW.%1 := %2;")
                    .arg(q(derivedkeys::keyColumn(f)), serverLower(session, q(f)));
    // Lowering comes first, so one replacement covers both letter cases: "Ёлка" becomes "ёлка",
    // then "елка".
    for (const QString& f : keys.sorted)
        sets << QStringLiteral("NEW.%1 := replace(%2, 'ё', 'е');")
                    .arg(q(derivedkeys::sortColumn(f)), serverLower(session, q(f)));
    const QString function = q(table + QStringLiteral("_keys"));
    // In a session that never set recipes.writer, current_setting gives NULL. IS DISTINCT FROM
    // counts that as another writer, where a plain <> would give NULL and skip the branch. The
    // program's own rows pass through with the keys they were given.
    session.exec(QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql "
                                "AS $$ BEGIN IF current_setting('recipes.writer', true) IS "
                                "DISTINCT FROM 'program' THEN %2 NEW.%3 := true; END IF; RETURN "
                                "NEW; END $$")
                     .arg(function, sets.join(u' '), q(QString::fromLatin1(staleColumn))));
    // It must be a BEFORE trigger, since only then are the values assigned to NEW stored.
    session.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT OR UPDATE ON %2 FOR EACH ROW "
                                "EXECUTE FUNCTION %3()")
                     .arg(q(table + QStringLiteral("_keys")), q(table), function));
}

} // namespace

// to_regclass gives NULL for an unknown name instead of failing, so asking is harmless inside a
// transaction. The name is sought along the connection's search path.
bool exists(PgSession& session, const QString& table) {
    const pg::Result r = session.exec(QStringLiteral("SELECT to_regclass(format('%I', $1::text)) "
                                                     "IS NOT NULL"),
                                      pg::Params().add(table));
    return pg::text(r.get(), 0, 0) == u"t";
}

void create(PgSession& session, const QString& table, const std::vector<FieldDef>& fields,
            const std::vector<IndexDef>& indexes) {
    if (fields.empty())
        throw DatabaseError(QStringLiteral("Поля таблицы не определены"));
    // PostgreSQL rolls back CREATE statements too, so an exception anywhere below leaves neither a
    // half-made table nor newly made shared objects.
    pg::Transaction tx(session);
    mayCreate(session, table);
    common(session);
    QStringList keyFields;
    for (const IndexDef& ix : indexes)
        if (ix.options & int(IndexOption::Primary))
            keyFields = ix.fields.split(u';', Qt::SkipEmptyParts);
    const QString id = q(QString::fromLatin1(idColumn));
    // GENERATED ALWAYS makes the server refuse an ordinary insert that supplies its own id.
    QStringList columns{id + QStringLiteral(" bigint GENERATED ALWAYS AS IDENTITY")};
    for (const FieldDef& f : fields) {
        if (f.type == FieldType::String && (f.size < 1 || f.size > 255))
            throw DatabaseError(QStringLiteral("Недопустимый размер поля '%1'").arg(f.name));
        columns << QStringLiteral("%1 %2%3").arg(
            q(f.name), declared(f), f.required ? QStringLiteral(" NOT NULL") : QString());
    }
    const DerivedKeys keys = derivedkeys::derivedKeys(fields, indexes);
    for (const QString& f : keys.folded)
        columns << q(derivedkeys::keyColumn(f)) + QStringLiteral(" text COLLATE \"C\"");
    for (const QString& f : keys.sorted)
        columns << q(derivedkeys::sortColumn(f)) + QStringLiteral(" text COLLATE \"C\"");
    columns << q(QString::fromLatin1(staleColumn)) +
                   QStringLiteral(" boolean NOT NULL DEFAULT false");
    QStringList keyColumns;
    for (const QString& k : keyFields)
        keyColumns << q(k);
    // Without a primary key in the definitions the id takes that place. read() skips the id column
    // before looking at key positions, so such a table still reads back as having no key.
    if (keyColumns.isEmpty()) {
        columns << QStringLiteral("PRIMARY KEY (%1)").arg(id);
    } else {
        columns << QStringLiteral("PRIMARY KEY (%1)").arg(keyColumns.join(u", "));
        columns << QStringLiteral("UNIQUE (%1)").arg(id);
    }
    const QString t = q(table);
    session.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(t, columns.join(u", ")));

    // Each derived key's index ends in the table's order, so that one index
    // serves a look-up and the order (as in the table files).
    QStringList order;
    // With NAME as the first sorted field the order is its sort column, NAME, then the id. The id
    // comes last to settle ties, so equal rows keep a definite order.
    if (!keys.sorted.isEmpty())
        order << q(derivedkeys::sortColumn(keys.sorted.first())) << q(keys.sorted.first());
    else
        order = keyColumns;
    order << id;
    // The column comes unquoted, because the index name is built from it; the rest must already be
    // quoted.
    const auto index = [&](const QString& column, const QStringList& rest) {
        session.exec(QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                         .arg(q(table + u'_' + column + QStringLiteral("_idx")), t,
                              (QStringList{q(column)} + rest).join(u", ")));
    };
    // A sort key's index continues with its own field, not with the first sorted field's order.
    for (const QString& f : keys.sorted)
        index(derivedkeys::sortColumn(f), {q(f), id});
    for (const QString& f : keys.folded)
        index(derivedkeys::keyColumn(f), order);
    // A partial index holding only the stale rows, so finding them need not scan the table.
    session.exec(QStringLiteral("CREATE INDEX %1 ON %2 (%3) WHERE %4")
                     .arg(q(table + QStringLiteral("_stale_idx")), t, id,
                          q(QString::fromLatin1(staleColumn))));
    if (!keys.folded.isEmpty() || !keys.sorted.isEmpty())
        keysTrigger(session, table, keys);
    // Fired once per statement: an update of 1000 rows sends one notice, and a statement that
    // touched no row still sends one. The server delivers it only after the commit.
    session.exec(QStringLiteral("CREATE TRIGGER %1 AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE "
                                "ON %2 FOR EACH STATEMENT EXECUTE FUNCTION recipes_notify()")
                     .arg(q(table + QStringLiteral("_changed")), t));
    tx.commit();
}

TableSchema read(PgSession& session, const QString& table) {
    // A role given only the tables themselves reads them without the record.
    if (!session.versionChecked() && exists(session, QStringLiteral("recipes_schema")) &&
        pg::text(
            session.exec(QStringLiteral("SELECT has_table_privilege('recipes_schema', 'SELECT')"))
                .get(),
            0, 0) == u"t") {
        // An empty record counts as version 0 and is accepted.
        const pg::Result v =
            session.exec(QStringLiteral("SELECT coalesce(max(version), 0) FROM recipes_schema"));
        if (const int found = pg::text(v.get(), 0, 0).toInt(); found > version)
            throw DatabaseError(Kind::Damaged,
                                QStringLiteral("Таблицы на сервере сделаны более новой версией "
                                               "программы (форма %1); обновите программу")
                                    .arg(found));
        // Reached only after a successful comparison. While the record is absent, unreadable or
        // too new, the next open checks again.
        session.setVersionChecked();
    }
    // A missing table gives no rows here, not an error. The last column is the field's place in
    // the primary key, counted from 0 because indkey is: for a key of A and B, 0 and 1, and NULL
    // for other columns. A domain appears in typname under its own name, which keeps currency
    // apart from float8.
    const pg::Result r = session.exec(
        QStringLiteral(
            "SELECT a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull, t.typname, "
            "a.atttypmod, array_position(i.indkey::int2[], a.attnum) FROM pg_attribute a "
            "JOIN pg_type t ON t.oid = a.atttypid "
            "LEFT JOIN pg_index i ON i.indrelid = a.attrelid AND i.indisprimary "
            "WHERE a.attrelid = to_regclass(format('%I', $1::text)) AND a.attnum > 0 AND NOT "
            "a.attisdropped ORDER BY a.attnum"),
        pg::Params().add(table));
    SchemaWalk walk(63, [&table](const QString& why) { return foreignTable(table, why); });
    bool hasId = false;
    for (int row = 0; row < PQntuples(r.get()); ++row) {
        FieldDef def;
        def.name = pg::text(r.get(), row, 0);
        const QString type = pg::text(r.get(), row, 3);
        walk.checkName(def.name);
        if (def.name == QLatin1String(idColumn)) {
            hasId = true;
            continue;
        }
        if (def.name == QLatin1String(staleColumn) || walk.derivedKey(def.name, type == u"text"))
            continue;
        def.required = pg::text(r.get(), row, 2) == u"t";
        if (type == u"varchar") {
            // A varchar(40) has the typmod 44, which gives back the size 40.
            def.type = FieldType::String;
            def.size = pg::text(r.get(), row, 4).toInt() - 4; // the typmod counts a header
        } else if (type == u"int4") {
            def.type = FieldType::Integer;
        } else if (type == u"recipes_currency") {
            def.type = FieldType::Currency;
        } else if (type == u"float8") {
            def.type = FieldType::Float;
        } else {
            walk.foreignType(def.name, pg::text(r.get(), row, 1));
        }
        walk.field(def, PQgetisnull(r.get(), row, 5)
                            ? std::nullopt
                            : std::optional(pg::text(r.get(), row, 5).toInt()));
    }
    // Tested before the missing id, so that an absent table is reported as absent and not as
    // foreign.
    if (walk.noFields())
        throw DatabaseError(Kind::Damaged,
                            QStringLiteral("На сервере нет таблицы «%1»").arg(table));
    if (!hasId)
        throw foreignTable(table, QStringLiteral("нет столбца '%1'").arg(QLatin1String(idColumn)));
    // A column of another tool's that looks like a key is left alone.
    return walk.finish(SchemaWalk::Unmatched::Ignored);
}

} // namespace pgschema
