/*
 * Builds tables for a test to work on and logs the events they fire as short words. initFixture()
 * has to run first, because place() takes every table's path from dir_ and its engine from
 * engine_, or the file engine when engine_ is empty. keyed() and unkeyed() define, open and fill a
 * table before hook() empties log_ and connects the handlers, so the log starts with what the test
 * itself does. step() then drives the table by short texts, and rows(), current() and stateName()
 * turn the outcome into strings to compare.
 */
#pragma once
// What the table layer's suites share: tables in a fresh folder per test
// (or, with RECIPES_TEST_STORE=server, in a fresh database on the test
// cluster), the events they fire, and a small script of steps.
#include "ServerFixture.h"
#include "TestUtil.h"
#include "errors/DatabaseError.h"
#include "pg/ServerEngine.h"
#include "sqlite/Connection.h"
#include "sqlite/SqliteEngine.h"
#include "store/Table.h"
#include "text/Numbers.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace storetest {

QString stateName(Table::State s) {
    switch (s) {
    case Table::State::Inactive:
        return "inactive";
    case Table::State::Browse:
        return "browse";
    case Table::State::Edit:
        return "edit";
    case Table::State::Insert:
        return "insert";
    }
    // Reached only by a value outside the four above; with no default in the switch, a compiler
    // can warn when a state is added and not named here.
    return {};
}

} // namespace storetest

class StoreFixture : public QObject {
protected:
    std::unique_ptr<QTemporaryDir> dir_;
    QStringList log_;
    // On the server: the test's database, and the engine the tables are opened on.
    std::unique_ptr<ServerDatabase> database_;
    // Declared after database_ so that it is destroyed before it: the engine lets go of the
    // database before that is dropped. Empty means the tables are files.
    std::unique_ptr<TableEngine> engine_;

    static bool onServer() { return qEnvironmentVariable("RECIPES_TEST_STORE") == "server"; }

    // A table of this test's store (the folder's files, or the server's database).
    void place(Table& t, const QString& name) {
        // dir_ is used on the server too, so the folder must exist in both modes.
        t.setTablePath(dir_->filePath(name));
        t.setEngine(engine_ ? *engine_ : fileEngine());
    }

    // A keyed table "T": Name (16, required, primary key), Cat (10), N (integer).
    std::unique_ptr<Table> keyed(const QStringList& names, const QStringList& cats = {}) {
        auto t = std::make_unique<Table>("T");
        place(*t, "Things");
        t->fieldDefs() = {{"Name", FieldType::String, 16, true},
                          {"Cat", FieldType::String, 10, false},
                          {"N", FieldType::Integer, 0, false}};
        t->indexDefs() = {{"", "Name", int(IndexOption::Primary) | int(IndexOption::Unique)}};
        // A second call in the same test finds the table there, opens it as it stands and adds its
        // names to the rows already stored.
        if (!t->exists())
            t->create();
        t->open();
        for (int i = 0; i < names.size(); ++i) {
            t->append();
            t->fieldByName("Name").setValue(names[i]);
            // cats may be shorter than names: names {a, b} with cats {x} leave Cat of b unset. N
            // is not set for any row.
            if (i < cats.size())
                t->fieldByName("Cat").setValue(cats[i]);
            t->post();
        }
        // Before hook(), so neither the filling nor this move gets into log_.
        t->first();
        hook(*t);
        return t;
    }

    // An unkeyed table "R" in insertion order: Dish (32, required), Product (16, required), Count.
    std::unique_ptr<Table> unkeyed(const QList<QPair<QString, QString>>& rows) {
        auto t = std::make_unique<Table>("R");
        place(*t, "Lines");
        t->fieldDefs() = {{"Dish", FieldType::String, 32, true},
                          {"Product", FieldType::String, 16, true},
                          {"Count", FieldType::Float, 0, true}};
        if (!t->exists())
            t->create();
        t->open();
        for (const auto& [dish, product] : rows) {
            t->append();
            t->fieldByName("Dish").setValue(dish);
            t->fieldByName("Product").setValue(product);
            // Count is required as well, so every row gets 1.0 and callers pass just the pair.
            t->fieldByName("Count").setValue(1.0);
            t->post();
        }
        t->first();
        hook(*t);
        return t;
    }

    // One log serves all hooked tables: hooking a second one empties it, while the first one's
    // events go on arriving, with nothing to tell them apart.
    void hook(Table& t) {
        log_.clear();
        t.AfterScroll.connect(this, [this](Table&) { log_ << "scroll"; });
        t.AfterInsert.connect(this, [this](Table&) { log_ << "insert"; });
        t.AfterPost.connect(this, [this](Table&) { log_ << "post"; });
        t.BeforeDelete.connect(this, [this](Table&) { log_ << "delete"; });
    }

    // Goes by row number instead of stepping with next(). A null shows as "<>", which keeps it
    // apart from an empty string.
    static QStringList rows(Table& t, const QString& field = "Name") {
        QStringList out;
        const int f = t.fieldIndex(field);
        for (int r = 0; r < t.rowCount(); ++r) {
            const Value v = t.rowValue(r, f);
            out << (v.isNull() ? QString("<>") : v.asString());
        }
        return out;
    }

    static QString current(Table& t, const QString& field = "Name") {
        const Value v = t.fieldByName(field).value();
        return v.isNull() ? QString("<>") : v.asString();
    }

    static QString stateName(Table::State s) { return storetest::stateName(s); }

    // Runs one step of a scripted sequence; returns the error text, if any.
    static QString step(Table& t, const QString& op) {
        return errorOf([&] {
            const QString verb = op.section(' ', 0, 0);
            // Everything after the first blank, so values may hold blanks: "set Name=Rye bread"
            // gives the verb "set" and "Name=Rye bread", which is then cut at its first "=".
            const QString arg = op.section(' ', 1);
            if (verb == "first")
                t.first();
            else if (verb == "next")
                t.next();
            else if (verb == "prior")
                t.prior();
            else if (verb == "edit")
                t.edit();
            else if (verb == "insert")
                t.insert();
            else if (verb == "append")
                t.append();
            else if (verb == "post")
                t.post();
            else if (verb == "cancel")
                t.cancel();
            else if (verb == "delete")
                t.remove();
            else if (verb == "refresh")
                t.refresh();
            else if (verb == "set")
                t.fieldByName(arg.section('=', 0, 0)).setValue(arg.section('=', 1));
            else if (verb == "locate")
                t.locate("Name", arg, true);
            else if (verb == "filter")
                t.setFilter("Cat", arg);
            else if (verb == "filtered")
                t.setFiltered(arg == "on");
            else
                QFAIL(qPrintable("unknown step " + op));
        });
    }

    void initFixture() {
        // Lets go of the previous test's engine and database before new ones take their place.
        cleanupFixture();
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        log_.clear();
        if (onServer()) {
            if (const QString missing = servertest::missingServer(); !missing.isEmpty())
                QFAIL(qPrintable(missing));
            database_ = std::make_unique<ServerDatabase>();
            engine_ = connectServer(database_->conninfo());
        }
    }

    void cleanupFixture() {
        // The engine goes first: the database is dropped with FORCE, which would cut a connection
        // still open.
        engine_.reset();
        database_.reset();
    }
};
