/*
 * Shows a dish's costing card as a grid: approved calculations side by side, then the current one
 * when it differs from the newest of them, with summary rows below. recompute() reads the store
 * into current_, reason_ and card_, and fill() draws the grid from these without reading anything.
 * Showing a dish, coming back to the window, the update button and a stored dish card all lead to
 * recompute(). Paper, export and approval first go through storedFirst(), so that rows pending
 * elsewhere are stored before the card is used. A new decimal sign needs only fill().
 */
#include "costingwindow/CostingCardWindow.h"

#include "costingwindow/CostingOut.h"

#include "boxes/ErrorBox.h"
#include "costing/DishCardText.h"
#include "costing/Figures.h"
#include "costingwindow/DishCardDialog.h"
#include "estimate/Formats.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// A calculation takes three columns after these two (norm, price, sum), so calculation c starts at
// 2 + 3 * c: the second one, c = 1, at column 5.
constexpr int firstFigure = 2; // the product and its unit before the figures
// The order is tied to the switch in fill(), which picks the figure by its position here. A title
// added or moved needs its case changed too; a position without a case shows the yield.
const QStringList summaryTitles{QStringLiteral("Стоимость сырьевого набора на 100 блюд, руб."),
                                QStringLiteral("Наценка, %"), QStringLiteral("Наценка, руб."),
                                QStringLiteral("Цена продажи одного блюда, руб."),
                                QStringLiteral("Выход одного блюда, г")};

// The item has no owner until the caller passes it to setItem(), which hands it to the grid.
QTableWidgetItem* figure(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

// Builds the widgets only; the grid stays empty until showDish() names a dish.
CostingCardWindow::CostingCardWindow(const costing::CardStore& store,
                                     const costing::RequisitesStore& requisites, QChar decimal,
                                     QWidget* parent)
    : QWidget(parent, Qt::Window), store_(store), requisites_(requisites), decimal_(decimal) {
    setObjectName(QStringLiteral("CostingCardWindow"));
    setWindowTitle(QStringLiteral("Калькуляционная карточка"));
    resize(900, 520);
    auto* layout = new QVBoxLayout(this);
    heading_ = new QLabel(this);
    heading_->setObjectName(QStringLiteral("CostingHeading"));
    heading_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(heading_);
    grid_ = new QTableWidget(this);
    grid_->setObjectName(QStringLiteral("CostingGrid"));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    layout->addWidget(grid_, 1);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("CostingStatus"));
    status_->setWordWrap(true);
    layout->addWidget(status_);

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    approve_ = new QPushButton(QStringLiteral("&Утвердить"), this);
    approve_->setObjectName(QStringLiteral("CostingApproveButton"));
    approve_->setToolTip(QStringLiteral("Сохранить текущую калькуляцию под следующим номером "
                                        "с сегодняшней датой"));
    connect(approve_, &QPushButton::clicked, this, [this] { approve(); });
    buttons->addWidget(approve_);
    auto* dishCard = new QPushButton(QStringLiteral("&Карточка блюда..."), this);
    dishCard->setObjectName(QStringLiteral("CostingDishButton"));
    connect(dishCard, &QPushButton::clicked, this, [this] { editDishCard(); });
    buttons->addWidget(dishCard);
    auto* update = new QPushButton(QStringLiteral("&Обновить"), this);
    update->setObjectName(QStringLiteral("CostingUpdateButton"));
    connect(update, &QPushButton::clicked, this, [this] { recompute(); });
    buttons->addWidget(update);
    buttons->addStretch(1);
    // The card on paper, as it stands in the window, with the organisation's
    // details as stored now.
    auto paper = [this, buttons](const char* name, const QString& text, const QString& tip,
                                 auto&& out) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(QString::fromLatin1(name));
        button->setToolTip(tip);
        connect(button, &QPushButton::clicked, this, [this, out] {
            // This may read the card anew, so card_ is taken after it, not captured when the
            // button is made.
            if (!storedFirst())
                return;
            costing::Requisites requisites;
            // The details are read at each click, so a change made on another workstation reaches
            // the paper. read() does not refuse a bad default markup, so that alone does not stop
            // the output.
            if (guarded([&] { requisites = requisites_.read().requisites; }))
                out(this, card_, requisites);
        });
        buttons->addWidget(button);
    };
    using costing::Card;
    using costing::Requisites;
    paper("CostingPreviewButton", QStringLiteral("&Печать..."),
          QStringLiteral("Карточка по форме ОП-1 в окне предварительного просмотра"),
          [this](QWidget* parent, const Card& card, const Requisites& r) {
              // decimal_ is looked up through this at the click, so a sign set later by
              // setDecimal() is used here as well.
              costingwindow::previewCard(parent, card, r, decimal_);
          });
    paper("CostingPdfButton", QStringLiteral("P&DF..."),
          QStringLiteral("Сохранить карточку по форме ОП-1 в PDF"),
          [this](QWidget* parent, const Card& card, const Requisites& r) {
              costingwindow::saveCardPdf(parent, card, r, decimal_);
          });
    paper("CostingCsvButton", QStringLiteral("CS&V..."),
          QStringLiteral("Сохранить карточку в CSV для таблиц"),
          [this](QWidget* parent, const Card& card, const Requisites& r) {
              costingwindow::saveCardCsv(parent, card, r, decimal_);
          });
    auto* close = new QPushButton(QStringLiteral("&Закрыть"), this);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    buttons->addWidget(close);
}

void CostingCardWindow::showDish(const QString& dish) {
    dish_ = dish;
    recompute();
}

// Read anew whenever the cook comes back to it: changes made in the main
// window show.
void CostingCardWindow::changeEvent(QEvent* event) {
    // ActivationChange comes both on gaining and on losing the focus, hence isActiveWindow().
    // While a modal dialog or box is open the card is left alone, so it does not change behind the
    // question being answered.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !dish_.isEmpty() &&
        !QApplication::activeModalWidget())
        recompute();
    QWidget::changeEvent(event);
}

// Redraws from card_ without reading the store, so the figures stay those already shown; only
// their text changes.
void CostingCardWindow::setDecimal(QChar decimal) {
    decimal_ = decimal;
    fill();
}

void CostingCardWindow::recompute() {
    // Cleared before anything can fail, so that a failed read leaves no older calculation behind
    // to be taken for the current one.
    current_.reset();
    currentIsNew_ = false;
    reason_.clear();
    QList<costing::Figures> calculations;
    QString number;
    if (dish_.isEmpty())
        reason_ = QStringLiteral("Нет текущего блюда: выберите блюдо в главном окне");
    else {
        // Said in the window, not in a box: this runs whenever the window
        // is activated.
        try {
            store_.open();
            // The approved calculations and the number are read before the current one is worked
            // out. When that last step is refused, for a dish without ingredients for instance,
            // the approved columns still show, with the reason below them.
            calculations = store_.approved(dish_);
            number = store_.dishCard(dish_).number;
            current_ = store_.current(dish_, defaultMarkup());
        } catch (const std::exception& e) {
            reason_ = errors::messageOf(e);
        }
    }
    if (current_) {
        // Compared with the newest approved calculation alone. If prices rise, are approved and
        // then fall back to the earlier level, the current calculation counts as new again, though
        // an older one has the same figures.
        currentIsNew_ =
            calculations.isEmpty() || !costing::sameFigures(*current_, calculations.last());
        if (currentIsNew_)
            calculations.append(*current_);
        else
            reason_ = QStringLiteral("Текущая калькуляция совпадает с утверждённой № %1: "
                                     "утверждать нечего")
                          .arg(calculations.last().calculation.number);
    }
    // makeCard() keeps the newest six by default: with six approved and a new current one, seven
    // in all, the oldest approved column drops out.
    card_ = costing::makeCard(dish_, number, calculations);
    fill();
}

// Read only for a dish without a markup of its own, from the table as it
// stands now.
double CostingCardWindow::defaultMarkup() {
    // A dish with its own markup never touches the requisites, so a default markup that would be
    // refused there does not stop its calculation.
    return store_.dishCard(dish_).markup ? 0.0 : requisites_.defaultMarkup();
}

void CostingCardWindow::fill() {
    heading_->setText(dish_.isEmpty()
                          ? QString()
                          : QStringLiteral("Блюдо: %1%2")
                                .arg(dish_, card_.collectionNumber.isEmpty()
                                                ? QString()
                                                : QStringLiteral(", № по сборнику рецептур: ") +
                                                      card_.collectionNumber));
    const auto money = [this](costing::Ticks t) { return estimate::formatMoney(t, 0, decimal_); };
    const auto price = [this](costing::Ticks t) { return estimate::formatPrice(t, decimal_); };
    const auto norm = [this](double n) { return costing::normFigure(n, decimal_); };

    const int columns = int(card_.calculations.size());
    const int lines = int(card_.lines.size());
    grid_->clear();
    // clear() removes the items but not the merged cells. Summary rows move with the number of
    // products, so old spans would otherwise lie across product rows of the next dish.
    grid_->clearSpans();
    grid_->setColumnCount(firstFigure + 3 * columns);
    grid_->setRowCount(lines + int(summaryTitles.size()));
    QStringList headers{QStringLiteral("Продукт"), QStringLiteral("Ед. изм.")};
    for (const costing::Calculation& c : card_.calculations) {
        // A number above zero marks an approved calculation; without one the column is headed as
        // the current, unapproved one.
        const QString title = c.number > 0 ? QStringLiteral("№ %1 от %2")
                                                 .arg(c.number)
                                                 .arg(c.date.toString(QStringLiteral("dd.MM.yyyy")))
                                           : QStringLiteral("Текущая (не утверждена)");
        // The title stands over the norm only. The other two headings start with a line break, so
        // that their words sit level with the norm's second line.
        headers << title + QStringLiteral("\nнорма на 100 блюд") << QStringLiteral("\nцена, руб.")
                << QStringLiteral("\nсумма, руб.");
    }
    grid_->setHorizontalHeaderLabels(headers);
    for (int r = 0; r < lines; ++r) {
        grid_->setItem(r, 0, new QTableWidgetItem(card_.lines[r].product));
        grid_->setItem(r, 1, new QTableWidgetItem(card_.lines[r].unit));
        for (int c = 0; c < columns; ++c) {
            const std::optional<costing::Entry>& e = card_.calculations[c].entries.value(r);
            // This calculation has no such product line, so its three cells stay empty instead of
            // showing zeros.
            if (!e)
                continue;
            const int col = firstFigure + 3 * c;
            grid_->setItem(r, col, figure(norm(e->norm)));
            grid_->setItem(r, col + 1, figure(price(e->price)));
            grid_->setItem(r, col + 2, figure(money(e->sum)));
        }
    }
    for (int s = 0; s < summaryTitles.size(); ++s) {
        const int r = lines + s;
        grid_->setSpan(r, 0, 1, firstFigure);
        auto* title = new QTableWidgetItem(summaryTitles[s]);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        grid_->setItem(r, 0, title);
        for (int c = 0; c < columns; ++c) {
            const costing::Calculation& k = card_.calculations[c];
            const int col = firstFigure + 3 * c;
            // A summary figure belongs to the whole calculation, so it is spread over its three
            // columns; the item goes into the first of them.
            grid_->setSpan(r, col, 1, 3);
            QString text;
            switch (s) {
            case 0:
                text = money(k.setCost);
                break;
            case 1:
                text = costing::markupText(k.markupPercent, decimal_);
                break;
            case 2:
                text = money(k.markup);
                break;
            case 3:
                text = money(k.salePrice);
                break;
            default:
                text = k.yieldGrams ? QString::number(*k.yieldGrams) : QStringLiteral("—");
            }
            grid_->setItem(r, col, figure(text));
        }
    }
    grid_->resizeColumnsToContents();
    grid_->horizontalHeader()->setStretchLastSection(false);
    // Every redraw puts reason_ back, so a message meant to stay has to be set after recompute()
    // or fill(), as approve() does.
    status_->setText(reason_);
    approve_->setEnabled(canApprove());
}

// Pending rows elsewhere stored, then the card read anew: what goes out or
// is approved is what is stored. False when they could not be stored.
bool CostingCardWindow::storedFirst() {
    // Without a storePending_ callback nothing is stored or read anew, and the answer is true: the
    // card goes out as it was last read.
    if (storePending_ && !storePending_())
        return false;
    if (storePending_)
        recompute();
    return true;
}

// Only the figures the cook sees are approved: when they changed since they
// were shown (a price, the markup or the recipe changed, here or elsewhere),
// the card shows the new ones and says so, and nothing is approved.
bool CostingCardWindow::approve() {
    // A copy, taken first: storedFirst() and the recompute() below both replace current_, and
    // these are the figures the cook was looking at when pressing the button.
    const std::optional<costing::Figures> shown = current_;
    if (!storedFirst())
        return false;
    return guarded([this, &shown] {
        // Needed even after storedFirst(), which reads nothing when there is no storePending_. The
        // refusals below come after it, so the card already shows the new figures when one is
        // thrown.
        recompute(); // the figures as they stand now
        if (!canApprove())
            throw DatabaseError(DatabaseError::Kind::General,
                                reason_.isEmpty() ? QStringLiteral("Утверждать нечего") : reason_);
        // Having had no current calculation on show is refused like changed figures: the cook has
        // not seen what would be approved.
        if (!shown || !costing::sameFigures(*shown, *current_))
            throw DatabaseError(
                DatabaseError::Kind::Conflict,
                QStringLiteral("Калькуляция не утверждена: её цифры изменились с тех пор, как "
                               "карточка была показана (цена, наценка или рецепт). Карточка "
                               "показывает их теперь; проверьте и нажмите «Утвердить» снова"));
        const int number = store_.approve(dish_, *current_);
        // Brings the approved calculation into the card under its number. The message follows
        // because fill() has just written reason_ to the same label.
        recompute();
        status_->setText(QStringLiteral("Калькуляция № %1 утверждена").arg(number));
    });
}

void CostingCardWindow::editDishCard() {
    if (dish_.isEmpty()) {
        showErrorBox(QStringLiteral("Нет текущего блюда: выберите блюдо в главном окне"));
        return;
    }
    guarded([this] {
        store_.open();
        auto* dialog = new DishCardDialog(store_, dish_, defaultMarkup(), decimal_, this);
        // open() returns at once and the dialog outlives this method, so it deletes itself when
        // closed. The card is read anew on its stored signal, not on the return from here.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &DishCardDialog::stored, this, [this] { recompute(); });
        dialog->open();
    });
}
