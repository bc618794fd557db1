#pragma once

#include <QString>

// The costing card of a sample dish (eight products, three approved
// calculations and the current one, a canteen's requisites) as a PDF in
// `folder`, rendered by pdftoppm into `png`. False when either failed.
bool renderSampleCard(const QString& folder, const QString& png);
