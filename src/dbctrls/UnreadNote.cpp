#include "dbctrls/UnreadNote.h"

#include "dbctrls/DataSource.h"

#include <QAbstractScrollArea>
#include <QEvent>

UnreadNote::UnreadNote(QAbstractScrollArea* grid) : QLabel(grid->viewport()), grid_(grid) {
    setObjectName(QStringLiteral("UnreadNote"));
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setMargin(12);
    setAutoFillBackground(true);
    QPalette greyed = palette();
    greyed.setColor(QPalette::Window, palette().color(QPalette::Disabled, QPalette::Window));
    greyed.setColor(QPalette::WindowText,
                    palette().color(QPalette::Disabled, QPalette::WindowText).darker(130));
    setPalette(greyed);
    hide();
    grid_->viewport()->installEventFilter(this);
}

void UnreadNote::setDataSource(DataSource* source) {
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    if (source) {
        connect(source, &DataSource::reset, this, &UnreadNote::follow);
        connect(source, &DataSource::refreshed, this, &UnreadNote::follow);
    }
    follow();
}

void UnreadNote::follow() {
    const bool unread = source_ && source_->table().isUnread();
    if (!unread) {
        hide();
        return;
    }
    setText(QStringLiteral("Строки не показаны: их не удалось прочитать.\n%1\n\nОни появятся "
                           "сами, как только их можно будет прочитать.")
                .arg(source_->table().unreadReason()));
    setToolTip(text());
    setGeometry(grid_->viewport()->rect());
    show();
    raise();
}

bool UnreadNote::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_->viewport() && event->type() == QEvent::Resize)
        setGeometry(grid_->viewport()->rect());
    return QLabel::eventFilter(watched, event);
}
