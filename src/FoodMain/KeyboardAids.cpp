// What helps the keyboard user: fields that find a product or a dish by the
// start of its name (Ctrl+F), the unit beside an ingredient's quantity, and a
// frame around the control that has the keyboard.
#include "FoodMain/KeyboardAids.h"

#include "FoodMain/FoodMain.h"
#include "FoodMain/ProductLinks.h"
#include "boxes/ErrorBox.h"
#include "dbctrls/DBGrid.h"
#include "kitchen/Definitions.h"
#include "ui_FoodMain.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QShortcut>
#include <QTabBar>

// The frame is a sibling of its target, not a child, because a child would be clipped to the
// target's own area and could not draw around it.
FocusMark::FocusMark(QWidget* target) : QWidget(target->parentWidget()), target_(target) {
    // The frame overlaps the target, so clicks have to pass through it to the control underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    target->setProperty("focusMarked", false);
    target->installEventFilter(this);
    hide();
}

// Watches everything that can change where the frame belongs or whether it shows. The events are
// only observed, and the target still receives them.
bool FocusMark::eventFilter(QObject* watched, QEvent* event) {
    if (watched == target_) {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            follow();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FocusMark::follow() {
    if (!target_)
        return;
    const bool on = target_->hasFocus() && target_->isVisible();
    target_->setProperty("focusMarked", on);
    if (!on) {
        hide();
        return;
    }
    // Both widgets share a parent, so the target's geometry can be used directly. A target of 100
    // by 24 at (10, 10) gets a frame of 104 by 28 at (8, 8).
    setGeometry(target_->geometry().adjusted(-2, -2, 2, 2));
    // Lifted above its siblings, as neighbouring controls could otherwise cover the edge.
    raise();
    show();
    update();
}

void FocusMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QPen pen(palette().color(QPalette::Active, QPalette::Highlight), 2);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    // The pen is 2 wide and centred on its path, so insetting by 1 keeps the whole stroke inside
    // the widget. It fills exactly the margin of 2 added in follow() and leaves the target
    // uncovered.
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

// Owned by the line edit it serves, which is why addKeyboardAids() can create one without keeping
// the pointer.
SearchField::SearchField(QLineEdit* field, DBGrid* grid, Table& table, const QString& nameField)
    : QObject(field), field_(field), grid_(grid), table_(table), nameField_(nameField) {
    // textEdited fires for the user's typing but not for setText(), so filling the field from code
    // moves no row.
    connect(field, &QLineEdit::textEdited, this, [this](const QString& text) { find(text); });
    field->installEventFilter(this);
}

void SearchField::find(const QString& text) {
    guarded([&] {
        bool found = true;
        // Empty text or a closed table counts as found: the row stays where it is and the colour
        // returns to normal.
        if (!text.isEmpty() && table_.isOpen()) {
            const int row = table_.findPrefix(nameField_, text);
            found = row >= 0;
            if (found)
                table_.moveToRow(row);
        }
        // A name that nothing starts with shows in dark red; nothing moves.
        QPalette p = field_->palette();
        p.setColor(QPalette::Text, found ? QPalette().color(QPalette::Text) : QColor(139, 0, 0));
        field_->setPalette(p);
        field_->setProperty("found", found);
    });
}

bool SearchField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Returning true consumes the key, so it does nothing further in the field or the window.
        // Without a grid to go to, the key is handled as usual.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) && grid_) {
            grid_->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

namespace {

QLineEdit* searchField(QWidget* parent, const QString& name) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setClearButtonEnabled(true);
    field->setMaximumWidth(160);
    field->setToolTip(QStringLiteral("Найти по началу названия (Ctrl+F); Enter или Esc — "
                                     "вернуться в таблицу"));
    return field;
}

QLabel* searchLabel(QWidget* parent, QLineEdit* field) {
    auto* label = new QLabel(QStringLiteral("Найти:"), parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setBuddy(field);
    return label;
}

} // namespace

void TMainForm::addKeyboardAids() {
    // The unit of each ingredient's product, beside its quantity.
    auto* links = new ProductLinks(ProductsSrc, RecipesTbl, ui->DBGrid3->gridModel(), this);
    // The cell's text is asked from links by row, and the number of the new column goes back to
    // links.
    links->setUnitColumn(ui->DBGrid3->addComputedColumn(
        QStringLiteral("Ед."), 40, [links](int row) { return links->unit(row); }));

    // «Найти:» in each page's strip, after the strip's own controls.
    QLineEdit* products = searchField(ui->Panel5, QStringLiteral("ProductSearch"));
    // The cast is unchecked, so the form must keep a horizontal layout on this panel, and a grid
    // layout on Panel3 below.
    auto* strip = static_cast<QHBoxLayout*>(ui->Panel5->layout());
    // With the combo box at position 3, the label goes in at 4 and the field at 5.
    const int at = strip->indexOf(ui->ComboBox3) + 1;
    strip->insertWidget(at, searchLabel(ui->Panel5, products));
    strip->insertWidget(at + 1, products);
    new SearchField(products, ui->DBGrid1, ProductsTbl, kitchen::product::Name);

    QLineEdit* dishes = searchField(ui->Panel3, QStringLiteral("DishSearch"));
    auto* grid = static_cast<QGridLayout*>(ui->Panel3->layout());
    // The nested row lets label and field share one cell of the grid.
    auto* row = new QHBoxLayout;
    row->addWidget(searchLabel(ui->Panel3, dishes));
    row->addWidget(dishes);
    grid->addLayout(row, 1, 3, Qt::AlignLeft);
    new SearchField(dishes, ui->DBGrid2, DishesTbl, kitchen::dish::Name);

    auto* find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    connect(find, &QShortcut::activated, this, [this, products, dishes] {
        // Any page other than TabSheet1 leads to the dish field.
        QLineEdit* field = ui->PageControl1->currentWidget() == ui->TabSheet1 ? products : dishes;
        field->setFocus(Qt::ShortcutFocusReason);
        // Selected, so that typing replaces the previous search.
        field->selectAll();
    });

    // Ctrl+Tab from a grid reaches its strip's selectors first, then the field.
    setTabOrder(ui->DBGrid1, ui->ComboBox3);
    // Each call puts its second widget right after its first, so a chain has to be built from its
    // start onwards.
    setTabOrder(ui->ComboBox3, products);
    setTabOrder(ui->DBGrid2, ui->ComboBox1);
    setTabOrder(ui->ComboBox1, ui->ComboBox2);
    setTabOrder(ui->ComboBox2, dishes);

    // Where the keyboard is, on the controls the style leaves unmarked.
    for (QWidget* w :
         std::initializer_list<QWidget*>{ui->PageControl1->tabBar(), ui->ComboBox1, ui->ComboBox2,
                                         ui->ComboBox3, ui->DBLookupComboBox1, ui->Edit1})
        new FocusMark(w);
}
