#include "dbctrls/DBGridDelegate.h"

#include "dbctrls/DBGridModel.h"
#include "dbctrls/FieldText.h"

#include <QKeyEvent>

FieldEditor::FieldEditor(FieldType type, QChar decimal, int size, const QString& title,
                         QWidget* parent)
    : QLineEdit(parent), type_(type), decimal_(decimal), size_(size), title_(title) {
    setObjectName(QStringLiteral("FieldEditor"));
}

QString FieldEditor::note() const {
    return isModified() ? fieldtext::cellNote(title_, text(), type_, size_, decimal_) : QString();
}

QString FieldEditor::refusal() const {
    return isModified() ? fieldtext::cellRefusal(title_, text(), type_, size_, decimal_)
                        : QString();
}

void FieldEditor::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier) {
        event->ignore(); // the grid's: delete the row, after the question
        return;
    }
    const QString text = event->text();
    if (type_ != FieldType::String && type_ != FieldType::Integer && text.size() == 1 &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
        fieldtext::isSeparatorKey(text.front(), decimal_) && text.front() != decimal_) {
        insert(QString(decimal_)); // the other separator's key
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

DBGridDelegate::DBGridDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QWidget* DBGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                      const QModelIndex& index) const {
    const auto type = FieldType(index.data(DBGridModel::FieldTypeRole).toInt());
    const QChar decimal = index.data(DBGridModel::DecimalRole).toChar();
    const QString title =
        index.model()->headerData(index.column(), Qt::Horizontal, Qt::DisplayRole).toString();
    // No maximum length: a name past the field's size is kept whole, typed or
    // pasted, and refused with the reason instead of being cut without a word.
    auto* editor = new FieldEditor(type, decimal.isNull() ? QChar(u'.') : decimal,
                                   index.data(DBGridModel::FieldSizeRole).toInt(), title, parent);
    editor->setFrame(false);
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
