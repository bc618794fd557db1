#pragma once

#include "dbctrls/DataSource.h"

#include <QPointer>
#include <QWidget>

class QToolButton;

// Insert, Delete, Post, Cancel and Refresh for one table. The buttons never
// take the focus; their hints come from the "hints" property: ten texts, for
// First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh.
class DBNavigator : public QWidget {
    Q_OBJECT
public:
    enum class Button { Insert, Delete, Post, Cancel, Refresh };

    explicit DBNavigator(QWidget* parent = nullptr);

    void setDataSource(DataSource* source);
    QToolButton* button(Button which) const;
    void click(Button which);

private:
    void updateButtons();
    void applyHints();

    QPointer<DataSource> source_;
    QToolButton* buttons_[5] = {};
};
