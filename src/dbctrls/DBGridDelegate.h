#pragma once

#include "store/Schema.h"

#include <QLineEdit>
#include <QStyledItemDelegate>

// The in-place editor: holds what the field's type can hold, and no more
// characters than the field's size.
class FieldEditor : public QLineEdit {
    Q_OBJECT
public:
    FieldEditor(FieldType type, QChar decimal, QWidget* parent);

signals:
    // A typed character the field's type cannot hold; it is not entered.
    void refused(QChar c);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    FieldType type_;
    QChar decimal_;
};

// Makes the in-place editor of a cell from what the model tells of its field
// (type, size, decimal separator), and says when one opens and when the user
// first changes its text.
class DBGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit DBGridDelegate(QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

signals:
    void editorOpened(QLineEdit* editor) const;
    void textEditedByUser() const;
    // An open editor refused a typed character (FieldEditor::refused).
    void charRefused(QChar c, int column) const;
};
