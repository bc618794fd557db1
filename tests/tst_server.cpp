// What only the server has: letter case kept by the server's keys, rows
// written by other tools, several workstations at once, roles that may only
// read or may not create, and the indexes a look-up uses. Each test has a
// database of its own on the cluster that scripts/test starts.
#include "ServerFixture.h"
#include "TestUtil.h"
#include "kitchen/Definitions.h"
#include "pg/ServerEngine.h"
#include "store/Table.h"
#include "text/CaseFold.h"

#include <QtTest>

using namespace kitchen;

// Drives the table layer and the row stores over live PostgreSQL connections, then checks the
// outcome with plain SQL from sessions that bypass the program. A test usually gets an engine from
// connectServer(), opens tables on it through table(), or row stores through open(), and reads the
// stored state back with one(), which sees committed rows only. init() gives every test function,
// and every row of test data, a new database, so no rows carry over. Roles belong to the whole
// cluster instead, so tests that make one build its name from the database's name and drop it
// themselves at the end.
class TestServer : public QObject {
    Q_OBJECT

    std::unique_ptr<ServerDatabase> db_;

    // A kitchen table on an engine, made when missing.
    static std::unique_ptr<Table> table(TableEngine& engine, const QString& name) {
        // The definitions must be in place before openOrCreate(), which builds a missing table
        // from them. The tests later query the server for plain "Products", so the directory in
        // the path has no part in the server's table name. Some callers drop the returned table at
        // once: they want only its creation on the server.
        auto t = std::make_unique<Table>(name + "Tbl");
        t->setEngine(engine);
        t->setTablePath("/nowhere/" + name);
        if (name == "Products") {
            t->fieldDefs() = productFields();
            t->indexDefs() = productIndexes();
        } else if (name == "Dishes") {
            t->fieldDefs() = dishFields();
            t->indexDefs() = dishIndexes();
        } else {
            // Any name other than Products and Dishes ends here, so a mistyped name would give a
            // table with the recipe fields under that name.
            t->fieldDefs() = recipeFields();
            t->indexDefs() = recipeIndexes();
        }
        t->openOrCreate();
        return t;
    }

    // When post() throws, the new row stays pending in the table. A caller that expects a refusal
    // must call cancel() before it uses the table again, as letterCaseCounts does.
    static void addProduct(Table& t, const QString& name, double price = 1.0) {
        t.append();
        t.fieldByName(product::Name).setValue(name);
        t.fieldByName(product::Unit).setValue("кг");
        t.fieldByName(product::Price).setValue(price);
        t.post();
    }

    // Walks the rows in the table's current order and under its current filter, so one comparison
    // checks order, filtering and contents together.
    static QStringList names(Table& t, const QString& field = "Name") {
        QStringList out;
        for (int r = 0; r < t.rowCount(); ++r)
            out << t.rowValue(r, t.fieldIndex(field)).asString();
        return out;
    }

    // Connects anew for each call, so the answer never comes from inside an engine's open
    // transaction. oneTransactionOverTables depends on this to see that nothing is committed yet.
    QString one(const QString& sqlText) {
        const auto c = servertest::connect(db_->conninfo());
        return servertest::value(servertest::run(c.get(), sqlText));
    }

private slots:
    // A failure here makes Qt Test skip all the test functions, so a missing server is reported
    // once with its reason and not once per test.
    void initTestCase() {
        if (const QString missing = servertest::missingServer(); !missing.isEmpty())
            QFAIL(qPrintable(missing));
    }
    void init() { db_ = std::make_unique<ServerDatabase>(); }
    // Runs after a failed test too. The test function has returned by then, so its local engines
    // and connections are gone before the database object is destroyed.
    void cleanup() { db_.reset(); }

    void whereaboutsAndVersion() {
        const auto engine = connectServer(db_->conninfo());
        QVERIFY(engine->whereabouts().contains("база " + db_->name()));
        QVERIFY(engine->whereabouts().contains("пользователь tester"));
        QVERIFY(engine->version().startsWith("PostgreSQL 15."));
        QVERIFY(!engine->oneCopyAtATime());
        // The administrator tells the program's sessions apart from others'.
        QCOMPARE(one("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                     "AND application_name = 'recipes'"),
                 QString("1"));
    }

    void connectionRefused_data() {
        // The expected kind travels as an int, which test data can carry without registering the
        // enum as a meta type. The test function casts the caught kind the same way before
        // comparing.
        QTest::addColumn<QString>("conninfo");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("kind");
        QTest::newRow("no such database")
            << servertest::server() + " dbname=nothing_here"
            << "На сервере нет базы «nothing_here»" << int(DatabaseError::Kind::Denied);
        QTest::newRow("no such role")
            << servertest::server() + " user=nobody_here"
            << "не пускает пользователя «nobody_here»" << int(DatabaseError::Kind::Denied);
        // A keyword without an equals sign cannot be parsed by libpq, so this case fails before
        // any network contact and is neither Denied nor Lost.
        QTest::newRow("not a connection string")
            << QString("host=localhost sslmode") << "Строка подключения к серверу не разобрана"
            << int(DatabaseError::Kind::General);
        // Nothing answers at this address, so the kind is Lost: no server was there to deny the
        // connection.
        QTest::newRow("no server listening")
            << QString("host=127.0.0.1 port=1 dbname=x") << "Сервер баз данных недоступен"
            << int(DatabaseError::Kind::Lost);
    }

    void connectionRefused() {
        QFETCH(QString, conninfo);
        QFETCH(QString, message);
        QFETCH(int, kind);
        try {
            connectServer(conninfo);
            // QFAIL leaves the function, so a connection that unexpectedly succeeds ends as a
            // failure and never reaches the checks in the handler.
            QFAIL("connected");
        } catch (const DatabaseError& e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
            QCOMPARE(int(e.kind()), kind);
        }
    }

    // A role that signs in with a password (the test cluster asks members of
    // recipes_password_users for one over TCP).
    void passwordRefused() {
        const auto admin = servertest::connect(db_->conninfo());
        const QString role = "pw_" + db_->name();
        // The group role is shared by the cluster and is not dropped at the end, so a later run
        // may find it there. CREATE ROLE has no IF NOT EXISTS form, hence the block that swallows
        // duplicate_object.
        servertest::run(admin.get(), "DO $$ BEGIN CREATE ROLE recipes_password_users; EXCEPTION "
                                     "WHEN duplicate_object THEN NULL; END $$");
        // Clears a role of the same name left by a run that stopped before its final DROP ROLE;
        // otherwise the CREATE below would fail.
        servertest::run(admin.get(), "DROP ROLE IF EXISTS " + role);
        servertest::run(admin.get(), "CREATE ROLE " + role +
                                         " LOGIN PASSWORD 'верный' IN ROLE recipes_password_users");
        // When a keyword is repeated, libpq takes the last one, so the appended host wins over any
        // host already in the string. That forces TCP, where the cluster asks this role for its
        // password.
        const QString tcp = db_->conninfo(role) + " host=127.0.0.1";
        // Gives the message of a Denied error, "kind?" for an error of another kind, and an empty
        // string when the connection succeeds. The comparisons below thus fail on a wrong kind as
        // well as on a wrong text.
        const auto refused = [&](const QString& conninfo) -> QString {
            try {
                connectServer(conninfo);
            } catch (const DatabaseError& e) {
                return e.kind() == DatabaseError::Kind::Denied ? e.message() : "kind?";
            }
            return {};
        };
        const QString wrong = refused(tcp + " password=неверный");
        QCOMPARE(wrong,
                 QString("Сервер не принял пароль пользователя «%1»: вход не выполнен").arg(role));
        // No password at all must read differently from a wrong one: the user is told that one is
        // required, not that the one given was rejected.
        const QString none = refused(tcp);
        QVERIFY2(none.contains("требует пароль пользователя «" + role + "»"), qPrintable(none));
        QVERIFY(connectServer(tcp + " password=верный")->whereabouts().contains(role));
        servertest::run(admin.get(), "DROP ROLE " + role);
    }

    // Names count letter case (Суп and суп are two rows), and order byte by
    // byte after the alphabet's key.
    void letterCaseCounts() {
        const auto engine = connectServer(db_->conninfo());
        auto t = table(*engine, "Products");
        for (const char* n : {"Суп", "Борщ", "ёж", "Ель"})
            addProduct(*t, n);
        // The program refuses a twin in another letter case; another tool may store one.
        QCOMPARE(servertest::kindOf([&] { addProduct(*t, "суп"); }), DatabaseError::Kind::CaseTwin);
        // The refused «суп» is still pending; it has to be dropped before the table is refreshed
        // and searched below.
        t->cancel();
        const auto tool = servertest::connect(db_->conninfo());
        const auto twin = servertest::run(tool.get(), "INSERT INTO \"Products\" (\"Name\", "
                                                      "\"Unit\", \"Price\") VALUES ('суп', "
                                                      "'г', 1)");
        QCOMPARE(PQresultStatus(twin.get()), PGRES_COMMAND_OK);
        // SQLSTATE 23505 is unique_violation. The «суп» above was stored beside «Суп», while this
        // exact repeat is refused, so the server's unique index compares the spelling as it
        // stands.
        const auto same = servertest::run(tool.get(), "INSERT INTO \"Products\" (\"Name\", "
                                                      "\"Unit\", \"Price\") VALUES ('Суп', "
                                                      "'г', 1)");
        QCOMPARE(QString(PQresultErrorField(same.get(), PG_DIAG_SQLSTATE)), QString("23505"));
        t->refresh();
        // The folded keys are борщ, еж, ель, суп, суп. With ё taken as е, ж sorts before л and
        // «ёж» precedes «Ель». The two equal keys are settled by the bytes of the names: in UTF-8
        // С is D0 A1 and с is D1 81, so «Суп» comes first.
        QCOMPARE(names(*t), QStringList({"Борщ", "ёж", "Ель", "Суп", "суп"}));
        // Two rows match when letter case is ignored; the search stops at the first in order,
        // which the next line confirms is «Суп».
        QVERIFY(t->locate("Name", "СУП", true));
        QCOMPARE(t->fieldByName("Name").asString(), QString("Суп"));
        // findPrefix() gives a row's position counted from 0, so 1 is «ёж», right after «Борщ».
        QCOMPARE(t->findPrefix("Name", "ЁЖ"), 1);
        QCOMPARE(t->findPrefix("Name", "еж"), 1); // ё as е, as the order has it
        // Exactly one of them: the key counts letter case.
        t->first();
        t->edit();
        // The cursor is on «Борщ», so this renames an unrelated row to a spelling that already
        // exists, and post() must refuse it.
        t->fieldByName("Name").setValue("суп");
        QCOMPARE(errorOf([&] { t->post(); }).isEmpty(), false);
    }

    // A row written by another tool (no keys, no program's mark) is found
    // with letter case ignored at once, and gets the program's exact keys.
    void rowsOfOtherTools() {
        const auto engine = connectServer(db_->conninfo());
        auto dishes = table(*engine, "Dishes");
        auto recipes = table(*engine, "Recipes");
        const auto tool = servertest::connect(db_->conninfo());
        servertest::run(tool.get(), "INSERT INTO \"Dishes\" (\"Name\", \"Portions\", "
                                    "\"Category\") VALUES ('ЩИ Кислые', 2, 'ПЕРВОЕ')");
        servertest::run(tool.get(), "INSERT INTO \"Recipes\" (\"Dish\", \"Product\", \"Count\") "
                                    "VALUES ('ЩИ КИСЛЫЕ', 'Капуста', 0.5)");
        dishes->refresh();
        recipes->refresh();
        // No wait precedes these look-ups: they must succeed on the keys the server derived
        // itself, before the program has replaced them.
        QVERIFY(dishes->locate("Name", "щи кислые", true));
        QCOMPARE(dishes->findPrefix("Name", "щи к"), 0);
        dishes->setFilter("Category", "первое");
        dishes->setFiltered(true);
        QCOMPARE(names(*dishes), QStringList({"ЩИ Кислые"}));
        recipes->setFilter("Dish", "Щи кислые");
        recipes->setFiltered(true);
        QCOMPARE(names(*recipes, "Product"), QStringList({"Капуста"}));
        // The program's keys replace the server's once it hears of the rows.
        QTRY_COMPARE_WITH_TIMEOUT(one("SELECT count(*) FROM \"Dishes\" WHERE keys_stale"),
                                  QString("0"), 20000);
        // Both keys of the name are equal here because it has no ё. They part after the rename
        // below: the sort key of «ЩИ Зелёные» is «щи зеленые», with е for ё. A null in any column
        // would make the whole joined text null and fail the comparison.
        QCOMPARE(one("SELECT \"Name_key\" || '|' || \"Name_sort\" || '|' || \"Category_key\" "
                     "FROM \"Dishes\""),
                 caseFold("ЩИ Кислые") + "|" + caseFold("ЩИ Кислые") + "|" + caseFold("ПЕРВОЕ"));
        // A name another tool changes is found by its new name, and keyed anew.
        servertest::run(tool.get(), "UPDATE \"Dishes\" SET \"Name\" = 'ЩИ Зелёные'");
        dishes->setFiltered(false);
        dishes->refresh();
        QVERIFY(dishes->locate("Name", "щи зелёные", true));
        // While the row's keys are stale the query returns no row and cannot match, so the macro
        // keeps polling until the program has written the new sort key.
        QTRY_COMPARE_WITH_TIMEOUT(one("SELECT \"Name_sort\" FROM \"Dishes\" WHERE NOT "
                                      "keys_stale"),
                                  QString("щи зеленые"), 20000);
        // A workstation that opens the table later derives them too.
        servertest::run(tool.get(), "INSERT INTO \"Recipes\" (\"Dish\", \"Product\", \"Count\") "
                                    "VALUES ('ǅем', 'Соль', 1)");
        const auto later = connectServer(db_->conninfo());
        // The checks after this do not poll, so the stale keys must already be replaced when
        // openOrCreate() returns.
        auto again = table(*later, "Recipes");
        QCOMPARE(one("SELECT \"Dish_key\" FROM \"Recipes\" WHERE \"Product\" = 'Соль'"),
                 caseFold("ǅем"));
        QCOMPARE(one("SELECT count(*) FROM \"Recipes\" WHERE keys_stale"), QString("0"));
    }

    // The letters the server's lower() (under its ICU collation) makes other
    // than the program's case folding: a row another tool writes with one
    // of them is found only once the program has derived its keys.
    void lettersFoldedOtherwise() {
        const auto c = servertest::connect(db_->conninfo());
        QStringList all;
        // Covers U+0041 to U+1FFFF, that is the basic plane from the letter A on and the whole
        // first supplementary plane.
        for (char32_t u = 0x41; u < 0x20000; ++u) {
            // Surrogates are halves of UTF-16 pairs, not characters, and have no valid UTF-8 form
            // to send to the server.
            if (u >= 0xD800 && u < 0xE000)
                continue;
            if (QChar::isPrint(u) && QChar::category(u) != QChar::Other_NotAssigned)
                all << QString::fromUcs4(&u, 1);
        }
        QStringList literal;
        // A single quote inside an SQL literal is written twice. The copy is needed because
        // replace() changes the string it is called on.
        for (const QString& s : all)
            literal << "'" + QString(s).replace("'", "''") + "'";
        const auto r =
            servertest::run(c.get(), "SELECT v, lower(v COLLATE \"und-x-icu\") FROM unnest(ARRAY[" +
                                         literal.join(',') + "]::text[]) AS v");
        // unnest gives one row for each array element, so a smaller count means the query failed
        // or characters were lost, and the comparison below would then pass on too little data.
        QCOMPARE(PQntuples(r.get()), int(all.size()));
        QStringList differ;
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            const QString v = servertest::value(r, i, 0), lower = servertest::value(r, i, 1);
            if (lower != caseFold(v))
                differ << QString("%1 U+%2 → %3 / %4")
                              .arg(v)
                              .arg(v.toUcs4().first(), 4, 16, QChar('0'))
                              .arg(lower, caseFold(v));
        }
        // The list is printed for information: differences are expected among rarer letters. Only
        // those in the ranges checked below fail the test.
        qInfo().noquote() << "folded otherwise by the server's lower():" << differ.size() << "\n"
                          << differ.join("\n");
        // The alphabets of the kitchen fold alike.
        for (const QString& d : differ) {
            // Each value is a single character, so its first code point identifies it. A
            // difference fails the test for А to я (U+0410 to U+044F), for Ё (U+0401) and for
            // anything in ASCII.
            const char32_t u = d.toUcs4().first();
            QVERIFY2(!(u >= 0x410 && u <= 0x44F) && u != 0x401 && u >= 0x80, qPrintable(d));
        }
    }

    // Two workstations on one database.
    void twoWorkstations() {
        const auto a = connectServer(db_->conninfo());
        const auto b = connectServer(db_->conninfo());
        auto ta = table(*a, "Products");
        addProduct(*ta, "Мука", 40);
        auto tb = table(*b, "Products");
        QCOMPARE(names(*tb), QStringList({"Мука"}));
        // Both workstations start their edit from the row priced 40. The second posts 60 first, so
        // the first one's post finds the row changed since it was read and is refused as a
        // conflict; 60 must survive.
        ta->edit();
        ta->fieldByName("Price").setValue(50.0);
        tb->edit();
        tb->fieldByName("Price").setValue(60.0);
        tb->post();
        QCOMPARE(servertest::kindOf([&] { ta->post(); }), DatabaseError::Kind::Conflict);
        QCOMPARE(one("SELECT \"Price\" FROM \"Products\""), QString("60"));
        // A change by one is heard by the other's store.
        auto opened = b->open(b->location("Products"), "Products", {}, {}, nullptr);
        int heard = 0;
        opened->rows().setOutsideListener([&] { ++heard; });
        // The refused edit is still pending on this table and must be given up before a new row
        // can be appended.
        ta->cancel();
        addProduct(*ta, "Соль", 20);
        // The news arrives while the event loop runs, and this macro runs the loop as it waits; a
        // plain comparison would see 0.
        QTRY_VERIFY_WITH_TIMEOUT(heard > 0, 20000);
        // The store loads «Мука» and «Соль», so the row added on the other connection is readable
        // here, not just announced.
        QCOMPARE(opened->rows().load(std::nullopt).size(), size_t(2));
    }

    // A row another workstation holds in its transaction: the change waits a
    // few seconds, then is refused as busy; once that one is stored, the
    // row read before it is told as changed.
    void rowHeldByAnother() {
        const auto a = connectServer(db_->conninfo());
        const auto b = connectServer(db_->conninfo());
        // Only creates the table on the server; the returned object goes at once, and the row
        // stores below open the table by themselves.
        table(*a, "Recipes");
        auto ra = a->open("Recipes", "Recipes", {}, {}, nullptr);
        auto rb = b->open("Recipes", "Recipes", {}, {}, nullptr);
        const Row row{Value("Суп"), Value("Соль"), Value(1.0)};
        const RowId id = ra->rows().insert(row);
        {
            const auto held = ra->rows().transaction();
            ra->rows().update(id, row, {Value("Суп"), Value("Перец"), Value(1.0)});
            // Both connections are driven from this one thread, so the first cannot commit while
            // the second waits. The wait has to end by itself, or the test would hang here.
            QCOMPARE(servertest::kindOf([&] {
                         rb->rows().update(id, row, {Value("Суп"), Value("Лук"), Value(1.0)});
                     }),
                     DatabaseError::Kind::Busy);
            held->commit();
        }
        // The lock is gone, but the row passed as last read still says «Соль» while the server
        // holds «Перец». The update must report that and not overwrite it.
        QCOMPARE(servertest::kindOf([&] {
                     rb->rows().update(id, row, {Value("Суп"), Value("Лук"), Value(1.0)});
                 }),
                 DatabaseError::Kind::Conflict);
        QCOMPARE(one("SELECT \"Product\" FROM \"Recipes\""), QString("Перец"));
    }

    void idsNeverReused() {
        const auto engine = connectServer(db_->conninfo());
        table(*engine, "Recipes");
        auto opened = engine->open("Recipes", "Recipes", {}, {}, nullptr);
        RowStore& rows = opened->rows();
        const Row row{Value("Суп"), Value("Соль"), Value(1.0)};
        const RowId first = rows.insert(row);
        const RowId second = rows.insert(row);
        rows.remove(second, row);
        // The row with the highest id has just been removed. If new ids were taken as one past the
        // largest present, this insert would get the removed row's id again.
        const RowId third = rows.insert(row);
        QVERIFY(third > second && second > first);
        // The guard: a row read before a change is not removed by it.
        rows.update(first, row, {Value("Суп"), Value("Перец"), Value(2.0)});
        // The row passed is the one first inserted, with «Соль» and 1.0, while the stored one now
        // has «Перец» and 2.0. The removal is refused, so the first and third rows remain and the
        // count is 2.
        QCOMPARE(servertest::kindOf([&] { rows.remove(first, row); }),
                 DatabaseError::Kind::Conflict);
        QCOMPARE(one("SELECT count(*) FROM \"Recipes\""), QString("2"));
    }

    // Row ids run out at the 32-bit limit: the insert that would pass it is
    // refused as full and leaves nothing, alone or inside a transaction.
    void idsRunOut() {
        const auto engine = connectServer(db_->conninfo());
        table(*engine, "Recipes");
        auto opened = engine->open("Recipes", "Recipes", {}, {}, nullptr);
        RowStore& rows = opened->rows();
        const Row row{Value("Суп"), Value("Соль"), Value(1.0)};
        rows.insert(row);
        const auto tool = servertest::connect(db_->conninfo());
        // 2147483648 is 2^31, one more than the largest signed 32-bit number, 2147483647.
        // Restarting the sequence there reaches the limit with the very next insert.
        servertest::run(tool.get(),
                        "ALTER TABLE \"Recipes\" ALTER COLUMN row_id RESTART WITH 2147483648");
        QCOMPARE(servertest::kindOf([&] { rows.insert(row); }), DatabaseError::Kind::Full);
        {
            // In PostgreSQL a failed statement normally spoils the whole transaction until it is
            // rolled back, so a refusal inside one is tried separately from a refusal on its own.
            const auto tx = rows.transaction();
            QCOMPARE(servertest::kindOf([&] { rows.insert(row); }), DatabaseError::Kind::Full);
            tx->commit(); // what came before the refused one stays
        }
        QCOMPARE(one("SELECT count(*) FROM \"Recipes\""), QString("1"));
    }

    // A dish and its rows change in one transaction of the shared connection.
    void oneTransactionOverTables() {
        const auto engine = connectServer(db_->conninfo());
        auto dishes = table(*engine, "Dishes");
        auto recipes = table(*engine, "Recipes");
        auto d = engine->open("Dishes", "Dishes", {}, {}, nullptr);
        auto r = engine->open("Recipes", "Recipes", {}, {}, nullptr);
        {
            const auto tx = d->rows().transaction();
            d->rows().insert({Value("Каша"), Value(std::int32_t(2)), Value("второе")});
            // Both stores share the engine's connection, so this joins the transaction already
            // open. Its commit() must not make anything permanent; only the outer one decides, and
            // it is left without a commit.
            const auto inner = r->rows().transaction();
            r->rows().insert({Value("Каша"), Value("Крупа"), Value(1.0)});
            inner->commit();
            QCOMPARE(one("SELECT count(*) FROM \"Recipes\""), QString("0")); // not yet committed
        }                                                                    // rolled back
        // The two counts are joined as text, not added: "0" and "0" make "00".
        QCOMPARE(one("SELECT count(*) FROM \"Dishes\"") + one("SELECT count(*) FROM \"Recipes\""),
                 QString("00"));
    }

    void readOnlyRole() {
        const auto owner = connectServer(db_->conninfo());
        auto t = table(*owner, "Products");
        addProduct(*t, "Мука", 40);
        const auto admin = servertest::connect(db_->conninfo());
        servertest::run(admin.get(), "DROP ROLE IF EXISTS reader_" + db_->name());
        servertest::run(admin.get(), "CREATE ROLE reader_" + db_->name() + " LOGIN");
        // Only SELECT is granted, so the role can open and read the table while every change is
        // left for the server to refuse.
        servertest::run(admin.get(), "GRANT SELECT ON \"Products\" TO reader_" + db_->name());
        auto dishes = table(*owner, "Dishes");
        dishes->append();
        dishes->fieldByName(dish::Name).setValue("Блины");
        dishes->fieldByName(dish::Portions).setValue(std::int32_t(4));
        dishes->fieldByName(dish::Category).setValue("второе");
        dishes->post();
        servertest::run(admin.get(), "GRANT SELECT ON \"Dishes\" TO reader_" + db_->name());
        {
            const auto reader = connectServer(db_->conninfo("reader_" + db_->name()));
            // Holding a dish for a row under it, and a delete's hold of its
            // row, are refused as the change they are part of.
            auto d = table(*reader, "Dishes");
            const EventConnection cascade = d->BeforeDelete.listen([](Table&) {});
            // The element type is spelled out because two lambdas have different types, from which
            // a plain braced list could not deduce one.
            for (const auto& hold : std::initializer_list<std::function<void()>>{
                     [&] { d->holdMatching(dish::Name, Value("блины"), true); },
                     [&] { d->remove(); }}) {
                try {
                    hold();
                    QFAIL("held");
                } catch (const DatabaseError& e) {
                    QCOMPARE(e.kind(), DatabaseError::Kind::Denied);
                    QVERIFY2(e.message().contains("только чтение"), qPrintable(e.message()));
                }
            }
            // The refusals above must leave the connection usable: reading still works on the same
            // table and engine.
            QCOMPARE(names(*d), QStringList({"Блины"}));
            auto r = table(*reader, "Products");
            QCOMPARE(names(*r), QStringList({"Мука"}));
            r->edit();
            r->fieldByName("Price").setValue(99.0);
            try {
                r->post();
                QFAIL("stored");
            } catch (const DatabaseError& e) {
                QCOMPARE(e.kind(), DatabaseError::Kind::Denied);
                QVERIFY2(e.message().contains("только чтение"), qPrintable(e.message()));
            }
            QCOMPARE(r->state(), Table::State::Edit); // still pending
            r->cancel();
            QVERIFY(!errorOf([&] { addProduct(*r, "Соль"); }).isEmpty());
        }
        QCOMPARE(one("SELECT string_agg(\"Name\" || \"Price\", ',') FROM \"Products\""),
                 QString("Мука40"));
        // PostgreSQL will not drop a role that still holds privileges, and DROP OWNED takes away
        // those in the current database. That is why it comes first, over a session on this test's
        // database.
        servertest::run(admin.get(), "DROP OWNED BY reader_" + db_->name());
        servertest::run(admin.get(), "DROP ROLE reader_" + db_->name());
    }

    // A role given what docs/server.md grants a workstation: it changes rows
    // (ids from the tables' own sequences) and makes no table.
    void rowChangingRole() {
        const auto owner = connectServer(db_->conninfo());
        // The owner makes the tables beforehand, since the role below gets rights on rows only.
        for (const char* name : {"Products", "Dishes", "Recipes"})
            table(*owner, name);
        const auto admin = servertest::connect(db_->conninfo());
        const QString role = "cook_" + db_->name();
        servertest::run(admin.get(), "DROP ROLE IF EXISTS " + role);
        servertest::run(admin.get(), "CREATE ROLE " + role + " LOGIN");
        // No sequence is granted: row_id is an identity column, and inserting into one needs no
        // separate right on its sequence. The version record is granted for reading only.
        for (const QString& grant :
             {QString("GRANT CONNECT ON DATABASE %1 TO %2").arg(db_->name(), role),
              QString("GRANT USAGE ON SCHEMA public TO %1").arg(role),
              QString("GRANT SELECT, INSERT, UPDATE, DELETE ON \"Products\", \"Dishes\", "
                      "\"Recipes\" TO %1")
                  .arg(role),
              QString("GRANT SELECT ON recipes_schema TO %1").arg(role)})
            servertest::run(admin.get(), grant);
        {
            const auto cook = connectServer(db_->conninfo(role));
            auto products = table(*cook, "Products");
            auto dishes = table(*cook, "Dishes");
            auto recipes = table(*cook, "Recipes");
            addProduct(*products, "Мука", 40);
            addProduct(*products, "Соль", 2);
            products->first();
            products->edit();
            products->fieldByName(product::Price).setValue(42.5);
            products->post();
            // The cursor is still on «Мука» after the post, so next() reaches «Соль». The check
            // after it makes sure that the right row is removed.
            products->next();
            QCOMPARE(products->fieldByName(product::Name).asString(), QString("Соль"));
            products->remove();
            dishes->append();
            dishes->fieldByName(dish::Name).setValue("Блины");
            dishes->fieldByName(dish::Portions).setValue(std::int32_t(4));
            dishes->fieldByName(dish::Category).setValue("второе");
            dishes->post();
            recipes->append();
            recipes->fieldByName(recipe::Dish).setValue("блины");
            recipes->fieldByName(recipe::Product).setValue("мука");
            recipes->fieldByName(recipe::Count).setValue(0.5);
            recipes->post();
            recipes->setFilter(recipe::Dish, "БЛИНЫ");
            recipes->setFiltered(true);
            // The dish was entered as «блины» and is filtered as «БЛИНЫ», so letter case is
            // ignored in the match, while the product comes back as it was typed.
            QCOMPARE(names(*recipes, recipe::Product), QStringList({"мука"}));
        }
        QCOMPARE(one("SELECT string_agg(\"Name\" || ':' || \"Price\", ',') FROM \"Products\""),
                 QString("Мука:42.5"));
        servertest::run(admin.get(), "DROP OWNED BY " + role);
        servertest::run(admin.get(), "DROP ROLE " + role);
    }

    // A role that may not create tables, in a database without them.
    // Tables a newer program made are not opened: the version record says so,
    // and nothing is written to them.
    void newerTablesRefused() {
        {
            // The engine goes at the end of this block, so the one opened after the version is
            // raised has to read the record anew.
            const auto engine = connectServer(db_->conninfo());
            addProduct(*table(*engine, "Products"), "Мука");
        }
        const auto admin = servertest::connect(db_->conninfo());
        // Adding one to the stored number makes it newer than this program whatever its present
        // version is, so the test need not follow version changes.
        servertest::run(admin.get(), "UPDATE recipes_schema SET version = version + 1");
        const auto engine = connectServer(db_->conninfo());
        try {
            table(*engine, "Products");
            QFAIL("opened");
        } catch (const DatabaseError& e) {
            QCOMPARE(e.kind(), DatabaseError::Kind::Damaged);
            QVERIFY2(e.message().contains("более новой версией"), qPrintable(e.message()));
        }
        QCOMPARE(one("SELECT count(*) FROM \"Products\""), QString("1"));
    }

    void noRightToCreate() {
        const auto admin = servertest::connect(db_->conninfo());
        const QString role = "cook_" + db_->name();
        servertest::run(admin.get(), "DROP ROLE IF EXISTS " + role);
        servertest::run(admin.get(), "CREATE ROLE " + role + " LOGIN");
        {
            // The role is granted nothing. Since PostgreSQL 15 ordinary roles may not create
            // tables in the public schema by default, so no REVOKE is needed.
            const auto engine = connectServer(db_->conninfo(role));
            try {
                table(*engine, "Products");
                QFAIL("created");
            } catch (const DatabaseError& e) {
                QCOMPARE(e.kind(), DatabaseError::Kind::Denied);
                QVERIFY2(e.message().contains("нет таблицы «Products»") &&
                             e.message().contains(role),
                         qPrintable(e.message()));
            }
        }
        // The refused attempt must leave nothing behind in the schema, helper tables included.
        QCOMPARE(one("SELECT count(*) FROM pg_tables WHERE schemaname = 'public'"), QString("0"));
        servertest::run(admin.get(), "DROP ROLE " + role);
    }

    // The ingredient filter on a million rows goes through the folded key's index.
    void lookupUsesIndex() {
        const auto engine = connectServer(db_->conninfo());
        table(*engine, "Recipes");
        const auto c = servertest::connect(db_->conninfo());
        // The insert below supplies Dish_key itself, so this session presents itself as the
        // program. The last argument, false, makes the setting last for the session and not just
        // for this one statement's transaction.
        servertest::run(c.get(), "SELECT set_config('recipes.writer', 'program', false)");
        servertest::run(c.get(),
                        "INSERT INTO \"Recipes\" (\"Dish\", \"Product\", \"Count\", \"Dish_key\") "
                        "SELECT 'Блюдо ' || (i % 20000), 'Соль', 1, 'блюдо ' || (i % 20000) "
                        "FROM generate_series(1, 1000000) AS i");
        // Without fresh statistics the planner would guess at the size and spread of a table
        // filled a moment ago, and the plan checked below could vary.
        servertest::run(c.get(), "ANALYZE \"Recipes\"");
        auto recipes = table(*engine, "Recipes");
        recipes->setFilter("Dish", "БЛЮДО 77");
        recipes->setFiltered(true);
        // Dish 77 is given to i = 77, 20077, 40077 and so on up to 980077: 1000000 / 20000 = 50
        // rows.
        QCOMPARE(recipes->rowCount(), 50);
        const auto explained = servertest::run(
            c.get(), "EXPLAIN SELECT row_id FROM \"Recipes\" WHERE \"Dish_key\" = 'блюдо 77' "
                     "ORDER BY row_id");
        QString plan;
        for (int i = 0; i < PQntuples(explained.get()); ++i)
            plan += servertest::value(explained, i) + "\n";
        // "Index" matches a plain index scan as well as a bitmap one, so the planner may choose
        // either; only reading the whole table fails.
        QVERIFY2(plan.contains("Index") && !plan.contains("Seq Scan"), qPrintable(plan));
    }
};

// Starts a QCoreApplication without a GUI. Its event loop is what the QTRY macros run while they
// wait for news from the server.
QTEST_GUILESS_MAIN(TestServer)
#include "tst_server.moc"
