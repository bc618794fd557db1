// A session of use where the controls meet: posts on one page that must not
// move the other, the lookup following only its own row, selectors that only
// the user changes, and closing the window with changes pending. Driven
// through the real window.
#include "SessionFixture.h"

using namespace session;

class TestSession : public SessionFixture {
    Q_OBJECT

private slots:
    void initTestCase() { titleApplication(); }

    void init() { w = std::make_unique<Window>(); }

    void cleanup() { w.reset(); }

    // Storing a product keeps it current: the lookup on the other page does
    // not pull the products table back to the ingredient row's product.
    void storingAProductKeepsItCurrent_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("unit pick") << "unit";
        QTest::newRow("navigator post") << "post";
        QTest::newRow("rename that sorts elsewhere") << "rename";
        QTest::newRow("navigator refresh") << "refresh";
    }

    void storingAProductKeepsItCurrent() {
        QFETCH(QString, how);
        kitchen();
        page(0);
        BoxAnswerer box("OK");
        DBGrid* grid = w->grid("DBGrid1");
        QComboBox* units = w->combo("ComboBox3");
        QString expected = "Соль";
        if (how == "unit" || how == "post") {
            clickNav("DBNavigator3", DBNavigator::Button::Insert);
            clickCell(grid, f().ProductsTbl.currentRow(), 0);
            typeText("Соль");
            key(Qt::Key_Return);
            clickCell(grid, f().ProductsTbl.currentRow(), 2);
            typeText("12");
            key(Qt::Key_Return);
            pickItem(units, 3); // г: picking stores the new product
            if (how == "post") {
                // Change the price and store it with the navigator.
                clickCell(grid, f().ProductsTbl.currentRow(), 2);
                typeText("13");
                key(Qt::Key_Return);
                clickNav("DBNavigator3", DBNavigator::Button::Post);
            }
        } else if (how == "rename") {
            clickCell(grid, 0, 0); // Масло
            typeText("Чеснок");
            key(Qt::Key_Return);
            clickNav("DBNavigator3", DBNavigator::Button::Post);
            expected = "Чеснок";
        } else {
            clickCell(grid, 0, 0);
            clickNav("DBNavigator3", DBNavigator::Button::Refresh);
            expected = "Масло";
        }
        QVERIFY2(box.texts.isEmpty(), qPrintable(box.texts.join(" | ")));
        QCOMPARE(f().ProductsTbl.state(), Table::State::Browse);
        QCOMPARE(currentProduct(), expected);
        QCOMPARE(grid->currentIndex().row(), f().ProductsTbl.currentRow());
        const int scrollsAfterStore = productScrolls;
        if (how == "unit")
            QCOMPARE(units->currentText(), QString("г"));
        // A second pick changes the product in hand, not another one.
        pickItem(units, 5); // шт
        QCOMPARE(currentProduct(), expected);
        QCOMPARE(f().ProductsTbl.fieldByName("Unit").asString(), QString("шт"));
        QCOMPARE(productScrolls, scrollsAfterStore);
        f().ProductsTbl.first();
        QStringList units2;
        for (; !f().ProductsTbl.eof(); f().ProductsTbl.next())
            units2 << f().ProductsTbl.fieldByName("Name").asString() + "/" +
                          f().ProductsTbl.fieldByName("Unit").asString();
        QVERIFY2(units2.contains("Яйцо/кг"), qPrintable(units2.join(',')));
        QVERIFY2(box.texts.isEmpty(), qPrintable(box.texts.join(" | ")));
    }

    // Rows coming and going on the products page leave the lookup showing the
    // ingredient row's product; opening its list goes to that product.
    void lookupKeepsItsProduct_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("insert") << "insert";
        QTest::newRow("insert and cancel") << "cancel";
        QTest::newRow("delete another product") << "delete";
    }

    void lookupKeepsItsProduct() {
        QFETCH(QString, how);
        kitchen();
        page(0);
        clickCell(w->grid("DBGrid1"), 0, 0); // Масло
        if (how == "delete") {
            BoxAnswerer box("OK");
            clickNav("DBNavigator3", DBNavigator::Button::Delete);
            QCOMPARE(box.count(), 1);
        } else {
            clickNav("DBNavigator3", DBNavigator::Button::Insert);
            if (how == "cancel")
                clickNav("DBNavigator3", DBNavigator::Button::Cancel);
        }
        QCOMPARE(lookup()->currentText(), QString("Яйцо"));
        if (how == "insert")
            clickNav("DBNavigator3", DBNavigator::Button::Cancel);
        page(1);
        lookup()->showPopup();
        QTRY_VERIFY(lookup()->view()->isVisible());
        QCOMPARE(currentProduct(), QString("Яйцо"));
        lookup()->hidePopup();
        QCOMPARE(lookup()->currentText(), QString("Яйцо"));
    }

    // A pending product that cannot be stored is the products page's
    // business: the lookup's own look-up shows nothing, the estimate once.
    void lookupLookUpShowsNoErrors() {
        kitchen();
        page(0);
        clickNav("DBNavigator3", DBNavigator::Button::Insert);
        clickCell(w->grid("DBGrid1"), f().ProductsTbl.currentRow(), 0);
        typeText("Соль"); // a name only: no unit, no price
        key(Qt::Key_Return);
        page(1);
        BoxAnswerer box("OK");
        DBGrid* lines = w->grid("DBGrid3");
        clickCell(lines, 1, 1);
        clickCell(lines, 0, 1);
        QCOMPARE(f().RecipesTbl.fieldByName("Product").asString(), QString("Яйцо"));
        QCOMPARE(box.count(), 0);
        QCOMPARE(lookup()->currentText(), QString("Яйцо"));

        // The estimate stores what is pending first: the product cannot be
        // stored, so there is no report, and the box keeps what it held.
        const QString before = w->memo();
        QTest::mouseClick(w->get<QPushButton>("Button1"), Qt::LeftButton);
        QCOMPARE(box.count(), 1);
        QCOMPARE(box.texts.first(), QString("Field 'Unit' must have a value."));
        QCOMPARE(w->memo(), before);
        QCOMPARE(f().ProductsTbl.state(), Table::State::Insert);
    }

    // Only the user's pick changes a selector: a wheel turn over one that the
    // user is not working in does nothing.
    void wheelOverASelectorStoresNothing_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("pageIndex");
        QTest::newRow("show category") << "ComboBox1" << 1;
        QTest::newRow("set category") << "ComboBox2" << 1;
        QTest::newRow("set unit") << "ComboBox3" << 0;
    }

    void wheelOverASelectorStoresNothing() {
        QFETCH(QString, box);
        QFETCH(int, pageIndex);
        kitchen();
        addDish(f(), "Чай", 1, "напиток");
        f().DishesTbl.first();
        page(pageIndex);
        DBGrid* grid = w->grid(pageIndex == 0 ? "DBGrid1" : "DBGrid2");
        clickCell(grid, 0, 0);
        QComboBox* combo = w->combo(qPrintable(box));
        const int before = combo->currentIndex();
        wheel(combo, -120);
        wheel(combo, -120);
        QCOMPARE(combo->currentIndex(), before);
        QCOMPARE(f().DishesTbl.state(), Table::State::Browse);
        QCOMPARE(f().ProductsTbl.state(), Table::State::Browse);
        QCOMPARE(column(f().DishesTbl, "Category"), QStringList({"второе", "напиток"}));
        QCOMPARE(column(f().ProductsTbl, "Unit"), QStringList({"кг", "кг", "кг"}));
    }

    // The lookup's list shows seven products at a time, all of one height,
    // and opens at the ingredient row's product, shown and selected, however
    // far down the list it stands.
    void lookupListShowsSevenRows_data() {
        QTest::addColumn<int>("products");
        QTest::addColumn<int>("picked");
        QTest::newRow("first of a short list") << 20 << 0;
        QTest::newRow("far down a long list") << 300 << 250;
    }

    void lookupListShowsSevenRows() {
        QFETCH(int, products);
        QFETCH(int, picked);
        auto name = [](int i) { return QString("Продукт %1").arg(i, 3, 10, QChar('0')); };
        for (int i = 0; i < products; ++i)
            addProduct(f(), name(i), "кг", 1);
        addDish(f(), "Суп", 1, "первое");
        addIngredient(f(), "Суп", name(picked), 1);
        f().DishesTbl.first();
        page(1);
        QCOMPARE(lookup()->currentIndex(), picked);
        lookup()->showPopup();
        auto* view = qobject_cast<QListView*>(lookup()->view());
        QVERIFY(view);
        QTRY_VERIFY(view->isVisible());
        QVERIFY(view->uniformItemSizes());
        int whole = 0;
        for (int r = 0; r < view->model()->rowCount(); ++r) {
            const QRect rect = view->visualRect(view->model()->index(r, 0));
            if (rect.height() > 0 && view->viewport()->rect().contains(rect))
                ++whole;
        }
        const QModelIndex current = view->currentIndex();
        const bool shown = view->viewport()->rect().contains(view->visualRect(current));
        const bool selected = view->selectionModel()->isSelected(current);
        lookup()->hidePopup();
        QCOMPARE(whole, 7);
        QCOMPARE(current.row(), picked);
        QCOMPARE(current.data().toString(), name(picked));
        QVERIFY(shown);
        QVERIFY(selected);
        QCOMPARE(currentProduct(), name(picked));
    }

    // A failed rename that would take the dish out of the category shown: the
    // name recorded for the current dish is always its stored name, so the
    // next post of another dish moves none of this dish's rows.
    void failedRenameLeavingTheCategory() {
        addProduct(f(), "Свёкла", "кг", 1);
        addProduct(f(), "Соль", "кг", 1);
        addProduct(f(), "Капуста", "кг", 1);
        addDish(f(), "Борщ", 8, "первое");
        addDish(f(), "Щи", 6, "первое");
        addIngredient(f(), "Борщ", "Свёкла", 1);
        addIngredient(f(), "Борщ", "Соль", 0.1);
        addIngredient(f(), "Щи", "Капуста", 1);
        f().DishesTbl.first();
        pickItem(w->combo("ComboBox1"), 1); // первое
        QCOMPARE(currentDish(), QString("Борщ"));
        if (onServer())
            QVERIFY(sqlOnServer("CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS "
                                "$$ BEGIN RAISE EXCEPTION 'refused'; END $$; "
                                "CREATE TRIGGER refuse BEFORE UPDATE ON \"Recipes\" FOR EACH ROW "
                                "WHEN (NEW.\"Product\" = 'Соль') EXECUTE FUNCTION refuse()"));
        else
            QVERIFY(sqlOn(f().RecipesTbl.fileName(),
                          "CREATE TRIGGER refuse BEFORE UPDATE ON Recipes WHEN NEW.Product = "
                          "'Соль' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        {
            BoxAnswerer box("OK");
            clickCell(w->grid("DBGrid2"), 0, 0);
            typeText("Борщ летний");
            key(Qt::Key_Return);
            pickItem(w->combo("ComboBox2"), 1); // второе: stores, and the dish leaves the view
            QTRY_COMPARE(box.count(), 1);
        }
        w->activate();
        // Whatever is current, the name recorded for it is its stored name and
        // the ingredient grid shows its rows.
        const Value stored = f().DishesTbl.storedValue(f().DishesTbl.fieldIndex("Name"));
        QVERIFY(!stored.isNull());
        QCOMPARE(f().oldDishName(), stored.asString());
        if (f().DishesTbl.state() == Table::State::Browse)
            QCOMPARE(column(f().RecipesTbl, "Dish").filter(stored.asString()).size(),
                     column(f().RecipesTbl, "Dish").size());
        f().DishesTbl.cancel();
        if (onServer())
            QVERIFY(sqlOnServer("DROP TRIGGER refuse ON \"Recipes\""));
        else
            QVERIFY(sqlOn(f().RecipesTbl.fileName(), "DROP TRIGGER refuse"));
        // Щи current: a post of its portions alone moves no rows.
        const int shchi = column(f().DishesTbl, "Name").indexOf("Щи");
        QVERIFY(shchi >= 0);
        clickCell(w->grid("DBGrid2"), shchi, 1);
        QCOMPARE(currentDish(), QString("Щи"));
        typeText("7");
        key(Qt::Key_Return);
        clickNav("DBNavigator1", DBNavigator::Button::Post);
        QCOMPARE(allIngredients(f().tablesDir()).filter("Щи/"), QStringList{"Щи/Капуста"});
        // Борщ's rows stay with Борщ, under its old name or its new one.
        QStringList borsch = allIngredients(f().tablesDir()).filter("Свёкла");
        borsch += allIngredients(f().tablesDir()).filter("Соль");
        QCOMPARE(borsch.size(), 2);
        for (const QString& row : borsch)
            QVERIFY2(row.startsWith("Борщ"), qPrintable(row));
        QCOMPARE(strandedRows(f().tablesDir()), QStringList{});
    }

    // Closing with rows pending in several tables: what can be stored is, in
    // an order that keeps a dish and its rows together; the one question says
    // what was and was not stored; the answer keeps its word.
    void closingWithChangesPending_data() {
        QTest::addColumn<QString>("product"); // "", "ok", "bad"
        QTest::addColumn<bool>("rename");
        QTest::addColumn<QString>("ingredient"); // "", "ok", "bad"
        QTest::addColumn<QString>("answer");
        const QString close = "Закрыть без сохранения", back = "Вернуться";
        QTest::newRow("rename and a bad row, close") << "" << true << "bad" << close;
        QTest::newRow("rename and a bad row, back") << "" << true << "bad" << back;
        QTest::newRow("rename and a good row") << "" << true << "ok" << close;
        QTest::newRow("all three good") << "ok" << true << "ok" << close;
        QTest::newRow("bad product, rename, good row, close") << "bad" << true << "ok" << close;
        QTest::newRow("bad product, rename, good row, back") << "bad" << true << "ok" << back;
        QTest::newRow("good product, bad row, close") << "ok" << false << "bad" << close;
        QTest::newRow("everything bad, back") << "bad" << true << "bad" << back;
    }

    void closingWithChangesPending() {
        QFETCH(QString, product);
        QFETCH(bool, rename);
        QFETCH(QString, ingredient);
        QFETCH(QString, answer);
        addProduct(f(), "Мука", "кг", 30);
        addProduct(f(), "Яйцо", "шт", 5);
        addDish(f(), "Блины", 4, "второе");
        addIngredient(f(), "Блины", "Яйцо", 2);
        addIngredient(f(), "Блины", "Мука", 0.5);
        f().DishesTbl.first();
        const QString dir = f().tablesDir();

        if (!product.isEmpty()) {
            page(0);
            DBGrid* products = w->grid("DBGrid1");
            if (product == "ok") {
                clickCell(products, 0, 2); // Мука's price
                typeText("31");
            } else {
                clickCell(products, 0, 0);
                key(Qt::Key_Insert);
                typeText("Соль"); // no unit, no price
            }
            key(Qt::Key_Return);
            page(1);
        }
        if (rename) {
            clickCell(w->grid("DBGrid2"), 0, 0);
            typeText("Оладьи");
            key(Qt::Key_Return);
        }
        if (!ingredient.isEmpty()) {
            DBGrid* lines = w->grid("DBGrid3");
            clickCell(lines, 0, 1);
            key(Qt::Key_Insert);
            if (ingredient == "ok") {
                pickItem(lookup(), lookup()->findText("Мука"));
                clickCell(lines, f().RecipesTbl.currentRow(), 1);
                typeText("3");
                key(Qt::Key_Return);
            }
        }

        const bool bad = product == "bad" || ingredient == "bad";
        BoxAnswerer box(answer);
        const bool closed = w->form->close();
        QCOMPARE(box.count(), bad ? 1 : 0);
        QCOMPARE(closed, !bad || answer != "Вернуться");
        if (bad) {
            const QString text = box.texts.first();
            QVERIFY2(text.contains("Не сохранено"), qPrintable(text));
            if (ingredient == "bad")
                QVERIFY2(text.contains("ингредиент без продукта"), qPrintable(text));
            if (product == "bad")
                QVERIFY2(text.contains("новый продукт «Соль»"), qPrintable(text));
            if (rename && ingredient == "bad")
                QVERIFY2(text.contains("переименование блюда «Блины» в «Оладьи»"),
                         qPrintable(text));
        }

        // What is on disk now, whatever the answer.
        QCOMPARE(strandedRows(dir), QStringList{});
        const bool dishStored = rename && ingredient != "bad";
        QCOMPARE(storedDishes(dir), QStringList{dishStored ? "Оладьи" : "Блины"});
        const QString dish = dishStored ? "Оладьи" : "Блины";
        QStringList rows{dish + "/Яйцо", dish + "/Мука"};
        if (ingredient == "ok")
            rows << dish + "/Мука";
        QCOMPARE(allIngredients(dir), rows);
        if (!closed) {
            // Nothing that failed was dropped: it is still there to be mended.
            if (ingredient == "bad")
                QCOMPARE(f().RecipesTbl.state(), Table::State::Insert);
            if (product == "bad")
                QCOMPARE(f().ProductsTbl.state(), Table::State::Insert);
            if (rename && ingredient == "bad")
                QCOMPARE(f().DishesTbl.state(), Table::State::Edit);
            return;
        }
        w->reopen();
        QCOMPARE(column(f().ProductsTbl, "Name"), QStringList({"Мука", "Яйцо"}));
        QCOMPARE(column(f().ProductsTbl, "Price").first().toDouble(),
                 product == "ok" ? 31.0 : 30.0);
    }

    // Text that a cell's field refuses stops the close: the reason is told,
    // the text stays in its cell, on the page in front, to be mended; once
    // mended, the close stores it.
    void closingKeepsARefusedCell_data() {
        QTest::addColumn<bool>("byKeys");    // Ctrl+Q, else the close box
        QTest::addColumn<bool>("otherPage"); // refused before, the other page in front
        QTest::newRow("Ctrl+Q") << true << false;
        QTest::newRow("close box") << false << false;
        QTest::newRow("refused before, the other page in front") << true << true;
    }

    void closingKeepsARefusedCell() {
        QFETCH(bool, byKeys);
        QFETCH(bool, otherPage);
        addProduct(f(), "Масло", "кг", 700);
        auto* pages = w->get<QTabWidget>("PageControl1");
        page(0);
        DBGrid* grid = w->grid("DBGrid1");
        clickCell(grid, 0, 2);
        BoxAnswerer box("OK");
        typeText("95,,5"); // the second separator is refused, and stays
        const QString note = QString("В поле «Цена» вводится число: знак «%1» не принимается.")
                                 .arg(f().decimalSeparator());
        QCOMPARE(refusalNote(grid), note);
        if (otherPage) {
            key(Qt::Key_Return);
            QCOMPARE(box.count(), 0); // said beside the cell
            QCOMPARE(refusalNote(grid), note);
            w->activate();
            key(Qt::Key_PageUp, Qt::ControlModifier);
            QCOMPARE(pages->currentIndex(), 1);
        }
        const int told = box.count();
        if (byKeys)
            key(Qt::Key_Q, Qt::ControlModifier);
        else
            QVERIFY(!w->form->close());
        QVERIFY(f().isVisible());
        QCOMPARE(box.count(), told + 1);
        QCOMPARE(box.titles.last(), QString("Рецепты"));
        QCOMPARE(box.icons.last(), QMessageBox::Critical);
        const QString shown = QString("95") + f().decimalSeparator() + f().decimalSeparator() + "5";
        QCOMPARE(box.texts.last(),
                 QString("Цена: «%1» — не число; исправьте или нажмите Esc.").arg(shown));
        QCOMPARE(pages->currentIndex(), 0);
        QTRY_VERIFY(qobject_cast<QLineEdit*>(focused()) && grid->isAncestorOf(focused()));
        auto* editor = qobject_cast<QLineEdit*>(focused());
        QCOMPARE(editor->text().replace(u',', u'.'), QString("95..5"));
        QCOMPARE(f().ProductsTbl.state(), Table::State::Edit);

        editor->selectAll();
        typeText("95,5");
        key(Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!f().isVisible());
        QCOMPARE(box.count(), told + 1);
        w->reopen();
        QCOMPARE(f().ProductsTbl.fieldByName("Price").asDouble(), 95.5);
    }

    // Text typed into a cell and not yet confirmed is taken before the
    // closing question, which names the row by it.
    void closingTakesTheTypedText_data() {
        QTest::addColumn<int>("pageIndex");
        QTest::addColumn<QString>("gridName");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("named");
        QTest::newRow("new dish") << 1 << "DBGrid2"
                                  << "Компот"
                                  << "новое блюдо «Компот»";
        QTest::newRow("new product") << 0 << "DBGrid1"
                                     << "Соль"
                                     << "новый продукт «Соль»";
    }

    void closingTakesTheTypedText() {
        QFETCH(int, pageIndex);
        QFETCH(QString, gridName);
        QFETCH(QString, typed);
        QFETCH(QString, named);
        page(pageIndex);
        DBGrid* grid = w->grid(qPrintable(gridName));
        grid->setFocus(Qt::MouseFocusReason);
        key(Qt::Key_Insert);
        typeText(typed); // no Enter
        BoxAnswerer back("Вернуться");
        QVERIFY(!w->form->close());
        QCOMPARE(back.count(), 1);
        QVERIFY2(back.texts.first().contains(named), qPrintable(back.texts.first()));
        Table& t = gridName == "DBGrid1" ? f().ProductsTbl : f().DishesTbl;
        QCOMPARE(t.state(), Table::State::Insert);
        QCOMPARE(t.fieldByName("Name").asString(), typed);
    }

    // However small the user makes the window, its labels, selectors,
    // buttons and grids never cover one another.
    void windowNeverOverlapsItself_data() {
        QTest::addColumn<QSize>("asked");
        QTest::newRow("tiny") << QSize(50, 40);
        QTest::newRow("narrow") << QSize(300, 700);
        QTest::newRow("low") << QSize(1000, 200);
    }

    void windowNeverOverlapsItself() {
        QFETCH(QSize, asked);
        w->form->showNormal();
        w->form->resize(asked);
        QApplication::processEvents();
        for (int p = 0; p < 2; ++p) {
            page(p);
            QList<QWidget*> parts;
            for (QWidget* c : w->form->findChildren<QWidget*>()) {
                if (!c->isVisible() || !c->objectName().contains(QRegularExpression(
                                           "^(Label|ComboBox|DBNavigator|DBGrid|Button|Edit|"
                                           "UpDown|Memo|DBLookupComboBox)\\d")))
                    continue;
                parts << c;
            }
            QVERIFY(parts.size() >= 4);
            for (int i = 0; i < parts.size(); ++i) {
                const QRect a(parts[i]->mapTo(w->form.get(), QPoint()), parts[i]->size());
                QVERIFY2(w->form->rect().contains(a), qPrintable(parts[i]->objectName()));
                for (int j = i + 1; j < parts.size(); ++j) {
                    const QRect b(parts[j]->mapTo(w->form.get(), QPoint()), parts[j]->size());
                    QVERIFY2(!a.intersects(b),
                             qPrintable(parts[i]->objectName() + " / " + parts[j]->objectName()));
                }
            }
        }
    }

    // The window wears the program's own icon, which draws at any size.
    void windowHasTheProgramsIcon() {
        const QIcon icon = w->form->windowIcon();
        QVERIFY(!icon.isNull());
        const QImage small = icon.pixmap(QSize(16, 16)).toImage();
        const QImage large = icon.pixmap(QSize(64, 64)).toImage();
        QCOMPARE(small.size(), QSize(16, 16));
        QCOMPARE(large.size(), QSize(64, 64));
        // Drawn, not blank: the corner is clear, the middle is painted.
        QCOMPARE(qAlpha(large.pixel(0, 0)), 0);
        QVERIFY(qAlpha(large.pixel(32, 45)) > 0);
    }
};

QTEST_MAIN(TestSession)
#include "tst_session.moc"
