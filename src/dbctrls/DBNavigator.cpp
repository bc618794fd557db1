#include "dbctrls/DBNavigator.h"

#include "boxes/ErrorBox.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

namespace {
struct ButtonInfo {
    const char* name;
    const char16_t* glyph;
    int hintIndex; // among the ten hints
};
constexpr ButtonInfo infos[] = {
    {"nbInsert", u"+", 4}, {"nbDelete", u"−", 5},  {"nbPost", u"✔", 7},
    {"nbCancel", u"✘", 8}, {"nbRefresh", u"⟳", 9},
};
} // namespace

DBNavigator::DBNavigator(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < 5; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(infos[i].name));
        b->setText(QString::fromUtf16(infos[i].glyph));
        b->setAutoRaise(true); // flat
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        b->setEnabled(false);
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
        layout->addWidget(b);
        buttons_[i] = b;
        connect(b, &QToolButton::clicked, this, [this, i] { click(Button(i)); });
    }
    applyHints();
}

QToolButton* DBNavigator::button(Button which) const {
    return buttons_[int(which)];
}

void DBNavigator::applyHints() {
    const QStringList hints = property("hints").toStringList();
    for (int i = 0; i < 5; ++i)
        buttons_[i]->setToolTip(hints.value(infos[i].hintIndex));
}

void DBNavigator::setDataSource(DataSource* source) {
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    applyHints();
    for (auto signal : {&DataSource::reset, &DataSource::currentChanged, &DataSource::stateChanged})
        connect(source, signal, this, &DBNavigator::updateButtons);
    connect(source, &DataSource::rowInserted, this, &DBNavigator::updateButtons);
    connect(source, &DataSource::rowRemoved, this, &DBNavigator::updateButtons);
    connect(source, &DataSource::refreshed, this, &DBNavigator::updateButtons);
    updateButtons();
}

void DBNavigator::updateButtons() {
    const Table* t = source_ ? &source_->table() : nullptr;
    const bool open = t && t->isOpen();
    const bool editing = open && t->state() != Table::State::Browse;
    button(Button::Insert)->setEnabled(open);
    button(Button::Refresh)->setEnabled(open);
    button(Button::Delete)->setEnabled(open && t->rowCount() > 0);
    button(Button::Post)->setEnabled(editing);
    button(Button::Cancel)->setEnabled(editing);
}

void DBNavigator::click(Button which) {
    if (!source_)
        return;
    Table& t = source_->table();
    guarded([&] {
        switch (which) {
        case Button::Insert:
            t.insert();
            source_->requestFocus(); // typing fills the new row
            break;
        case Button::Delete: {
            // The row asked about is the one deleted: what other programs
            // change meanwhile is read after.
            const OutsideChangesHeld held;
            if (confirmDelete(window(), source_->deleteNote()))
                t.remove();
            break;
        }
        case Button::Post:
            t.post();
            break;
        case Button::Cancel:
            t.cancel();
            break;
        case Button::Refresh:
            t.refresh();
            break;
        }
    });
}
