#pragma once

#include "errors/DatabaseError.h"

#include <QString>

// What the cook can do about an error of the tables, in the window's words
// («Выберите продукт в «Задать продукт:».»); empty when there is nothing to say.
QString errorAdvice(const DatabaseError& error);
