/*
 * Lets the user edit the markup, yield and recipe number of one dish. The constructor reads the
 * stored card into three text fields; OK parses those texts and stores the result, and only a
 * success closes the dialog and announces it. Cancel closes it without touching the store.
 */
#include "costingwindow/DishCardDialog.h"

#include "boxes/ErrorBox.h"
#include "costing/DishCardText.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

DishCardDialog::DishCardDialog(const costing::CardStore& store, const QString& dish,
                               double defaultMarkup, QChar decimal, QWidget* parent)
    : QDialog(parent), store_(store), dish_(dish), decimal_(decimal) {
    setObjectName(QStringLiteral("DishCardDialog"));
    setWindowTitle(QStringLiteral("Карточка блюда «%1»").arg(dish));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    auto edit = [this](const QString& name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        return e;
    };
    markup_ = edit(QStringLiteral("CostingMarkup"));
    yield_ = edit(QStringLiteral("CostingYield"));
    number_ = edit(QStringLiteral("CostingNumber"));
    // Caps what can be typed at the length the costing code sets for a number.
    number_->setMaxLength(costing::numberSize);
    form->addRow(QStringLiteral("&Наценка, %:"), markup_);
    form->addRow(QStringLiteral("&Выход одного блюда, г:"), yield_);
    form->addRow(QStringLiteral("Н&омер по сборнику рецептур:"), number_);

    const costing::DishCard card = store_.dishCard(dish);
    // A dish without its own markup gets the default as ordinary field text, and accept() parses
    // it just like typed text.
    markup_->setText(costing::markupText(card.markup.value_or(defaultMarkup), decimal));
    // Without a stored yield the field stays blank instead of showing 0.
    if (card.yieldGrams)
        yield_->setText(QString::number(*card.yieldGrams));
    number_->setText(card.number);
    // Tests the stored value, not the text shown, so a markup of its own that equals the default
    // brings no note.
    if (!card.markup) {
        auto* note =
            new QLabel(QStringLiteral("У блюда нет своей наценки: показана наценка по умолчанию из "
                                      "реквизитов."),
                       this);
        note->setWordWrap(true);
        layout->addWidget(note);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("ОК"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &DishCardDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &DishCardDialog::reject);
    layout->addWidget(buttons);
    // With the text selected, the first key typed replaces the old markup.
    markup_->setFocus();
    markup_->selectAll();
}

void DishCardDialog::accept() {
    const bool done = guarded([this] {
        // Parsing comes before storing, so a text the parser throws on never reaches the store.
        const costing::DishCard card =
            costing::parseDishCard(markup_->text(), yield_->text(), number_->text(), decimal_);
        store_.storeDishCard(dish_, card);
    });
    if (!done)
        return; // stays open, nothing stored
    // The qualified call closes the dialog; a plain accept() would call this override again
    // without end. Listeners hear of the change after that.
    QDialog::accept();
    emit stored();
}
