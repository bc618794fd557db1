#include "DBGridDelegate.h"

#include "DBGrid.h"
#include "DBGridModel.h"
#include "FieldText.h"

#include <QApplication>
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
                QApplication::beep();
                event->accept();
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

DBGridDelegate::DBGridDelegate(DBGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

QWidget* DBGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                      const QModelIndex& index) const {
    const auto* model = grid_->gridModel();
    auto* editor = new FieldEditor(model->fieldType(index.column()), model->decimal(), parent);
    if (model->fieldType(index.column()) == FieldType::String &&
        model->fieldSize(index.column()) > 0)
        editor->setMaxLength(model->fieldSize(index.column()));
    editor->setFrame(false);
    // The first change of the text is what puts the table into edit.
    connect(editor, &QLineEdit::textEdited, grid_, &DBGrid::beginRowEdit);
    grid_->editorOpened(editor);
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
