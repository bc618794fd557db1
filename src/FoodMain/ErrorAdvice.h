#pragma once

#include "dbctrls/ConflictText.h"
#include "errors/DatabaseError.h"

#include <QString>

// What the cook can do about an error of the tables, in the window's words
// («Выберите продукт в «Задать продукт:».»); empty when there is nothing to say.
QString errorAdvice(const DatabaseError& error);

// The text of an error in the window's words: a change refused because
// another writer changed the row names its fields by the titles of the
// window's columns and its numbers in the user's format.
QString errorWording(const DatabaseError& error, const conflicttext::Titles& titles);
