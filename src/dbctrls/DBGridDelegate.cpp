#include "dbctrls/DBGridDelegate.h"

#include "dbctrls/DBGridModel.h"
#include "dbctrls/FieldText.h"

#include <QKeyEvent>

FieldEditor::FieldEditor(FieldType type, QChar decimal, QWidget* parent)
    : QLineEdit(parent), type_(type), decimal_(decimal) {
    setObjectName(QStringLiteral("FieldEditor"));
}

void FieldEditor::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier) {
        event->ignore(); // the grid's: delete the row, after the question
        return;
    }
    const QString text = event->text();
    if (!text.isEmpty() && text.front().isPrint() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        for (QChar c : text) {
            if (!fieldtext::acceptsChar(c, type_, decimal_)) {
                event->accept();
                emit refused(c); // told aloud, never dropped without a word
                return;
            }
        }
        if (type_ != FieldType::String && text.size() == 1 &&
            fieldtext::isSeparatorKey(text.front(), decimal_) && text.front() != decimal_) {
            insert(QString(decimal_)); // the other separator's key
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

DBGridDelegate::DBGridDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QWidget* DBGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                      const QModelIndex& index) const {
    const auto type = FieldType(index.data(DBGridModel::FieldTypeRole).toInt());
    const QChar decimal = index.data(DBGridModel::DecimalRole).toChar();
    auto* editor = new FieldEditor(type, decimal.isNull() ? QChar(u'.') : decimal, parent);
    if (const int size = index.data(DBGridModel::FieldSizeRole).toInt(); size > 0)
        editor->setMaxLength(size);
    editor->setFrame(false);
    connect(editor, &FieldEditor::refused, this,
            [this, column = index.column()](QChar c) { emit charRefused(c, column); });
    // The first change of the text is what puts the table into edit.
    connect(editor, &QLineEdit::textEdited, this, &DBGridDelegate::textEditedByUser);
    emit editorOpened(editor);
    return editor;
}

void DBGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* line = static_cast<QLineEdit*>(editor);
    if (line->isModified())
        return;
    line->setText(index.data(Qt::EditRole).toString());
}

void DBGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                  const QModelIndex& index) const {
    auto* line = static_cast<QLineEdit*>(editor);
    if (!line->isModified())
        return; // nothing typed: the field keeps its value and the row stays untouched
    if (model->setData(index, line->text(), Qt::EditRole))
        line->setModified(false);
}
