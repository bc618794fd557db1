// The window on a large screen: the recipes page's splitters, dragged with the
// mouse and kept between runs, and the grids' name columns, which take the
// width the other columns leave.
#include "GuiHelpers.h"
#include "settings/Settings.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>

using namespace gui;

namespace {

const QSize large(1920, 1080);

// Rows a grid shows whole.
int rowsShown(DBGrid* grid) {
    return grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize();
}

// The size of a splitter's part along the splitter.
int along(const QSplitter* splitter, const QWidget* part) {
    return splitter->orientation() == Qt::Horizontal ? part->width() : part->height();
}

// Drags the handle between a splitter's two parts by `by`, with the mouse.
void dragHandle(QSplitter* splitter, QPoint by) {
    QWidget* handle = splitter->handle(1);
    const QPoint from = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, from);
    QTest::mouseMove(handle, from + by);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, from + by);
}

} // namespace

class TestSplitters : public QObject {
    Q_OBJECT

    QTemporaryDir config;
    std::unique_ptr<Window> w;
    // The window's size at a first start, when not maximised: the restored
    // size, or wider where the controls of the page need it.
    QSize start;
    TMainForm& f() { return *w->form; }
    QSplitter* splitter(const char* name) { return w->get<QSplitter>(name); }
    QWidget* widget(const char* name) { return w->get<QWidget>(name); }

    void showPage(int page) {
        w->get<QTabWidget>("PageControl1")->setCurrentIndex(page);
        QApplication::processEvents();
    }

    void resizeWindow(QSize size) {
        f().resize(size);
        QTRY_COMPARE(f().size(), size);
        QApplication::processEvents();
    }

    // A new run of the program over the same tables: what the last one kept
    // is taken back before the window shows, as at a start, or after.
    void restart(bool beforeShowing = true) { openOn(w->dir.path(), beforeShowing); }

    // The window closed (unless it is gone already), and opened again on the
    // folder `dir`.
    void openOn(const QString& dir, bool beforeShowing = true) {
        if (w->form) {
            QVERIFY(f().close());
            w->form.reset();
        }
        w->form = std::make_unique<TMainForm>(dir);
        if (beforeShowing)
            f().restoreRemembered();
        f().show();
        QVERIFY(QTest::qWaitForWindowExposed(w->form.get()));
        if (!beforeShowing)
            f().restoreRemembered();
        QApplication::processEvents();
    }

    // Every group of the recipes page shows, none below its least size, none
    // past the page's edge; each grid shows a row at least.
    void everyGroupShows() {
        const QWidget* page = widget("TabSheet2");
        for (const char* name : {"GroupBox1", "GroupBox2", "GroupBox3"}) {
            const QWidget* group = widget(name);
            QVERIFY2(group->isVisible(), name);
            QVERIFY2(group->width() >= group->minimumSizeHint().width(), name);
            QVERIFY2(group->height() >= group->minimumSizeHint().height(), name);
            const QRect onPage(group->mapTo(page, QPoint(0, 0)), group->size());
            QVERIFY2(page->rect().contains(onPage), name);
        }
        QVERIFY(widget("GroupBox1")->width() >= widget("GroupBox1")->minimumWidth());
        for (const char* name : {"DBGrid2", "DBGrid3"})
            QVERIFY2(rowsShown(w->grid(name)) >= 1, name);
    }

    // Some rows in every grid, so that each has rows to show.
    void fill() {
        for (int i = 0; i < 60; ++i) {
            addProduct(f(), QString("Продукт %1").arg(i, 2, 10, QChar(u'0')), "кг", 10 + i);
            addDish(f(), QString("Блюдо %1").arg(i, 2, 10, QChar(u'0')), 4, "первое");
        }
        f().DishesTbl.first();
        for (int i = 0; i < 60; ++i)
            addIngredient(f(), "Блюдо 00", QString("Продукт %1").arg(i, 2, 10, QChar(u'0')), 1);
        w->reopen();
    }

private slots:
    void initTestCase() {
        // The settings of this test alone.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config.path());
        titleApplication();
    }
    void init() {
        QFile::remove(config.filePath("Recipes/recipes.ini"));
        w = std::make_unique<Window>();
        start = f().size();
    }
    void cleanup() { w.reset(); }

    // At the window's restored size the page is as designed: the estimate on
    // the right at its width, the ingredients at the bottom, 197 high.
    void defaultAsDesigned() {
        QCOMPARE(start.height(), TMainForm::restoredSize.height());
        QCOMPARE(start.width(),
                 std::max(TMainForm::restoredSize.width(), f().minimumSizeHint().width()));
        QWidget* estimate = widget("GroupBox1");
        QVERIFY(estimate->width() >= 285);
        QCOMPARE(estimate->width(), estimate->minimumWidth());
        QCOMPARE(estimate->parentWidget(), splitter("EstimateSplitter"));
        QVERIFY(estimate->x() > widget("Panel1")->geometry().right());
        QCOMPARE(widget("GroupBox3")->height(), 197);
        QCOMPARE(widget("GroupBox3")->parentWidget(), splitter("DishesSplitter"));
        QVERIFY(widget("GroupBox3")->y() > widget("GroupBox2")->geometry().bottom());
        for (const char* name : {"EstimateSplitter", "DishesSplitter"})
            QVERIFY2(!splitter(name)->childrenCollapsible(), name);
    }

    // A large window shows more rows of the dishes and of the ingredients;
    // the estimate keeps its width.
    void largeWindowShowsMoreRows() {
        fill();
        const int dishes = rowsShown(w->grid("DBGrid2"));
        const int ingredients = rowsShown(w->grid("DBGrid3"));
        const int estimate = widget("GroupBox1")->width();
        resizeWindow(large);
        QVERIFY2(
            rowsShown(w->grid("DBGrid3")) > ingredients + 10,
            qPrintable(QString("%1 -> %2").arg(ingredients).arg(rowsShown(w->grid("DBGrid3")))));
        QVERIFY(rowsShown(w->grid("DBGrid2")) > dishes + 10);
        QCOMPARE(widget("GroupBox1")->width(), estimate);
    }

    void nameColumnFillsTheGrid_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<int>("designWidth");
        QTest::newRow("products") << 0 << "DBGrid1" << 272;
        QTest::newRow("dishes") << 1 << "DBGrid2" << 232;
        QTest::newRow("ingredients") << 1 << "DBGrid3" << 296;
    }

    // The name column takes the width the others leave; they keep theirs,
    // and the cook can still drag a column's edge, which the name gives way to.
    void nameColumnFillsTheGrid() {
        QFETCH(int, page);
        QFETCH(QString, grid);
        QFETCH(int, designWidth);
        fill();
        showPage(page);
        DBGrid* g = w->grid(qPrintable(grid));
        QHeaderView* header = g->horizontalHeader();
        QList<int> others;
        for (int c = 1; c < header->count(); ++c)
            others << header->sectionSize(c);

        resizeWindow(large);
        QTRY_COMPARE(header->length(), g->viewport()->width());
        QVERIFY(header->sectionSize(0) > designWidth);
        for (int c = 1; c < header->count(); ++c) {
            QCOMPARE(header->sectionSize(c), others[c - 1]);
            QVERIFY(header->sectionSize(0) > header->sectionSize(c));
        }
        // Another dish, its ingredients shown anew (none: no scroll bar): the
        // name still fills, the others keep their widths.
        clickCell(w->grid("DBGrid2"), 1, 1);
        QCOMPARE(f().DishesTbl.fieldByName("Name").asString(), QString("Блюдо 01"));
        showPage(page);
        QTRY_COMPARE(header->length(), g->viewport()->width());
        for (int c = 1; c < header->count(); ++c)
            QCOMPARE(header->sectionSize(c), others[c - 1]);

        // The cook widens the second column by its right edge, with the mouse.
        const int name = header->sectionSize(0);
        const int edge = header->sectionViewportPosition(1) + header->sectionSize(1) - 1;
        const int y = header->height() / 2;
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
        QTest::mouseMove(header->viewport(), QPoint(edge + 50, y));
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + 50, y));
        QCOMPARE(header->sectionSize(1), others[0] + 50);
        QCOMPARE(header->sectionSize(0), name - 50);
        QCOMPARE(header->length(), g->viewport()->width());

        // A small window leaves the name its own width; the others scroll.
        resizeWindow(start);
        QVERIFY(header->sectionSize(0) >= designWidth);
    }

    void dragMovesTheBoundary_data() {
        QTest::addColumn<QString>("splitterName");
        QTest::addColumn<QPoint>("by");
        QTest::newRow("ingredients taller") << "DishesSplitter" << QPoint(0, -150);
        QTest::newRow("ingredients lower") << "DishesSplitter" << QPoint(0, 120);
        QTest::newRow("estimate wider") << "EstimateSplitter" << QPoint(-200, 0);
        QTest::newRow("estimate narrower") << "EstimateSplitter" << QPoint(150, 0);
    }

    // Dragging a handle with the mouse moves the boundary by as much.
    void dragMovesTheBoundary() {
        QFETCH(QString, splitterName);
        QFETCH(QPoint, by);
        resizeWindow(large);
        QSplitter* s = splitter(qPrintable(splitterName));
        // Narrower than the report line the estimate cannot be: widen it first.
        if (splitterName == "EstimateSplitter" && by.x() > 0)
            dragHandle(s, -by);
        const QList<int> before = s->sizes();
        dragHandle(s, by);
        const int moved = s->orientation() == Qt::Horizontal ? by.x() : by.y();
        QCOMPARE(along(s, s->widget(0)), before[0] + moved);
        QCOMPARE(along(s, s->widget(1)), before[1] - moved);
        QCOMPARE(s->sizes(), QList<int>({before[0] + moved, before[1] - moved}));
    }

    void dragToTheEndHidesNoGroup_data() {
        QTest::addColumn<QString>("splitterName");
        QTest::addColumn<QPoint>("by");
        QTest::newRow("dishes to the top") << "DishesSplitter" << QPoint(0, -3000);
        QTest::newRow("ingredients to the bottom") << "DishesSplitter" << QPoint(0, 3000);
        QTest::newRow("estimate to the left") << "EstimateSplitter" << QPoint(-3000, 0);
        QTest::newRow("estimate to the right") << "EstimateSplitter" << QPoint(3000, 0);
    }

    void dragToTheEndHidesNoGroup() {
        QFETCH(QString, splitterName);
        QFETCH(QPoint, by);
        resizeWindow(large);
        dragHandle(splitter(qPrintable(splitterName)), by);
        everyGroupShows();
    }

    void positionsComeBack_data() {
        QTest::addColumn<bool>("beforeShowing");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("estimateBy");
        QTest::newRow("large window, at a start") << true << large << -40;
        QTest::newRow("large window, after showing") << false << large << -40;
        // No room to widen the estimate: it stays at its default.
        QTest::newRow("first size, at a start") << true << QSize() << 0;
    }

    // Where the cook left the boundaries, over these tables, comes back with
    // the window's size at the next run.
    void positionsComeBack() {
        QFETCH(bool, beforeShowing);
        QFETCH(QSize, size);
        QFETCH(int, estimateBy);
        if (size.isEmpty())
            size = start;
        resizeWindow(size);
        const QList<int> dishes = splitter("DishesSplitter")->sizes();
        const QList<int> estimate = splitter("EstimateSplitter")->sizes();
        dragHandle(splitter("DishesSplitter"), QPoint(0, -30));
        if (estimateBy != 0)
            dragHandle(splitter("EstimateSplitter"), QPoint(estimateBy, 0));
        const QList<int> leftDishes = splitter("DishesSplitter")->sizes();
        const QList<int> leftEstimate = splitter("EstimateSplitter")->sizes();
        QCOMPARE(leftDishes, QList<int>({dishes[0] - 30, dishes[1] + 30}));
        QCOMPARE(leftEstimate, QList<int>({estimate[0] + estimateBy, estimate[1] - estimateBy}));

        restart(beforeShowing);
        QCOMPARE(f().size(), size);
        QCOMPARE(splitter("DishesSplitter")->sizes(), leftDishes);
        QCOMPARE(splitter("EstimateSplitter")->sizes(), leftEstimate);

        // Another folder of tables keeps its own: the default there.
        QTemporaryDir other;
        openOn(other.path());
        QCOMPARE(f().size(), start);
        QCOMPARE(widget("GroupBox3")->height(), 197);
        QCOMPARE(widget("GroupBox1")->width(), widget("GroupBox1")->minimumWidth());
    }

    void tooLargeForASmallWindow_data() {
        QTest::addColumn<bool>("least");
        QTest::newRow("first size") << false;
        QTest::newRow("least size") << true;
    }

    // Boundaries left on a large screen, at the next run on a smaller one:
    // every group still shows.
    void tooLargeForASmallWindow() {
        QFETCH(bool, least);
        fill();
        resizeWindow(large);
        dragHandle(splitter("DishesSplitter"), QPoint(0, -3000));
        dragHandle(splitter("EstimateSplitter"), QPoint(-3000, 0));
        QVERIFY(widget("GroupBox3")->height() > 700);
        QVERIFY(widget("GroupBox1")->width() > 1000);

        restart();
        resizeWindow(least ? f().minimumSizeHint() : start);
        everyGroupShows();
        // And the positions come back where there is room again.
        resizeWindow(large);
        QVERIFY(widget("GroupBox3")->height() > 700);
        QVERIFY(widget("GroupBox1")->width() > 1000);
    }

    void damagedSettingLeavesTheDefault_data() {
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("not numbers") << QStringList{"a", "b"};
        QTest::newRow("three parts") << QStringList{"100", "100", "100"};
        QTest::newRow("one part") << QStringList{"100"};
        QTest::newRow("negative") << QStringList{"-5", "300"};
        QTest::newRow("zero") << QStringList{"0", "300"};
        QTest::newRow("huge") << QStringList{"100", "99999999"};
    }

    // A damaged setting is ignored: the page is laid out as by default.
    void damagedSettingLeavesTheDefault() {
        QFETCH(QStringList, kept);
        dragHandle(splitter("DishesSplitter"), QPoint(0, -40));
        dragHandle(splitter("EstimateSplitter"), QPoint(-40, 0));
        QVERIFY(f().close());
        w->form.reset();
        {
            ProgramSettings settings;
            int damaged = 0;
            for (const QString& group : settings.childGroups())
                for (const char* key : {"dishesSplitter", "estimateSplitter"})
                    if (settings.contains(group + "/" + key)) {
                        settings.setValue(group + "/" + key, kept);
                        ++damaged;
                    }
            QCOMPARE(damaged, 2);
        }
        restart();
        QCOMPARE(widget("GroupBox3")->height(), 197);
        QCOMPARE(widget("GroupBox1")->width(), widget("GroupBox1")->minimumWidth());
    }
};

QTEST_MAIN(TestSplitters)
#include "tst_splitters.moc"
