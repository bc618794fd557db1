#pragma once

#include <QString>

// The one folding of letter case behind every comparison with letter case
// ignored (the filters, the folded keys, product names): full Unicode case
// folding, so that Борщ equals борщ.
QString caseFold(const QString& text);
