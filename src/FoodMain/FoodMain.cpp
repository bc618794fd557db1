#include "FoodMain/FoodMain.h"

#include "kitchen/Definitions.h"

#include "FoodMain/ErrorAdvice.h"
#include "boxes/ErrorBox.h"
#include "dbctrls/FieldText.h"
#include "dbctrls/SelectorGuard.h"
#include "filedialogs/QtTranslations.h"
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
    : TMainForm(std::make_shared<RecipeTables>(), baseDir, parent) {}

TMainForm::TMainForm(std::shared_ptr<RecipeTables> tables, const QString& baseDir, QWidget* parent)
    : QMainWindow(parent), tables_(std::move(tables)), ProductsTbl(tables_->ProductsTbl),
      DishesTbl(tables_->DishesTbl), RecipesTbl(tables_->RecipesTbl),
      ProductsSrc(tables_->ProductsSrc()), DishesSrc(tables_->DishesSrc()),
      RecipesSrc(tables_->RecipesSrc()), ui(std::make_unique<Ui::TMainForm>()), baseDir_(baseDir) {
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
    // The estimate group is as wide as the design asks, or wider where this
    // font needs it to show a whole report line.
    const int lineWidth = QFontMetrics(mono).horizontalAdvance(QString(41, u'0'));
    ui->GroupBox1->setFixedWidth(std::max(285, lineWidth + 24));
    ui->UpDown1->setBuddy(ui->Edit1);

    // Restored size 746 x 480, centred; main() shows the window maximised.
    resize(746, 480);
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());

    bindControls();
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
    return !tables_->engine().oneCopyAtATime();
}

QString TMainForm::tablesPlace() const {
    return onServer() ? tables_->engine().whereabouts() : QDir::toNativeSeparators(TablesDir);
}

TMainForm::~TMainForm() {
    delete sampleKitchen_.data(); // the sample kitchen goes with the window it was opened from
    remember();
    // The controls go first; then the handlers let go of the tables, before
    // anything else of the window is taken down. The owner of the tables
    // closes them when it goes.
    delete takeCentralWidget();
    listeners_.clear();
    tables_->engine().setUnopenedListener({});
}

void TMainForm::bindControls() {
    ui->DBGrid1->setDataSource(ProductsSrc);
    ui->DBGrid2->setDataSource(DishesSrc);
    ui->DBGrid3->setDataSource(RecipesSrc);
    ui->DBNavigator3->setDataSource(ProductsSrc);
    ui->DBNavigator1->setDataSource(DishesSrc);
    ui->DBNavigator2->setDataSource(RecipesSrc);
    ui->DBLookupComboBox1->setSources(RecipesSrc, ProductsSrc);
    DishesSrc->setDeleteNote([this] { return dishDeleteNote(); });
    // Ingredient rows whose product is not in the catalogue are drawn marked,
    // and each shows its product's unit (KeyboardAids.cpp).
    addKeyboardAids();

    // The handlers listen while the window's controls live: they let go
    // before anything of the window is taken down.
    listeners_.push_back(
        ProductsTbl.AfterScroll.listen([this](Table& t) { ProductsTblAfterScroll(t); }));
    listeners_.push_back(
        DishesTbl.BeforeScroll.listen([this](Table& t) { DishesTblBeforeScroll(t); }));
    listeners_.push_back(
        DishesTbl.AfterScroll.listen([this](Table& t) { DishesTblAfterScroll(t); }));
    listeners_.push_back(DishesTbl.BeforePost.listen([this](Table& t) { DishesTblBeforePost(t); }));
    listeners_.push_back(DishesTbl.AfterPost.listen([this](Table& t) {
        DishesTblAfterPost(t);
        // A post that leaves another dish current (it left the category shown)
        // is a move. When the rename of the dish's rows fails, the post is
        // undone with it and the dish stays current, pending: no move.
        if (!t.postedRowIsCurrent())
            DishesTblAfterScroll(t);
    }));
    listeners_.push_back(DishesTbl.BeforeDelete.listen([this](Table& t) { KillRecipes(t); }));
    listeners_.push_back(
        RecipesTbl.AfterInsert.listen([this](Table& t) { RecipesTblAfterInsert(t); }));
    listeners_.push_back(
        RecipesTbl.BeforePost.listen([this](Table& t) { RecipesTblBeforePost(t); }));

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
    watchProductNames();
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
    PrepareTables();
    openMenuLines();
    openCostingTables();
    openRequisites();
    if (onServer()) {
        const QPointer<TMainForm> self(this);
        tables_->engine().setUnopenedListener([self](const QString&) {
            if (self)
                self->openLateTables();
        });
    }
    ui->ComboBox1->setCurrentIndex(0);
}

void TMainForm::DefineTables() {
    TablesDir = QDir(baseDir_).filePath(QStringLiteral("Tables"));
    // Every table is kept by the owner's engine: the files beside the
    // program, or a server. On a server the folder only names the tables.
    for (Table* table : {&ProductsTbl, &DishesTbl, &RecipesTbl, &tables_->MenuTbl})
        table->setEngine(tables_->engine());
    for (Table* table : tables_->costingTables())
        table->setEngine(tables_->engine());
    tables_->OrganisationTbl.setEngine(tables_->engine());
    // A file without one of these fields is not a table the window can work
    // with: it is left as it is and reported.
    for (Table* table : {&ProductsTbl, &DishesTbl, &RecipesTbl})
        table->setDefinedFieldsRequired(true);

    ProductsTbl.setTablePath(TablesDir + QStringLiteral("/Products"));
    ProductsTbl.fieldDefs() = kitchen::productFields();
    ProductsTbl.indexDefs() = kitchen::productIndexes();

    DishesTbl.setTablePath(TablesDir + QStringLiteral("/Dishes"));
    DishesTbl.fieldDefs() = kitchen::dishFields();
    DishesTbl.indexDefs() = kitchen::dishIndexes();

    RecipesTbl.setTablePath(TablesDir + QStringLiteral("/Recipes"));
    RecipesTbl.fieldDefs() = kitchen::recipeFields();
    RecipesTbl.indexDefs() = kitchen::recipeIndexes();
    defineEntryRules();
}

void TMainForm::PrepareTables() {
    DefineTables();
    // Many workstations share the tables on a server: no folder, no lock.
    if (!onServer()) {
        QDir().mkdir(TablesDir); // fails harmlessly when it exists
        // One copy of the program per folder of tables: a second one is told and
        // opens nothing, so it changes nothing. The lock dies with the process.
        tables_->folderLock = std::make_unique<FolderLock>(TablesDir);
        if (tables_->folderLock->heldByAnother()) {
            refusal_ = QStringLiteral(
                           "Таблицы в папке %1 уже открыты другой копией программы. Эта копия их "
                           "не открывает и ничего в них не меняет; закройте другую копию и "
                           "запустите программу снова")
                           .arg(QDir::toNativeSeparators(TablesDir));
            throw DatabaseError(DatabaseError::Kind::InUse, refusal_);
        }
    }

    // A dish and its ingredient rows change in one transaction over both
    // files, and so do a product and the rows that name it: the three share
    // the products' connection.
    DishesTbl.shareTransactionsOf(&ProductsTbl);
    RecipesTbl.shareTransactionsOf(&DishesTbl);

    // A table that exists but cannot be opened is left as it is, closed, and
    // reported once; a missing one, or one whose making never finished, is
    // created and opened.
    QStringList unopened;
    for (Table* table : {&ProductsTbl, &DishesTbl, &RecipesTbl}) {
        const bool making = table->toBeMade();
        try {
            table->openOrCreate();
        } catch (const DatabaseError& e) {
            unopened << e.message();
            if (making)
                throw DatabaseError(e.kind(), unopened.join(u'\n'));
        }
    }
    if (!unopened.isEmpty())
        showErrorBox(QStringLiteral("Не удалось открыть таблицы; их файлы оставлены как были:\n") +
                     unopened.join(u'\n'));
}
