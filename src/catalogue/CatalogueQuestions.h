#pragma once

#include <QString>
#include <QStringList>

// What the catalogue's rules ask the cook, and what they tell after the
// event that found it: implemented by the window (a test answers in its
// place). A question is asked before anything is written, never inside a
// transaction.
class CatalogueQuestions {
public:
    virtual ~CatalogueQuestions() = default;

    // The product `oldName`, used by the recipes of `dishes`, is to be
    // renamed `newName`: do their rows follow it?
    virtual bool renameInRecipes(const QString& oldName, const QString& newName,
                                 const QStringList& dishes) = 0;
    // Something the cook should know that did not stop what was under way
    // (a pending ingredient row dropped as its dish went); told once the
    // current event is over.
    virtual void tellLater(const QString& message) = 0;
};
