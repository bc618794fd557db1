#pragma once

#include "store/TableEngine.h"

// The engine of table files beside one another (SQLite): the one the
// program starts with. Whoever opens tables on it gives it to them.
TableEngine& fileEngine();
