// The catalogue's CSV reading without a window: encodings, separators,
// quoting, header titles, what is added, changed and refused, and the export
// read back.
#include "csvfile/CsvWriter.h"
#include "csvimport/CsvReader.h"
#include "csvimport/Decode.h"
#include "csvimport/HeaderMap.h"
#include "csvimport/ImportPlan.h"
#include "csvimport/ProductsCsv.h"

#include <QtTest>

using namespace catalog;
using namespace csvfile;

namespace {

// The order counts: the refusal of an unknown unit lists them in it, and the export test picks
// units by index.
const QStringList units = {"л", "мл", "мг", "г", "кг", "шт", "уп"};

// "Name|unit|price|energy", the energy empty for none.
Product product(const QString& text) {
    // value() gives an empty text for a part that is left out, so a short text yields empty
    // fields, a price of 0 and no energy. The price needs a full stop as its decimal point.
    const QStringList p = text.split('|');
    Product out{p.value(0), p.value(1), p.value(2).toDouble(), std::nullopt};
    if (!p.value(3).isEmpty())
        out.energy = p.value(3).toInt();
    return out;
}

// The way back from product(), used to compare products as text. The shortest form that still
// reads back to the same number gives "30.5" for 30.5, and two different prices cannot look alike.
// No energy leaves the end empty, so "Соль|кг|12|" and "Соль|кг|12|0" differ.
QString describe(const Product& p) {
    return QString("%1|%2|%3|%4")
        .arg(p.name, p.unit, QString::number(p.price, 'g', QLocale::FloatingPointShortest),
             p.energy ? QString::number(*p.energy) : QString());
}

// A product's place in the list becomes its row number, which lets planOfAFile() look up a line's
// storedRow in the same list.
std::vector<StoredProduct> catalogue(const QStringList& products) {
    std::vector<StoredProduct> out;
    for (int i = 0; i < products.size(); ++i)
        out.push_back({i, product(products[i])});
    return out;
}

// A plan line as "row + product" (added), "row ~ product" (changed),
// "row = name" (same) or "row ! reason" (refused).
QString describe(const PlanLine& line) {
    // The row number counts the header as row 1, so the first product of a plain file is row 2.
    switch (line.kind) {
    case PlanLine::Kind::Add:
        return QString("%1 + %2").arg(line.fileRow).arg(describe(line.product));
    case PlanLine::Kind::Change:
        return QString("%1 ~ %2").arg(line.fileRow).arg(describe(line.product));
    case PlanLine::Kind::Same:
        return QString("%1 = %2").arg(line.fileRow).arg(line.product.name);
    case PlanLine::Kind::Refuse:
        return QString("%1 ! %2").arg(line.fileRow).arg(line.reason);
    }
    return {};
}

// Copies the bytes up to the first NUL and converts nothing, which is why the Windows-1251 files
// can go through it as well. Bytes with a NUL among them need a QByteArray built with a length.
QByteArray utf8(const char* text) {
    return QByteArray(text);
}

} // namespace

// QtTest runs a slot once for every row that the slot of the same name ending in _data adds. The
// tests share no state, so they can run alone or in any order.
class TestCatalog : public QObject {
    Q_OBJECT

private slots:
    void planOfAFile_data() {
        // Rows stream their values in the order of these columns. The file and the stored products
        // go in; encoding, separator and lines are what the plan must say.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QStringList>("lines");

        // Both decimal signs occur in one file: 30,5 becomes 30.5 and 25.50 becomes 25.5. The
        // empty calories of the second product mean none, not 0.
        QTest::newRow("utf-8, semicolons, either decimal point")
            << utf8("Название;Единица;Цена;Калории\r\nМука;кг;30,5;3640\r\nМолоко;л;25.50;\r\n")
            << QStringList() << "UTF-8"
            << ";" << QStringList{"2 + Мука|кг|30.5|3640", "3 + Молоко|л|25.5|"};
        // The BOM must be taken off before the titles are matched, or the first one would not
        // equal "Name". Here the calories are a real 0 and stay one.
        QTest::newRow("utf-8 with BOM, commas, field names")
            << utf8("\xEF\xBB\xBFName,Unit,Price,Energy\nСоль,кг,12,0\n") << QStringList()
            << "UTF-8"
            << "," << QStringList{"2 + Соль|кг|12|0"};
        // These bytes are not valid UTF-8, which is what sends the reader to Windows-1251. Without
        // a calories column the product simply has no energy.
        QTest::newRow("windows-1251, tabs, no calories column")
            << utf8("\xcd\xe0\xe7\xe2\xe0\xed\xe8\xe5\t\xc5\xe4.\t\xd6\xe5\xed\xe0\n"
                    "\xd1\xf3\xef\t\xf8\xf2\t5\n")
            << QStringList() << "Windows-1251"
            << "\t" << QStringList{"2 + Суп|шт|5|"};
        // Byte 0xA8 lies outside the run from 0xC0 to 0xFF that holds the other Russian capitals,
        // so Ё depends on a mapping of its own.
        QTest::newRow("windows-1251 Ё and Наименование")
            << utf8("\xcd\xe0\xe8\xec\xe5\xed\xee\xe2\xe0\xed\xe8\xe5;\xc5\xe4.;\xd6\xe5\xed\xe0\n"
                    "\xa8\xe6\xe8\xea;\xf8\xf2;1\n")
            << QStringList() << "Windows-1251"
            << ";" << QStringList{"2 + Ёжик|шт|1|"};
        // A line end inside quotes does not start a new row: Сода begins on the fourth line of the
        // text but is row 3. The note column is not one the import knows, yet its quotes still
        // have to be followed to find where the row ends.
        QTest::newRow("quotes: separators, doubled quotes, line ends inside")
            << utf8("Название;Ед.;Цена;Примечание\n"
                    "\"Соль; мелкая\";г;\"1,5\";\"строка 1\r\nстрока 2\"\n"
                    "\"Сода \"\"Экстра\"\"\";г;2;\n"
                    "Мука;кг;3;\"\"\n")
            << QStringList() << "UTF-8"
            << ";"
            << QStringList{"2 + Соль; мелкая|г|1.5|", "3 + Сода \"Экстра\"|г|2|", "4 + Мука|кг|3|"};
        // A quote opens a quoted field only at the field's start. Were the one after 12 to open
        // one, it would run on to the quote before Соль and hide the semicolons between from the
        // search for the separator.
        QTest::newRow("a quote inside a field is a character, also to the sniffing")
            << utf8("Название;Ед.;Цена\n12\";шт;1\n\"Соль\";кг;2\n") << QStringList() << "UTF-8"
            << ";" << QStringList{"2 + 12\"|шт|1|", "3 + Соль|кг|2|"};
        // One apostrophe comes off where the writer would have put it: before a formula or before
        // another apostrophe. 'Яблоко keeps its own, since nothing after it called for a mark.
        QTest::newRow("the writer's mark before a formula taken off")
            << utf8("Название;Ед.;Цена\n'=1+1;шт;1\n\"'=HYPERLINK(\"\"x\"\")\";шт;2\n"
                    "''Апостроф;шт;3\n'Яблоко;шт;4\n")
            << QStringList() << "UTF-8"
            << ";"
            << QStringList{"2 + =1+1|шт|1|", "3 + =HYPERLINK(\"x\")|шт|2|", "4 + 'Апостроф|шт|3|",
                           "5 + 'Яблоко|шт|4|"};
        // The comma inside "Цена, руб" and the decimal comma must not win over the semicolons. ШТ
        // matches its unit in any letter case and is taken in the list's spelling.
        QTest::newRow("header: Наименование, Ед. изм., Цена, руб, Энергия")
            << utf8("Наименование;Ед. изм.;Цена, руб;Энергия\nЯйцо;ШТ;4,15;70\n") << QStringList()
            << "UTF-8"
            << ";" << QStringList{"2 + Яйцо|шт|4.15|70"};
        // Columns are found by title, not by place: the name is second here and the price fifth,
        // and the two unknown columns are passed over. In a comma file the decimal comma needs its
        // quotes.
        QTest::newRow("header: Продукт, Единица измерения, PRICE, ккал; other columns")
            << utf8("Код,Продукт,Единица измерения,Поставщик,PRICE,ккал\n"
                    "17,Рис,кг,ООО Ромашка,\"99,9\",3440\n")
            << QStringList() << "UTF-8"
            << "," << QStringList{"2 + Рис|кг|99.9|3440"};
        // Rows left out still count: Мёд is on row 3 and Чай on row 6. A line of nothing but
        // separators is skipped like an empty one instead of being refused for want of a name.
        QTest::newRow("blank lines keep the row numbers; blanks around cells")
            << utf8("Название;Ед.;Цена\n\n  Мёд ; кг ; 500 \n;;\n\nЧай;уп;80\n\n") << QStringList()
            << "UTF-8"
            << ";" << QStringList{"3 + Мёд|кг|500|", "6 + Чай|уп|80|"};
        // The limit of 16 counts characters, not bytes, as these letters take two bytes each in
        // UTF-8. The last line shows that checking goes on after the first fault and joins the
        // reasons in the order unit, price, calories.
        QTest::newRow("each refusal")
            << utf8("Название;Ед.;Цена;Калории\n"
                    "Абвгдеёжзийклмнo;кг;1;\n"  // 16 characters: taken
                    "Абвгдеёжзийклмноп;кг;1;\n" // 17
                    ";кг;1;\n"                  // no name
                    "Сахар;пуд;1;\n"            // not a unit
                    "Перец;;1;\n"               // no unit
                    "Соль;кг;дёшево;\n"         // price
                    "Сода;кг;1.234,5;\n"        // two decimal points
                    "Лук;кг;;\n"                // no price
                    "Чеснок;кг;1;12.5\n"        // calories
                    "Уксус;пуд;x;y\n")          // everything at once
            << QStringList() << "UTF-8"
            << ";"
            << QStringList{"2 + Абвгдеёжзийклмнo|кг|1|",
                           "3 ! название длиннее 16 знаков",
                           "4 ! нет названия",
                           "5 ! единицы «пуд» нет в списке (л, мл, мг, г, кг, шт, уп)",
                           "6 ! нет единицы измерения",
                           "7 ! цена «дёшево» не число",
                           "8 ! цена «1.234,5» не число",
                           "9 ! нет цены",
                           "10 ! калории «12.5» не целое число",
                           "11 ! единицы «пуд» нет в списке (л, мл, мг, г, кг, шт, уп); цена «x» "
                           "не число; калории «y» не целое число"};
        // Кефир,л,90,50 splits into four fields, and without this refusal it would come in at 90
        // with the 50 lost. An extra field that is empty does no harm, so the trailing comma after
        // Сок is accepted.
        QTest::newRow("more fields than the header: an unquoted decimal comma")
            << utf8("Наименование,Ед.,Цена\nКефир,л,90,50\nРяженка,л,\"95,50\"\nСок,л,80,\n")
            << QStringList() << "UTF-8"
            << ","
            << QStringList{"2 ! полей в строке больше, чем в заголовке (4 вместо 3); число с "
                           "запятой в файле, где запятая разделяет поля, берут в кавычки",
                           "3 + Ряженка|л|95.5|", "4 + Сок|л|80|"};
        // A refused line does not claim its name: Крахмал on row 4 fails on its price, so row 5 is
        // taken, and it is row 5 that the refusal of row 6 points to.
        QTest::newRow("a name twice in the file: the first acceptable line is taken")
            << utf8("Название;Ед.;Цена\nМука;кг;1\nмука;кг;2\nКрахмал;кг;плохо\nКРАХМАЛ;кг;3\n"
                    "крахмал;г;4\n")
            << QStringList() << "UTF-8"
            << ";"
            << QStringList{"2 + Мука|кг|1|", "3 ! название уже было в строке 2; взята та строка",
                           "4 ! цена «плохо» не число", "5 + КРАХМАЛ|кг|3|",
                           "6 ! название уже было в строке 5; взята та строка"};
        // Names match without regard to letter case. Empty calories leave the stored ones alone:
        // Масло keeps its 7000 and counts as the same, whereas Мёд, with 3000 against 3100, is a
        // change. A different unit alone is a change too, though Мука here differs only in
        // price-neutral fields it does not have to: its line shows кг becoming г.
        QTest::newRow("Суп and суп: the stored one changes, keeping its spelling")
            << utf8("Название;Ед.;Цена;Калории\nсуп;шт;12;\nСОЛЬ;кг;10;\nМука;г;30;100\n"
                    "Масло;кг;200;\nМёд;кг;500;3000\n")
            << QStringList{"Мука|кг|30|100", "Соль|кг|10|", "Суп|шт|10|", "Масло|кг|200|7000",
                           "Мёд|кг|500|3100"}
            << "UTF-8"
            << ";"
            << QStringList{"2 ~ Суп|шт|12|", "3 = Соль", "4 ~ Мука|г|30|100", "5 = Масло",
                           "6 ~ Мёд|кг|500|3000"};
        // Were the first caseless match taken, row 2 would change Суп from 1 to 5; the exact
        // spelling finds суп, already at 5. Within the file СУП still counts as the same name, so
        // row 3 is refused although another stored product could match it.
        QTest::newRow("the exact spelling first, of two stored in other cases")
            << utf8("Название;Ед.;Цена\nсуп;шт;5\nСУП;шт;6\n")
            << QStringList{"Суп|шт|1|", "суп|шт|5|"} << "UTF-8"
            << ";" << QStringList{"2 = суп", "3 ! название уже было в строке 2; взята та строка"};
    }

    void planOfAFile() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, stored);
        QFETCH(QString, encoding);
        QFETCH(QString, separator);
        QFETCH(QStringList, lines);
        const ImportPlan plan = planImport(file, catalogue(stored), ImportRules{units, 16});
        QVERIFY2(plan.ok(), qPrintable(plan.error));
        QCOMPARE(plan.encoding, encoding);
        QCOMPARE(QString(plan.separator), separator);
        QStringList got;
        // Counted afresh from the lines, because the plan carries its totals separately and the
        // two must agree. Each comparison below adds 1 or 0.
        int added = 0, changed = 0, same = 0, refused = 0;
        for (const PlanLine& line : plan.lines) {
            got << describe(line);
            added += line.kind == PlanLine::Kind::Add;
            changed += line.kind == PlanLine::Kind::Change;
            same += line.kind == PlanLine::Kind::Same;
            refused += line.kind == PlanLine::Kind::Refuse;
        }
        QCOMPARE(got, lines);
        QCOMPARE(plan.added, added);
        QCOMPARE(plan.changed, changed);
        QCOMPARE(plan.same, same);
        QCOMPARE(plan.refused, refused);
        // A change keeps the row it was found at and what it held.
        for (const PlanLine& line : plan.lines)
            if (line.kind == PlanLine::Kind::Change || line.kind == PlanLine::Kind::Same)
                QCOMPARE(describe(line.before), stored.value(line.storedRow));
    }

    // Prices as Russian price lists write them: thousands set apart, a
    // currency mark after the number; a negative price is refused.
    void priceForms_data() {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("line");
        // The price goes into row 2 of a file without a calories column, hence the fixed start and
        // the empty end of the expected lines.
        QTest::newRow("space between thousands") << "1 250,00"
                                                 << "2 + Мука|кг|1250|";
        QTest::newRow("no-break space") << "1\u00A0250,00"
                                        << "2 + Мука|кг|1250|";
        QTest::newRow("narrow no-break space") << "1\u202F250,5"
                                               << "2 + Мука|кг|1250.5|";
        QTest::newRow("millions") << "1 234 567"
                                  << "2 + Мука|кг|1234567|";
        // The full stop belongs to the mark and must go with it, or the number would have two
        // decimal signs.
        QTest::newRow("р.") << "39,90р."
                            << "2 + Мука|кг|39.9|";
        QTest::newRow("руб.") << "39,90 руб."
                              << "2 + Мука|кг|39.9|";
        QTest::newRow("руб") << "39,90 руб"
                             << "2 + Мука|кг|39.9|";
        QTest::newRow("₽") << "39,90 ₽"
                             << "2 + Мука|кг|39.9|";
        QTest::newRow("₽ without a space") << "39,90₽"
                                             << "2 + Мука|кг|39.9|";
        QTest::newRow("thousands and a mark") << "1 250,00 руб."
                                              << "2 + Мука|кг|1250|";
        QTest::newRow("РУБ. in capitals") << "12 РУБ."
                                          << "2 + Мука|кг|12|";
        QTest::newRow("full stop as decimal point") << "1 250.75 ₽"
                                                    << "2 + Мука|кг|1250.75|";
        // Understood as a number first and refused for its sign afterwards, so the reason differs
        // from the one for text that is no number.
        QTest::newRow("negative") << "-5"
                                  << "2 ! цена не может быть меньше нуля («-5»)";
        // The blanks and the mark are read past before the sign is judged, and the reason quotes
        // the cell as it was written.
        QTest::newRow("negative with a mark")
            << "-1 250,00 руб."
            << "2 ! цена не может быть меньше нуля («-1 250,00 руб.»)";
        // Blanks may only set off groups of three digits; otherwise this would pass as 1250.
        QTest::newRow("groups of two") << "12 50"
                                       << "2 ! цена «12 50» не число";
        QTest::newRow("a group after the decimal comma") << "1,250 000"
                                                         << "2 ! цена «1,250 000» не число";
        QTest::newRow("a mark in front") << "₽ 39,90"
                                         << "2 ! цена «₽ 39,90» не число";
        QTest::newRow("a mark alone") << "руб."
                                      << "2 ! цена «руб.» не число";
        // One mark is taken off, and the "39 руб." that is left is not a number.
        QTest::newRow("two marks") << "39 руб. руб."
                                   << "2 ! цена «39 руб. руб.» не число";
        // Dropping an unknown sign would bring the price in as 39.9 with its currency lost.
        QTest::newRow("another currency") << "39,90 $"
                                          << "2 ! цена «39,90 $» не число";
    }

    void priceForms() {
        QFETCH(QString, price);
        QFETCH(QString, line);
        // Semicolons separate the fields, so a price with a decimal comma needs no quotes.
        const QByteArray file = "Название;Ед.;Цена\nМука;кг;" + price.toUtf8() + "\n";
        const ImportPlan plan = planImport(file, {}, ImportRules{units, 16});
        QVERIFY2(plan.ok(), qPrintable(plan.error));
        // Checked before front(), which must not be called on an empty list.
        QCOMPARE(plan.lines.size(), size_t(1));
        QCOMPARE(describe(plan.lines.front()), line);
    }

    void filesThatAreRefusedWhole_data() {
        QTest::addColumn<QByteArray>("file");
        // A part of the message is enough, as the test looks for it with contains().
        QTest::addColumn<QString>("error");
        QTest::newRow("empty") << QByteArray() << "Файл пуст";
        QTest::newRow("only a BOM and blanks") << utf8("\xEF\xBB\xBF  \r\n\r\n") << "Файл пуст";
        // The length is given because the bytes hold NULs: without it the array would end after
        // the first four.
        QTest::newRow("binary") << QByteArray("PK\x03\x04\x00\x00zip", 9)
                                << "Это не текстовый файл CSV";
        QTest::newRow("NUL in text")
            << utf8("Название;Ед.;Цена\nМука") + QByteArray(1, '\0') + utf8(";кг;1\n")
            << "Это не текстовый файл CSV";
        QTest::newRow("UTF-16") << utf8("\xFF\xFEN\0a\0") << "UTF-16";
        // Byte 0x98 stands for no character in Windows-1251, so the second encoding fails as well
        // and there is no third to try.
        QTest::newRow("neither UTF-8 nor 1251")
            << utf8("\xcd\xe0\x98;\xc5\xe4;\xd6\n") << "Кодировка файла не распознана";
        // The BOM settles the encoding. Bytes that then break UTF-8 refuse the file, with no
        // second try as Windows-1251.
        QTest::newRow("BOM but not UTF-8")
            << utf8("\xEF\xBB\xBF\xcd\xe0;b;c\n") << "Кодировка файла не распознана";
        QTest::newRow("one column") << utf8("Название\nМука\nСоль\n") << "один столбец";
        QTest::newRow("no name column")
            << utf8("Товар;Ед.;Цена\nМука;кг;1\n")
            << "нет столбца названия («Название», «Наименование» или «Продукт»)";
        // Both missing columns are named in one message, so the user need not mend the header
        // twice.
        QTest::newRow("no unit nor price column")
            << utf8("Название;Сорт\nМука;высший\n")
            << "нет столбца единицы измерения («Единица» или «Ед.»), ни столбца цены";
        QTest::newRow("header only") << utf8("Название;Ед.;Цена\r\n") << "один заголовок";
        // The row named is the one where the quote opens, not the last row, which the open quote
        // has swallowed.
        QTest::newRow("quote never closed")
            << utf8("Название;Ед.;Цена\nМука;кг;1\n\"Соль;кг;2\nПерец;г;3\n")
            << "В строке 3 кавычка открыта и до конца файла не закрыта";
    }

    void filesThatAreRefusedWhole() {
        QFETCH(QByteArray, file);
        QFETCH(QString, error);
        const ImportPlan plan = planImport(file, catalogue({"Мука|кг|1|"}), ImportRules{units, 16});
        QVERIFY(!plan.ok());
        QVERIFY2(plan.error.contains(error), qPrintable(plan.error));
        // Nothing of a refused file may be left for a caller to apply.
        QVERIFY(plan.lines.empty());
    }

    void cp1251LettersAndSigns() {
        QByteArray upper;
        // An int, because a counter of one unsigned byte would wrap from 0xFF to 0 and the loop
        // would not end.
        for (int b = 0xC0; b <= 0xFF; ++b)
            upper += char(b);
        bool ok = false;
        QCOMPARE(decodeCp1251(upper, &ok),
                 QString("АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюя"));
        QVERIFY(ok);
        QCOMPARE(decodeCp1251("\xa8\xb8\xb9\x85\xab\xbb\x96\x97 a", &ok), QString("Ёё№…«»–— a"));
        QVERIFY(ok);
        // ok is true from the call before, so the decoder has to write false itself.
        decodeCp1251("a\x98", &ok);
        QVERIFY(!ok);
    }

    void stopsWhenTold() {
        QByteArray file = "Название;Ед.;Цена\n";
        // Long enough for progress to be reported more than once.
        for (int i = 0; i < 5000; ++i)
            file += QString("Продукт %1;кг;%2\n").arg(i).arg(i).toUtf8();
        int calls = 0;
        const ImportPlan plan =
            planImport(file, {}, ImportRules{units, 16}, [&](int done, int total) {
                ++calls;
                // False asks the plan to stop, here from the first report at half of the total or
                // beyond.
                return done < total / 2;
            });
        QVERIFY(plan.stopped);
        // A stopped plan must not pass as ok, or a caller that asks nothing else would import a
        // part of the file.
        QVERIFY(!plan.ok());
        // A single call would mean that the first report came only after half the work.
        QVERIFY(calls >= 2);
    }

    // A text a spreadsheet would run as a formula is marked with an
    // apostrophe; numbers, negative ones included, stay numbers.
    void formulasMarked_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<QString>("written");
        QTest::newRow("=") << "=1+1" << QChar(';') << "'=1+1";
        // The mark goes on first and the quoting follows, so the apostrophe ends up inside the
        // quotes.
        QTest::newRow("= with quotes")
            << "=HYPERLINK(\"x\")" << QChar(';') << "\"'=HYPERLINK(\"\"x\"\")\"";
        QTest::newRow("@") << "@SUM(1+1)" << QChar(',') << "'@SUM(1+1)";
        // The whole text has to be a number to go unmarked: this begins like +5 but goes on with
        // brackets and blanks.
        QTest::newRow("+ text") << "+7 (495) 123" << QChar(';') << "'+7 (495) 123";
        QTest::newRow("- text") << "-Соль" << QChar(';') << "'-Соль";
        QTest::newRow("- alone") << "-" << QChar(';') << "'-";
        QTest::newRow("tab") << "\tЧай" << QChar(';') << "'\tЧай";
        // Marked for its first character and quoted as well, since a bare carriage return would
        // end the row on reading.
        QTest::newRow("carriage return") << "\rЧай" << QChar(';') << "\"'\rЧай\"";
        // The reader takes one apostrophe off, so a text that has its own gets a second to lose.
        QTest::newRow("apostrophe") << "'Апостроф" << QChar(';') << "''Апостроф";
        QTest::newRow("negative number, comma") << "-12,5" << QChar(';') << "-12,5";
        QTest::newRow("negative number, full stop") << "-12.5" << QChar(',') << "-12.5";
        QTest::newRow("positive number") << "+5" << QChar(';') << "+5";
        QTest::newRow("negative fraction") << "-,5" << QChar(';') << "-,5";
        QTest::newRow("not first") << "1+1" << QChar(';') << "1+1";
        QTest::newRow("empty") << "" << QChar(';') << "";
        QTest::newRow("plain") << "Мука" << QChar(';') << "Мука";
    }
    void formulasMarked() {
        QFETCH(QString, text);
        QFETCH(QChar, separator);
        QFETCH(QString, written);
        QCOMPARE(csvField(text, separator), written);
        // And read back as it was.
        const CsvTable table = readCsv(csvLine({text, "x"}, separator) + "\r\n", separator);
        QVERIFY(table.ok());
        if (!text.trimmed().isEmpty()) {
            // Two cells in one record show that the quoting held: a separator or line end let
            // through would give more of either.
            QCOMPARE(table.records.size(), size_t(1));
            QCOMPARE(table.records.front().cells, QStringList({text, "x"}));
        }
    }

    void exportReadsBackUnchanged_data() {
        QTest::addColumn<QChar>("decimal");
        QTest::newRow("full stop") << QChar('.');
        QTest::newRow("comma") << QChar(',');
    }

    void exportReadsBackUnchanged() {
        QFETCH(QChar, decimal);
        // Between them the names need quotes under either separator, a mark, or both. A name added
        // here must have at most 16 characters and differ from the rest when letter case is
        // ignored, or the plan refuses it.
        const QStringList names = {"Мука",
                                   "Соль, мелкая",
                                   "Сода \"Экстра\"",
                                   "Перец; молотый",
                                   "Суп",
                                   "Ёж",
                                   "   Чай",
                                   "Кофе\tзёрна",
                                   "Щи\r\nиз капусты",
                                   "=1+1",
                                   "@SUM(1+1)",
                                   "=HYPERLINK(\"x\")",
                                   "-Соль",
                                   "+7",
                                   "'Апостроф",
                                   "''=2"};
        std::vector<Product> products;
        // The tiny term gives prices such as 0.300000001, so any rounding on the way out would
        // show as a change. Energies run none, -1000, 0, none, 2000 and so on, which covers an
        // absent value, a negative one and a real 0.
        for (int i = 0; i < names.size(); ++i)
            products.push_back({names[i], units[i % units.size()], 0.1 * i + 0.2 + 1e-9 * i,
                                i % 3 ? std::optional<int>(i * 1000 - 2000) : std::nullopt});
        // A negative zero is not less than zero, so it must be neither refused as a negative price
        // nor seen as a change.
        products.push_back({"Ноль", "г", -0.0, 0});
        const QByteArray bytes = productsCsv(products, decimal);
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(bytes.contains("\r\n"));
        std::vector<StoredProduct> stored;
        // The catalogue is the very list that was exported, so every line has to come out as the
        // same.
        for (size_t i = 0; i < products.size(); ++i)
            stored.push_back({int(i), products[i]});
        const ImportPlan plan = planImport(bytes, stored, ImportRules{units, 16});
        QVERIFY2(plan.ok(), qPrintable(plan.error));
        // The separator follows the decimal sign: with a comma in the numbers the fields are set
        // apart by semicolons.
        QCOMPARE(QString(plan.separator), QString(decimal == ',' ? ";" : ","));
        QCOMPARE(plan.added, 0);
        QCOMPARE(plan.changed, 0);
        QCOMPARE(plan.refused, 0);
        QCOMPARE(plan.same, int(products.size()));
        // And into an empty catalogue every product comes back as it was.
        const ImportPlan fresh = planImport(bytes, {}, ImportRules{units, 16});
        // Also guards the loop below, which needs a line for every product.
        QCOMPARE(fresh.added, int(products.size()));
        for (size_t i = 0; i < products.size(); ++i) {
            Product expected = products[i];
            // Blanks around a name are cut on reading: "   Чай" comes back as "Чай".
            expected.name = expected.name.trimmed();
            QCOMPARE(describe(fresh.lines[i].product), describe(expected));
        }
    }

    void headerTitles_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("field"); // -1: none
        // Further words after a known one do no harm.
        QTest::newRow("Название продукта") << "Название продукта" << int(ProductField::Name);
        QTest::newRow("ед. изм.") << " ед. изм. " << int(ProductField::Unit);
        QTest::newRow("Ед") << "Ед" << int(ProductField::Unit);
        // Whole words are matched, so one that merely begins like a known title, as this does like
        // "Единица", maps to nothing.
        QTest::newRow("Единицы") << "Единицы" << -1;
        QTest::newRow("Цена, руб") << "Цена, руб" << int(ProductField::Price);
        QTest::newRow("Ценник") << "Ценник" << -1;
        QTest::newRow("КАЛОРИИ") << "КАЛОРИИ" << int(ProductField::Energy);
        QTest::newRow("Калорийность") << "Калорийность" << int(ProductField::Energy);
        QTest::newRow("energy") << "energy" << int(ProductField::Energy);
        QTest::newRow("Продуктовый") << "Продуктовый" << -1;
        QTest::newRow("Имя") << "Имя" << -1;
    }

    void headerTitles() {
        QFETCH(QString, title);
        QFETCH(int, field);
        const auto got = fieldOfTitle(title);
        // Whether a field was found is asked first, so one numbered 0 is not mistaken for none.
        QCOMPARE(got ? int(*got) : -1, field);
    }

    void sampleFileImportsWhole() {
        QFile file(SAMPLE_CSV);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const ImportPlan plan = planImport(file.readAll(), {}, ImportRules{units, 16});
        QVERIFY2(plan.ok(), qPrintable(plan.error));
        QCOMPARE(plan.refused, 0);
        // Tied to the sample's contents: adding or moving products there means changing this count
        // and the index below.
        QCOMPARE(plan.added, 10);
        QCOMPARE(describe(plan.lines[7].product), QString("Сыр \"Российский\"|кг|690|3600"));
    }

    void exportTitlesMapBack() {
        // Ties the writer to the reader: an export title that mapHeader() does not know would make
        // the program's own files unreadable to it.
        const HeaderMap map = mapHeader(exportTitles());
        QVERIFY(map.ok());
        QCOMPARE(QList<int>({map.name, map.unit, map.price, map.energy}), QList<int>({0, 1, 2, 3}));
    }
};

// Runs without a window system. The moc file is included below because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCatalog)
#include "tst_catalog.moc"
