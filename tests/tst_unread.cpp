// A view that could not be read shows nothing, never the rows it showed
// before, and is read again by itself once it can be; a move that the
// BeforeScroll handler refuses moves nothing. Table files held by another
// program (an exclusive lock, as the sqlite3 shell or a backup tool takes)
// make the reads fail.
#include "StoreFixture.h"

#include <sqlite3.h>

namespace {

// Another program's exclusive hold of a table file, let go when this goes.
class FileHeld {
public:
    explicit FileHeld(const QString& file) {
        if (sqlite3_open(QFile::encodeName(file).constData(), &db_) != SQLITE_OK ||
            sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
            qFatal("cannot hold %s: %s", qPrintable(file), sqlite3_errmsg(db_));
    }
    ~FileHeld() { release(); }
    FileHeld(const FileHeld&) = delete;
    FileHeld& operator=(const FileHeld&) = delete;
    void release() {
        if (!db_)
            return;
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
};

} // namespace

class TestUnread : public StoreFixture {
    Q_OBJECT

    // Rows of the dishes A (two), B (three) and C (none), filtered to A.
    std::unique_ptr<Table> lines() {
        auto t = unkeyed({{"A", "a1"}, {"B", "b1"}, {"A", "a2"}, {"B", "b2"}, {"B", "b3"}});
        t->setFilter("Dish", "A");
        t->setFiltered(true);
        log_.clear();
        return t;
    }
    QString file() const { return dir_->filePath("Lines.db"); }

    // One operation on the lines, by name; the error's text, if any.
    static QString run(Table& t, const QString& op) {
        return errorOf([&] {
            const QString verb = op.section(' ', 0, 0);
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
            else if (verb == "delete")
                t.remove();
            else if (verb == "refresh")
                t.refresh();
            else if (verb == "locate")
                t.locate("Product", arg, true);
            else if (verb == "filter")
                t.setFilter("Dish", arg);
            else if (verb == "unfiltered")
                t.setFiltered(false);
            else
                QFAIL(qPrintable("unknown operation " + op));
        });
    }

private slots:
    void init() { initFixture(); }
    void cleanup() { cleanupFixture(); }

    // The filter changes while the file is held: the view shows no rows at
    // all (not A's), knows its new filter, and says why; once the file is
    // let go it reads B's rows by itself, the first of them current.
    void failedFilterShowsNothing() {
        auto t = lines();
        QCOMPARE(rows(*t, "Product"), QStringList({"a1", "a2"}));
        FileHeld held(file());
        const QString error = errorOf([&] { t->setFilter("Dish", "B"); });
        QVERIFY2(error.startsWith("R: "), qPrintable(error));
        QVERIFY(t->isUnread());
        QCOMPARE(t->rowCount(), 0);
        QCOMPARE(t->filterValue(), QString("B"));
        QCOMPARE(t->currentRowId(), std::nullopt);
        QCOMPARE(t->unreadReason(), error);
        QCOMPARE(log_, QStringList({"scroll"})); // no row is current now
        log_.clear();
        held.release();
        QTRY_VERIFY(!t->isUnread());
        QCOMPARE(rows(*t, "Product"), QStringList({"b1", "b2", "b3"}));
        QCOMPARE(current(*t, "Product"), QString("b1"));
        QCOMPARE(log_, QStringList({"scroll"}));
        QVERIFY(t->unreadReason().isEmpty());
    }

    // Every operation that needs the view's rows reads them first: refused
    // while the file is held (nothing changes, nothing is stored), and done
    // on B's rows once it is free, before the retry's second has passed.
    void operationsReadFirst_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("state");
        QTest::newRow("first") << "first"
                               << "b1"
                               << "browse";
        QTest::newRow("locate") << "locate b2"
                                << "b2"
                                << "browse";
        QTest::newRow("edit") << "edit"
                              << "b1"
                              << "edit";
        QTest::newRow("insert") << "insert"
                                << "<>"
                                << "insert";
        QTest::newRow("append") << "append"
                                << "<>"
                                << "insert";
        QTest::newRow("delete") << "delete"
                                << "b2"
                                << "browse";
        QTest::newRow("refresh") << "refresh"
                                 << "b1"
                                 << "browse";
    }
    void operationsReadFirst() {
        QFETCH(QString, op);
        QFETCH(QString, current);
        QFETCH(QString, state);
        auto t = lines();
        {
            FileHeld held(file());
            QVERIFY(!run(*t, "filter B").isEmpty());
            const QString refused = run(*t, op);
            QVERIFY2(refused.startsWith("R: "), qPrintable(refused));
            QVERIFY(t->isUnread());
            QCOMPARE(t->rowCount(), 0);
            QCOMPARE(stateName(t->state()), QString("browse"));
        }
        QCOMPARE(run(*t, op), QString());
        QVERIFY(!t->isUnread());
        QCOMPARE(StoreFixture::current(*t, "Product"), current);
        QCOMPARE(stateName(t->state()), state);
        t->cancel();
        // Nothing of A's was touched, whatever the operation did to B's.
        QCOMPARE(run(*t, "filter A"), QString());
        QCOMPARE(rows(*t, "Product"), QStringList({"a1", "a2"}));
    }

    // A filter whose value could not be read where it comes from: the view
    // shows nothing until the value can be read, and then reads it itself.
    void lostFilterRecovered() {
        auto t = lines();
        bool readable = false;
        const DatabaseError why(DatabaseError::Kind::Busy, "D: занято");
        t->loseFilter(why, [&] {
            if (!readable)
                throw why;
            return QString("B");
        });
        QVERIFY(t->isUnread());
        QCOMPARE(t->rowCount(), 0);
        QCOMPARE(t->unreadReason(), QString("D: занято"));
        QCOMPARE(errorOf([&] { t->first(); }), QString("D: занято"));
        QCOMPARE(errorOf([&] { t->refresh(); }), QString("D: занято"));
        QTest::qWait(1500); // retried meanwhile, in vain
        QVERIFY(t->isUnread());
        readable = true;
        QTRY_VERIFY(!t->isUnread());
        QCOMPARE(t->filterValue(), QString("B"));
        QCOMPARE(rows(*t, "Product"), QStringList({"b1", "b2", "b3"}));
    }

    // A filter set while the value was lost replaces what was to be recovered.
    void filterSetWhileLost() {
        auto t = lines();
        t->loseFilter(DatabaseError("D: занято"), []() -> QString { throw DatabaseError("x"); });
        QCOMPARE(run(*t, "filter B"), QString());
        QVERIFY(!t->isUnread());
        QCOMPARE(rows(*t, "Product"), QStringList({"b1", "b2", "b3"}));
    }

    // A move the BeforeScroll handler refuses moves nothing and runs no
    // AfterScroll; the table's own pending row is stored before it is asked.
    void beforeScrollRefuses_data() {
        QTest::addColumn<QString>("op");
        QTest::newRow("first") << "first";
        QTest::newRow("next") << "next";
        QTest::newRow("prior") << "prior";
        QTest::newRow("locate") << "locate a2";
        QTest::newRow("insert") << "insert";
        QTest::newRow("append") << "append";
        QTest::newRow("filter") << "filter B";
        QTest::newRow("unfiltered") << "unfiltered";
    }
    void beforeScrollRefuses() {
        QFETCH(QString, op);
        auto t = lines();
        t->next();
        if (op == "prior")
            t->next(); // at the end: prior moves back to a2
        const QString before = current(*t, "Product");
        const std::optional<RowId> id = t->currentRowId();
        t->edit();
        t->fieldByName("Count").setValue(2.0);
        bool refuse = true;
        QStringList asked;
        const EventConnection c = t->BeforeScroll.listen([&](Table& table) {
            asked << stateName(table.state());
            if (refuse)
                throw DatabaseError("нельзя");
        });
        log_.clear();
        QCOMPARE(run(*t, op), QString("нельзя"));
        QCOMPARE(asked, QStringList({"browse"})); // the pending row stored first
        QCOMPARE(t->currentRowId(), id);
        QCOMPARE(current(*t, "Product"), before);
        QCOMPARE(t->filterValue(), QString("A"));
        QVERIFY(t->filtered());
        QCOMPARE(log_, QStringList({"post"}));
        refuse = false;
        QCOMPARE(run(*t, op), QString());
        QVERIFY(log_.contains("scroll"));
    }
};

QTEST_MAIN(TestUnread)
#include "tst_unread.moc"
