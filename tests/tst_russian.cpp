// Under a Russian locale Qt's own texts speak Russian in every window, a
// test's included: the file dialogs, the context menus, the print preview and
// the error box's buttons; the error box says what to do under its text.
#include "GuiHelpers.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrintPreviewDialog>
#include <QToolBar>

using namespace gui;

namespace {

// Runs `read` on the first modal dialog of type T that comes up, then closes it.
template <typename T> class ModalReader : public WhenModal<T> {
public:
    // The callback reads first and rejects after, so the dialog's children still exist while
    // `read` looks at them. What `read` captures by reference must be declared before the reader,
    // so that it outlives it.
    explicit ModalReader(std::function<void(T*)> read)
        : WhenModal<T>([read = std::move(read)](T* dialog) {
              read(dialog);
              dialog->reject();
          }) {}
};

// The mnemonic mark stays in the result: "&Копировать\tCtrl+C" gives "&Копировать", so callers
// compare with the ampersand.
QStringList actionTexts(const QList<QAction*>& actions) {
    QStringList out;
    for (const QAction* a : actions)
        if (!a->isSeparator())
            out << a->text().section(u'\t', 0, 0); // without the shortcut
    return out;
}

} // namespace

// Each test has a window of its own. Dialogs are read through a ModalReader set up before the
// action that opens them; its callback only copies texts into locals, and the checks follow in the
// test body, where a failed one ends the test and not just the lambda.
class TestRussian : public QObject {
    Q_OBJECT

    std::unique_ptr<Window> w;
    TMainForm& f() { return *w->form; }

    void trigger(const char* action) { w->get<QAction>(action)->trigger(); }

private slots:
    void initTestCase() {
        // A failure here keeps the test functions from running, so a wrong locale gives one clear
        // message instead of many text mismatches.
        QVERIFY2(QLocale::system().language() == QLocale::Russian, "run under LC_ALL=ru_RU.UTF-8");
        // Qt's own file dialog, as on a desktop without one of its own.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        titleApplication();
    }
    void init() { w = std::make_unique<Window>(); }
    void cleanup() { w.reset(); }

    void fileDialogButtons_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("accept");
        QTest::newRow("import") << "ImportProductsAction"
                                << "&Открыть";
        QTest::newRow("export") << "ExportProductsAction"
                                << "&Сохранить";
    }
    void fileDialogButtons() {
        QFETCH(QString, action);
        QFETCH(QString, accept);
        QStringList buttons;
        QString fileLabel;
        ModalReader<QFileDialog> reader([&](QFileDialog* dialog) {
            // These object names belong to the widgets of Qt's own dialog; a native one would not
            // offer them to findChild.
            const auto* box = dialog->findChild<QDialogButtonBox*>("buttonBox");
            for (const QAbstractButton* b : box->buttons())
                buttons << b->text();
            fileLabel = dialog->findChild<QLabel*>("fileNameLabel")->text();
        });
        // The temporary byte array lives to the end of this statement, so the pointer holds for
        // the whole call.
        trigger(action.toLatin1().constData());
        // Runs the event loop until the callback has filled the locals compared below.
        QTRY_VERIFY(reader.seen);
        QCOMPARE(buttons, QStringList({accept, "Отмена"}));
        QCOMPARE(fileLabel, QString("&Имя файла:"));
    }

    void lineEditContextMenu() {
        auto* edit = w->get<QLineEdit>("Edit1");
        const QPoint at = edit->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, edit->mapToGlobal(at));
        QApplication::sendEvent(edit, &event);
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Texts are copied before close(), after which the menu may be deleted.
        const QStringList items = actionTexts(menu->actions());
        menu->close();
        QVERIFY2(items.contains("&Копировать"), qPrintable(items.join('|')));
        QVERIFY(items.contains("Выделить всё"));
        QVERIFY(!items.contains("&Copy"));
    }

    void errorBoxSaysWhatToDo() {
        addDish(f(), "Каша", 2, "второе");
        f().DishesTbl.first();
        w->grid("DBGrid3")->setFocus();
        // Insert starts an ingredient row without a product; the Up below leaves that row, and the
        // attempt to store it brings up the box.
        key(Qt::Key_Insert);
        QString text, advice;
        ModalReader<QMessageBox> reader([&](QMessageBox* box) {
            text = box->text();
            advice = box->informativeText();
        });
        key(Qt::Key_Up);
        QTRY_VERIFY(reader.seen);
        QCOMPARE(text, QString("Field 'Product' must have a value."));
        QCOMPARE(advice, QString("Выберите продукт в «Задать продукт:»."));
    }

    void printPreview() {
        addProduct(f(), "Мука", "кг", 30);
        addDish(f(), "Блины", 4, "второе");
        addIngredient(f(), "Блины", "Мука", 0.5);
        f().DishesTbl.first();
        QStringList tips;
        QString zoom;
        ModalReader<QPrintPreviewDialog> reader([&](QPrintPreviewDialog* preview) {
            for (const QToolBar* bar : preview->findChildren<QToolBar*>())
                for (const QAction* a : bar->actions())
                    if (!a->isSeparator() && !a->toolTip().isEmpty())
                        tips << a->toolTip();
            // The zoom box is picked out by being editable; were there several such boxes, the
            // last would win.
            for (QComboBox* box : preview->findChildren<QComboBox*>())
                if (box->isEditable())
                    zoom = box->lineEdit()->text();
        });
        trigger("PrintAction");
        QTRY_VERIFY(reader.seen);
        QVERIFY2(tips.contains("Следующая страница"), qPrintable(tips.join('|')));
        QVERIFY2(!tips.contains("Next page"), qPrintable(tips.join('|')));
        // One decimal after a comma and a space before the sign: "57,3 %" matches, "57.3%" does
        // not.
        QVERIFY2(QRegularExpression("^\\d+,\\d %$").match(zoom).hasMatch(), qPrintable(zoom));
    }
};

QTEST_MAIN(TestRussian)
#include "tst_russian.moc"
