// What the table layer guarantees on disk: a change of a row never overwrites
// another writer's, ids are never reused, changes of two tables made together
// are stored together, texts are cut by whole characters, a refused value
// leaves the old one, and one process at a time holds a folder of tables.
#include "TestUtil.h"
#include "errors/DatabaseError.h"
#include "sqlite/Connection.h"
#include "sqlite/FolderLock.h"
#include "sqlite/SqliteEngine.h"
#include "store/Table.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

Q_DECLARE_METATYPE(Value)

namespace {

// Where a child process of a crash test dies.
QByteArray crashPoint;

// Runs an operation and returns the error it raised (kind General and an
// empty text when none).
template <typename F> DatabaseError failureOf(F&& f) {
    try {
        f();
    } catch (const DatabaseError& e) {
        return e;
    }
    return DatabaseError(QString());
}

QStringList names(Table& t, const QString& field = "Name") {
    QStringList out;
    const int f = t.fieldIndex(field);
    for (int r = 0; r < t.rowCount(); ++r) {
        const Value v = t.rowValue(r, f);
        out << (v.isNull() ? QString("<>") : v.asString());
    }
    return out;
}

// The ids of a table's rows, read with plain SQLite.
QList<qint64> rowIds(const QString& file, const char* table) {
    QList<qint64> ids;
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, QByteArray("SELECT rowid FROM ") + table + " ORDER BY rowid", -1, &st,
                       nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        ids << sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return ids;
}

} // namespace

class TestIntegrity : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;

    // A keyed table: Name (16, required, key), N (integer).
    std::unique_ptr<Table> things(const QString& component = "T") {
        auto t = std::make_unique<Table>(component);
        t->setEngine(fileEngine());
        t->setTablePath(dir_->filePath("Things"));
        t->fieldDefs() = {{"Name", FieldType::String, 16, true},
                          {"N", FieldType::Integer, 0, false},
                          {"Price", FieldType::Currency, 0, false}};
        t->indexDefs() = {{"", "Name", int(IndexOption::Primary) | int(IndexOption::Unique)}};
        if (!t->exists())
            t->create();
        t->open();
        return t;
    }

    // An unkeyed table in insertion order: Dish, Product.
    std::unique_ptr<Table> lines(Table* host = nullptr) {
        auto t = std::make_unique<Table>("L");
        t->setEngine(fileEngine());
        t->setTablePath(dir_->filePath("Lines"));
        t->fieldDefs() = {{"Dish", FieldType::String, 32, true},
                          {"Product", FieldType::String, 16, true}};
        if (!t->exists())
            t->create();
        t->shareTransactionsOf(host);
        t->open();
        return t;
    }

    static void add(Table& t, const QList<QPair<QString, Value>>& values) {
        t.append();
        for (const auto& [field, value] : values)
            t.fieldByName(field).setValue(value);
        t.post();
    }

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }

    // Two views of one file, each with its own connection: whichever changes
    // the row second is told, and the first change stays.
    void rowChangedByAnotherWriter_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("edit, then edit") << "edit"
                                         << "edit" << QStringList({"A1", "B"});
        QTest::newRow("delete, then edit") << "delete"
                                           << "edit" << QStringList({"B"});
        QTest::newRow("edit, then delete") << "edit"
                                           << "delete" << QStringList({"A1", "B"});
        QTest::newRow("delete, then delete") << "delete"
                                             << "delete" << QStringList({"B"});
    }

    void rowChangedByAnotherWriter() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QStringList, stored);
        auto one = things("One");
        add(*one, {{"Name", "A"}, {"N", std::int32_t(1)}});
        add(*one, {{"Name", "B"}, {"N", std::int32_t(2)}});
        one->first();
        auto two = things("Two");
        QCOMPARE(two->fieldByName("Name").asString(), QString("A"));

        const auto change = [](Table& t, const QString& how, const QString& name) {
            if (how == "delete") {
                t.remove();
            } else {
                t.edit();
                t.fieldByName("Name").setValue(name);
                t.post();
            }
        };
        change(*one, first, "A1");
        const DatabaseError e = failureOf([&] { change(*two, second, "A2"); });
        QCOMPARE(e.kind(), DatabaseError::Kind::Conflict);
        QVERIFY2(e.message().startsWith("Two: Строку изменили"), qPrintable(e.message()));
        QCOMPARE(e.message().count("Two"), 1);
        // The second view reads the row anew and holds no pending change.
        QCOMPARE(two->state(), Table::State::Browse);
        QCOMPARE(names(*two), stored);
        auto check = things("Check");
        QCOMPARE(names(*check), stored);
    }

    // A value read as it was stored, with an empty text of another program's
    // and a price stored as a whole number, is what the guard compares with.
    void rowGuardComparesWhatWasRead() {
        auto t = things();
        add(*t, {{"Name", "A"}, {"Price", 30.0}});
        t->close();
        {
            sql::Connection conn(t->fileName(), sql::Connection::Mode::OpenExisting);
            sql::Statement st(conn, "INSERT INTO Things (Name, N, Price) VALUES ('Z', '', 5)");
            st.run();
        }
        t->open();
        for (const char* name : {"A", "Z"}) {
            QVERIFY(t->locate("Name", QString(name), false));
            t->edit();
            t->fieldByName("N").setValue(std::int32_t(7));
            t->post();
            QCOMPARE(t->fieldByName("N").asInt(), 7);
        }
    }

    // An id once given is never given again: an old view's change of a deleted
    // row cannot land on a row made later.
    void idsAreNeverReused() {
        auto one = things("One");
        add(*one, {{"Name", "A"}});
        add(*one, {{"Name", "B"}});
        const QList<qint64> before = rowIds(one->fileName(), "Things");
        QCOMPARE(before.size(), 2);
        auto two = things("Two");
        QVERIFY(two->locate("Name", QString("B"), false));

        QVERIFY(one->locate("Name", QString("B"), false));
        one->remove();
        add(*one, {{"Name", "C"}});
        const QList<qint64> after = rowIds(one->fileName(), "Things");
        QCOMPARE(after.size(), 2);
        QVERIFY2(after.last() > before.last(), qPrintable(QString::number(after.last())));

        // Even after the highest row is deleted and the file reopened.
        QVERIFY(one->locate("Name", QString("C"), false));
        one->remove();
        one->close();
        one->open();
        add(*one, {{"Name", "D"}});
        QVERIFY(rowIds(one->fileName(), "Things").last() > after.last());

        two->edit();
        two->fieldByName("N").setValue(std::int32_t(9));
        QCOMPARE(failureOf([&] { two->post(); }).kind(), DatabaseError::Kind::Conflict);
        auto check = things("Check");
        QCOMPARE(names(*check), QStringList({"A", "D"}));
        QVERIFY(check->locate("Name", QString("D"), false));
        QVERIFY(check->fieldByName("N").isNull());
    }

    // A change a handler makes in another table while the host posts or
    // deletes is stored with the host's change, or, when anything fails,
    // neither is; the events run in the same order as ever.
    void handlerChangesAreStoredWithTheRow_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("fail");
        QTest::newRow("post") << "post" << false;
        QTest::newRow("post, handler fails") << "post" << true;
        QTest::newRow("delete") << "delete" << false;
        QTest::newRow("delete, handler fails") << "delete" << true;
    }

    void handlerChangesAreStoredWithTheRow() {
        QFETCH(QString, operation);
        QFETCH(bool, fail);
        auto host = things("Host");
        add(*host, {{"Name", "Суп"}});
        auto guest = lines(host.get());
        add(*guest, {{"Dish", "Суп"}, {"Product", "Соль"}});
        add(*guest, {{"Dish", "Суп"}, {"Product", "Лук"}});
        add(*guest, {{"Dish", "Каша"}, {"Product", "Соль"}});
        host->first();

        QStringList events;
        const EventConnection guestScroll =
            guest->AfterScroll.listen([&](Table&) { events << "guest scroll"; });
        const auto cascade = [&](Table&, const Value& to) {
            events << "handler";
            if (to.isNull())
                guest->removeWhere("Dish", "Суп");
            else
                guest->updateWhere("Dish", "Суп", "Dish", to);
            if (fail)
                throw DatabaseError("refused");
        };
        EventConnection renaming = host->AfterPost.listen([&](Table& t) { cascade(t, "Борщ"); });
        const EventConnection deleting =
            host->BeforeDelete.listen([&](Table& t) { cascade(t, Value()); });

        const QString error = errorOf([&] {
            if (operation == "delete") {
                host->remove();
            } else {
                host->edit();
                host->fieldByName("Name").setValue("Борщ");
                host->post();
            }
        });
        QCOMPARE(error, fail ? QString("refused") : QString());
        QCOMPARE(events, QStringList({"handler", "guest scroll"}));

        QStringList dishes = {"Суп"}, rows = {"Суп", "Суп", "Каша"};
        if (!fail && operation == "post") {
            dishes = {"Борщ"};
            rows = {"Борщ", "Борщ", "Каша"};
        } else if (!fail) {
            dishes = {};
            rows = {"Каша"};
        }
        auto storedHost = things("Check");
        QCOMPARE(names(*storedHost), dishes);
        Table storedGuest("CheckLines");
        storedGuest.setEngine(fileEngine());
        storedGuest.setTablePath(dir_->filePath("Lines"));
        storedGuest.open();
        QCOMPARE(names(storedGuest, "Dish"), rows);
        // The views show what is stored; a failed post keeps its row pending.
        guest->setFiltered(false);
        QCOMPARE(names(*guest, "Dish"), rows);
        if (fail && operation == "post") {
            QCOMPARE(host->state(), Table::State::Edit);
            QCOMPARE(host->fieldByName("Name").asString(), QString("Борщ"));
            renaming.disconnect();
            host->post();
            QCOMPARE(names(*storedHost), QStringList{"Суп"}); // the old view is stale
            storedHost->refresh();
            QCOMPARE(names(*storedHost), QStringList{"Борщ"});
        } else {
            QCOMPARE(names(*host), dishes);
        }
    }

    // A crash at any moment of a joint change leaves both files changed or
    // neither. The child process dies where the row says: inside the handler,
    // or when SQLite is about to delete a file of the commit (the super-journal
    // that ties the two files' journals together, or a file's own journal).
    void crashDuringJointChange_data() {
        QTest::addColumn<QString>("dieAt");
        QTest::addColumn<bool>("stored");
        QTest::newRow("in the handler") << "handler" << false;
        QTest::newRow("before the super-journal goes") << "-mj" << false;
        QTest::newRow("after the super-journal went") << ".db-journal" << true;
    }

    void crashDuringJointChange() {
        QFETCH(QString, dieAt);
        QFETCH(bool, stored);
        {
            auto host = things("Host");
            add(*host, {{"Name", "Суп"}});
            auto guest = lines(host.get());
            add(*guest, {{"Dish", "Суп"}, {"Product", "Соль"}});
        }
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            crashPoint = dieAt.toUtf8();
            static sqlite3_vfs shim = *sqlite3_vfs_find("unix");
            static int (*realDelete)(sqlite3_vfs*, const char*, int) = shim.xDelete;
            shim.zName = "crash";
            shim.xDelete = [](sqlite3_vfs* vfs, const char* name, int sync) {
                if (QByteArray(name).contains(crashPoint))
                    ::_exit(3);
                return realDelete(vfs, name, sync);
            };
            sqlite3_vfs_register(&shim, 1);
            auto host = things("Host");
            auto guest = lines(host.get());
            const EventConnection renaming = host->AfterPost.listen([&](Table&) {
                guest->updateWhere("Dish", "Суп", "Dish", "Борщ");
                if (crashPoint == "handler")
                    ::_exit(3);
            });
            host->edit();
            host->fieldByName("Name").setValue("Борщ");
            host->post();
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 3);

        const QString dish = stored ? "Борщ" : "Суп";
        for (bool shared : {false, true}) {
            // Each file alone, and both as the program opens them.
            auto host = things("Host");
            auto guest = lines(shared ? host.get() : nullptr);
            QCOMPARE(names(*host), QStringList{dish});
            QCOMPARE(names(*guest, "Dish"), QStringList{dish});
            if (shared) {
                add(*guest, {{"Dish", dish}, {"Product", "Лук"}});
                QCOMPARE(names(*guest, "Dish"), QStringList({dish, dish}));
            }
        }
    }

    // A process killed while it makes a table leaves no table file or a whole
    // one; the next start makes it (a half-made file aside is its own, and goes).
    void crashWhileMakingATable_data() {
        QTest::addColumn<QByteArray>("dieAt");
        QTest::addColumn<bool>("made");
        QTest::newRow("first write of the file aside") << QByteArray("write .new") << false;
        QTest::newRow("sync of the file aside") << QByteArray("sync .new") << false;
        QTest::newRow("its journal going") << QByteArray("delete .new-journal") << false;
        QTest::newRow("made, before anything else") << QByteArray("never") << true;
    }

    void crashWhileMakingATable() {
        QFETCH(QByteArray, dieAt);
        QFETCH(bool, made);
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            crashPoint = dieAt;
            static sqlite3_vfs shim = *sqlite3_vfs_find("unix");
            static sqlite3_io_methods methods{};
            static const sqlite3_io_methods* real = nullptr;
            static int (*realOpen)(sqlite3_vfs*, sqlite3_filename, sqlite3_file*, int, int*) =
                shim.xOpen;
            static int (*realDelete)(sqlite3_vfs*, const char*, int) = shim.xDelete;
            static QByteArray openName;
            shim.zName = "crash";
            shim.xOpen = [](sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags,
                            int* outFlags) {
                const int rc = realOpen(vfs, name, file, flags, outFlags);
                if (rc == SQLITE_OK && name && QByteArray(name).endsWith(".new")) {
                    real = file->pMethods;
                    methods = *real;
                    methods.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
                        if (crashPoint == "write .new")
                            ::_exit(3);
                        return real->xWrite(f, b, n, o);
                    };
                    methods.xSync = [](sqlite3_file* f, int flags) {
                        if (crashPoint == "sync .new")
                            ::_exit(3);
                        return real->xSync(f, flags);
                    };
                    file->pMethods = &methods;
                }
                return rc;
            };
            shim.xDelete = [](sqlite3_vfs* vfs, const char* name, int sync) {
                if (crashPoint == "delete .new-journal" &&
                    QByteArray(name).endsWith(".new-journal"))
                    ::_exit(3);
                return realDelete(vfs, name, sync);
            };
            sqlite3_vfs_register(&shim, 1);
            things();
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), made ? 0 : 3);

        const QString file = dir_->filePath("Things.db");
        QCOMPARE(QFile::exists(file), made);
        if (!made)
            QVERIFY(QFile::exists(file + ".new")); // the half-made file, aside
        auto t = things();
        add(*t, {{"Name", "A"}});
        QCOMPARE(names(*t), QStringList{"A"});
        QVERIFY(!QFile::exists(file + ".new"));
        QVERIFY(!QFile::exists(file + ".new-journal"));
    }

    // Only a change of both files pays for a super-journal (the file that ties
    // their journals together and its extra syncs); a change of one file
    // through the shared connection commits as that file alone.
    void superJournalOnlyWhenBothFilesChange() {
        static int superJournals = 0;
        static sqlite3_vfs shim = *sqlite3_vfs_find("unix");
        static int (*realOpen)(sqlite3_vfs*, sqlite3_filename, sqlite3_file*, int, int*) =
            shim.xOpen;
        shim.zName = "counting";
        shim.xOpen = [](sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags,
                        int* outFlags) {
            if (flags & SQLITE_OPEN_SUPER_JOURNAL)
                ++superJournals;
            return realOpen(vfs, name, file, flags, outFlags);
        };
        QCOMPARE(sqlite3_vfs_register(&shim, 1), SQLITE_OK);
        const auto unregister = qScopeGuard([] { sqlite3_vfs_unregister(&shim); });

        auto host = things("Host");
        add(*host, {{"Name", "Суп"}});
        auto guest = lines(host.get());
        add(*guest, {{"Dish", "Суп"}, {"Product", "Соль"}});
        host->first();
        bool cascade = false;
        const EventConnection renaming = host->AfterPost.listen([&](Table&) {
            if (cascade)
                guest->updateWhere("Dish", "Суп", "Dish", "Щи");
        });
        host->edit();
        host->fieldByName("N").setValue(std::int32_t(2));
        host->post();
        guest->edit();
        guest->fieldByName("Product").setValue("Лук");
        guest->post();
        QCOMPARE(superJournals, 0);

        cascade = true;
        host->edit();
        host->fieldByName("Name").setValue("Щи");
        host->post();
        QCOMPARE(superJournals, 1);
    }

    // Texts are cut to the field's size in whole characters; what the view
    // shows after the post is what the file holds.
    void textIsCutByWholeCharacters_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        const QString a15(15, u'a');
        const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("emoji as the 16th character") << a15 + smile + "b" << a15 + smile;
        QTest::newRow("emoji as the 17th character") << a15 + "b" + smile << a15 + "b";
        QTest::newRow("sixteen emoji") << smile.repeated(17) << smile.repeated(16);
        QTest::newRow("lone high surrogate")
            << QString("ab") + QChar(0xD83D) + "cd" << QString("abcd");
        QTest::newRow("lone low surrogate at the end") << a15 + QChar(0xDE00) + "z" << a15 + "z";
        QTest::newRow("only a lone surrogate") << QString(QChar(0xD83D)) << QString();
        QTest::newRow("Cyrillic") << QString("Картофель молодой") << QString("Картофель молодо");
    }

    void textIsCutByWholeCharacters() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        auto t = things();
        t->append();
        const QString why = errorOf([&] {
            t->fieldByName("Name").setValue(typed);
            t->post();
        });
        if (stored.isEmpty()) {
            QCOMPARE(why, QString("Field 'Name' must have a value"));
            return;
        }
        QCOMPARE(why, QString());
        QCOMPARE(names(*t), QStringList{stored});
        auto check = things("Check");
        QCOMPARE(names(*check), QStringList{stored});
        // The row is found by what was stored.
        QVERIFY(check->locate("Name", stored, false));
    }

    // A value the field refuses leaves the field as it was.
    void refusedValueLeavesTheOldOne_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<Value>("value");
        QTest::newRow("integer beyond 32 bits, as text") << "N" << Value(QString("2147483648"));
        QTest::newRow("integer beyond 32 bits, as number") << "N" << Value(2147483648.0);
        QTest::newRow("letters for an integer") << "N" << Value(QString("сто"));
        QTest::newRow("letters for a price") << "Price" << Value(QString("дорого"));
        QTest::newRow("infinite price") << "Price" << Value(HUGE_VAL);
    }

    void refusedValueLeavesTheOldOne() {
        QFETCH(QString, field);
        QFETCH(Value, value);
        auto t = things();
        add(*t, {{"Name", "A"}, {"N", std::int32_t(5)}, {"Price", 2.5}});
        const Value old = t->fieldByName(field).value();
        t->edit();
        QVERIFY(!errorOf([&] { t->fieldByName(field).setValue(value); }).isEmpty());
        QCOMPARE(t->fieldByName(field).value(), old);
        t->fieldByName("Name").setValue("B");
        t->post();
        auto check = things("Check");
        QCOMPARE(names(*check), QStringList{"B"});
        QCOMPARE(check->fieldByName(field).value(), old);
    }

    // One holder at a time; a second one in the same process is refused as
    // one in another process is, and the lock goes with the process that holds it.
    void folderLockDiesWithItsProcess() {
        const QString folder = dir_->path();
        {
            FolderLock first(folder);
            QVERIFY(first.held());
            FolderLock second(folder);
            QVERIFY(second.heldByAnother());
            QVERIFY(!second.held());
        }
        int ready[2];
        QCOMPARE(::pipe(ready), 0);
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            FolderLock lock(folder);
            const char c = lock.held() ? 'y' : 'n';
            if (::write(ready[1], &c, 1) != 1)
                ::_exit(1);
            for (;;)
                ::pause();
        }
        char c = 0;
        QCOMPARE(::read(ready[0], &c, 1), ssize_t(1));
        QCOMPARE(c, 'y');
        {
            FolderLock mine(folder);
            QVERIFY(mine.heldByAnother());
        }
        ::kill(child, SIGKILL);
        QCOMPARE(::waitpid(child, nullptr, 0), child);
        ::close(ready[0]);
        ::close(ready[1]);
        FolderLock after(folder);
        QVERIFY(after.held());
    }
};

QTEST_GUILESS_MAIN(TestIntegrity)
#include "tst_integrity.moc"
