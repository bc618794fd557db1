#pragma once

#include <QtGlobal>

// A stored row's id: unique in its table and never reused.
using RowId = qint64;
