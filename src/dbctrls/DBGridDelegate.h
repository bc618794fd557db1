#pragma once

#include "store/Schema.h"

#include <QLineEdit>
#include <QStyledItemDelegate>

// The in-place editor of a cell. It keeps what is typed or pasted, as it is:
// a character the field cannot hold, or a name past the field's size, is
// not dropped or cut but stands in the text, and the cell then refuses to
// go into the field until it is mended or undone (note() says why). In a
// number field the full stop and the comma each type the user's decimal
// separator.
class FieldEditor : public QLineEdit {
    Q_OBJECT
public:
    FieldEditor(FieldType type, QChar decimal, int size, const QString& title, QWidget* parent);

    // Why the typed text cannot go into the field as it stands: the note
    // beside the cell, and the reason a store is refused (a box says it).
    // Empty when nothing was typed or the text can go.
    QString note() const;
    QString refusal() const;
    bool refuses() const { return !note().isEmpty(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    FieldType type_;
    QChar decimal_;
    int size_;
    QString title_;
};

// Makes the in-place editor of a cell from what the model tells of its field
// (type, size, decimal separator, the column's title), and says when one
// opens and when the user first changes its text.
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
    void editorOpened(FieldEditor* editor) const;
    void textEditedByUser() const;
};
