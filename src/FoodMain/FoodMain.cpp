#include "FoodMain/FoodMain.h"

#include "kitchen/Definitions.h"

#include "FoodMain/ErrorAdvice.h"
#include "boxes/ErrorBox.h"
#include "dbctrls/FieldText.h"
#include "dbctrls/FillColumn.h"
#include "dbctrls/SelectorGuard.h"
#include "errors/DatabaseError.h"
#include "filedialogs/QtTranslations.h"
#include "sqlite/SqliteEngine.h"
#include "ui_FoodMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

TMainForm::TMainForm(QWidget* parent) : TMainForm(QCoreApplication::applicationDirPath(), parent) {}

TMainForm::TMainForm(const QString& baseDir, QWidget* parent)
    : TMainForm(std::make_shared<Catalogue>(fileEngine()), baseDir, parent) {}

TMainForm::TMainForm(std::shared_ptr<Catalogue> tables, const QString& baseDir, QWidget* parent)
    : QMainWindow(parent), tables_(std::move(tables)),
      productsSrc_(std::make_unique<DataSource>(tables_->ProductsTbl, QStringLiteral("ProductsSrc"),
                                                nullptr)),
      dishesSrc_(
          std::make_unique<DataSource>(tables_->DishesTbl, QStringLiteral("DishesSrc"), nullptr)),
      recipesSrc_(
          std::make_unique<DataSource>(tables_->RecipesTbl, QStringLiteral("RecipesSrc"), nullptr)),
      ProductsTbl(tables_->ProductsTbl), DishesTbl(tables_->DishesTbl),
      RecipesTbl(tables_->RecipesTbl), ProductsSrc(productsSrc_.get()), DishesSrc(dishesSrc_.get()),
      RecipesSrc(recipesSrc_.get()), ui(std::make_unique<Ui::TMainForm>()), baseDir_(baseDir) {
    tables_->setQuestions(this);
    // Qt's own texts (file dialogs, context menus, buttons) in the locale's
    // language, and what to do about an error, under its text.
    installQtTranslations();
    setErrorAdvice(errorAdvice);
    ui->setupUi(this);
    setObjectName(QStringLiteral("MainForm"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/recipes.svg")));
    readDecimalSeparator();

    // The estimate box: fixed pitch, black on a pale yellow.
    QFont mono(QStringLiteral("Courier"));
    mono.setStyleHint(QFont::TypeWriter);
    mono.setFixedPitch(true);
    mono.setPixelSize(12);
    if (!QFontInfo(mono).fixedPitch())
        mono.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    ui->Memo1->setFont(mono);
    QPalette memoPalette = ui->Memo1->palette();
    memoPalette.setColor(QPalette::Base, QColor(255, 255, 240));
    memoPalette.setColor(QPalette::Text, Qt::black);
    ui->Memo1->setPalette(memoPalette);
    ui->UpDown1->setBuddy(ui->Edit1);

    // Restored size 746 x 480, centred; main() shows the window maximised.
    resize(restoredSize);
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    placeSplitters(QFontMetrics(mono).horizontalAdvance(QString(41, u'0')));

    bindControls();
    // The names take the width the other columns leave.
    for (DBGrid* grid : {ui->DBGrid1, ui->DBGrid2, ui->DBGrid3})
        new FillColumn(grid, 0);
    // A refused change of a row is told with the fields named as the
    // columns head them.
    conflicttext::Titles titles;
    for (const DBGrid* grid : {ui->DBGrid1, ui->DBGrid2, ui->DBGrid3})
        titles.addGrid(*grid);
    titles.add(RecipesTbl.name(), kitchen::recipe::Dish, QStringLiteral("Блюдо"));
    setErrorWording([titles](const DatabaseError& e) { return errorWording(e, titles); });

    guarded([this] { FormCreate(); });
    buildMenuBar();
    // A refused copy offers nothing that would reach the tables.
    menuBar()->setEnabled(!refused());
    showTablesPlace();
}

// Where the tables are, named for as long as the window lives: the folder of
// table files, or the server. A message that said something else is gone.
void TMainForm::showTablesPlace() {
    if (!storeLabel_) {
        storeLabel_ = new QLabel(ui->StatusBar1);
        storeLabel_->setObjectName(QStringLiteral("StoreLabel"));
        storeLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        ui->StatusBar1->addPermanentWidget(storeLabel_);
    }
    storeLabel_->setText(QStringLiteral("Таблицы: ") + tablesPlace());
    ui->StatusBar1->clearMessage();
}

bool TMainForm::onServer() const {
    return tables_->onServer();
}

QString TMainForm::tablesPlace() const {
    return onServer() ? tables_->engine().whereabouts() : QDir::toNativeSeparators(tablesDir());
}

TMainForm::~TMainForm() {
    delete sampleKitchen_.data(); // the sample kitchen goes with the window it was opened from
    remember();
    // The controls go first; then the handlers let go of the tables, before
    // anything else of the window is taken down. The owner of the tables
    // closes them when it goes.
    delete takeCentralWidget();
    listeners_.clear();
    tables_->setQuestions(nullptr);
}

void TMainForm::bindControls() {
    ui->DBGrid1->setDataSource(ProductsSrc);
    ui->DBGrid2->setDataSource(DishesSrc);
    ui->DBGrid3->setDataSource(RecipesSrc);
    ui->DBNavigator3->setDataSource(ProductsSrc);
    ui->DBNavigator1->setDataSource(DishesSrc);
    ui->DBNavigator2->setDataSource(RecipesSrc);
    ui->DBLookupComboBox1->setSources(RecipesSrc, ProductsSrc);
    DishesSrc->setDeleteNote([this] { return tables_->dishDeleteNote(); });
    ProductsSrc->setDeleteNote([this] { return tables_->productDeleteNote(); });
    // Ingredient rows whose product is not in the catalogue are drawn marked,
    // and each shows its product's unit (KeyboardAids.cpp).
    addKeyboardAids();

    // The handlers listen while the window's controls live: they let go
    // before anything of the window is taken down.
    listeners_.push_back(
        ProductsTbl.AfterScroll.listen([this](Table& t) { ProductsTblAfterScroll(t); }));
    listeners_.push_back(
        DishesTbl.AfterScroll.listen([this](Table& t) { DishesTblAfterScroll(t); }));
    listeners_.push_back(DishesTbl.AfterPost.listen([this](Table& t) {
        // A post that left another dish current is a move.
        if (!t.postedRowIsCurrent())
            DishesTblAfterScroll(t);
    }));

    connect(ui->ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
    connect(ui->ComboBox2, &QComboBox::activated, this,
            [this] { guarded([this] { ComboBox2Change(); }); });
    connect(ui->ComboBox3, &QComboBox::activated, this,
            [this] { guarded([this] { ComboBox3Change(); }); });
    connect(ui->Button1, &QPushButton::clicked, this,
            [this] { guarded([this] { Button1Click(); }); });
    for (QComboBox* box : {ui->ComboBox1, ui->ComboBox2, ui->ComboBox3})
        refuseWheel(box);
    bindKeys();
    watchReport();
}

// Tab moves between a grid's cells; Ctrl+Tab and Ctrl+Shift+Tab move to the
// next and previous control from anywhere, grids included. Ctrl+PgDown and
// Ctrl+PgUp switch the pages wherever the focus is.
void TMainForm::bindKeys() {
    auto bind = [this](QKeySequence keys, auto&& action) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    bind(QKeySequence(Qt::CTRL | Qt::Key_Tab), [this] { focusNextPrevChild(true); });
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
         [this] { focusNextPrevChild(false); });
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), [this] { focusNextPrevChild(false); });
    auto turn = [this](int by) {
        const int n = ui->PageControl1->count();
        ui->PageControl1->setCurrentIndex((ui->PageControl1->currentIndex() + by + n) % n);
    };
    bind(QKeySequence(Qt::CTRL | Qt::Key_PageDown), [turn] { turn(1); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_PageUp), [turn] { turn(-1); });
}

void TMainForm::readDecimalSeparator() {
    decimal_ = fieldtext::decimalSeparator();
    if (ui->DBGrid1->gridModel()) {
        for (DBGrid* grid : {ui->DBGrid1, ui->DBGrid2, ui->DBGrid3})
            grid->gridModel()->setDecimal(decimal_);
    }
}

void TMainForm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange)
        readDecimalSeparator();
    QMainWindow::changeEvent(event);
}

void TMainForm::FormCreate() {
    const QString unopened = tables_->open(baseDir_);
    try {
        moveRequisitesFromSettings();
    } catch (const DatabaseError&) {
        // Kept in the settings file until the table takes them.
    }
    if (!unopened.isEmpty())
        showErrorBox(unopened);
    ui->ComboBox1->setCurrentIndex(0);
}
