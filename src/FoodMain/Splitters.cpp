// The recipes page's two boundaries the cook can drag: between the dishes and
// their ingredients, and before the estimate.
#include "FoodMain/FoodMain.h"
#include "FoodMain/SplitPlace.h"
#include "ui_FoodMain.h"

#include <algorithm>

namespace {
// The design's sizes, at the window's restored size.
constexpr int estimateDesignWidth = 285;
constexpr int ingredientsHeight = 197;
} // namespace

// By default the page is as designed at the window's restored size: the
// estimate 285 wide (or as wide as a report line needs) on the right, the
// ingredients 197 high at the bottom. The width a wider window gives goes to
// the dishes and their ingredients; the height a taller one gives is shared by
// the two in proportion, so a window that fills a large screen shows
// more rows of both. Once the cook drags a boundary, the splitter goes on
// the same way from where it was left. Neither boundary can hide a group.
void TMainForm::placeSplitters(int reportLineWidth) {
    const int estimateWidth = std::max(estimateDesignWidth, reportLineWidth + 24);
    // Never narrower than a whole report line: the box does not wrap.
    ui->GroupBox1->setMinimumWidth(estimateWidth);
    ui->EstimateSplitter->setStretchFactor(0, 1);
    ui->EstimateSplitter->setStretchFactor(1, 0);
    ui->DishesSplitter->setStretchFactor(0, 1);
    ui->DishesSplitter->setStretchFactor(1, 1);

    estimatePlace_ = new SplitPlace(ui->EstimateSplitter, [this, estimateWidth] {
        const QSplitter* s = ui->EstimateSplitter;
        return SplitPlace::Sizes{std::max(1, s->width() - s->handleWidth() - estimateWidth),
                                 estimateWidth};
    });
    dishesPlace_ = new SplitPlace(ui->DishesSplitter, [this] {
        const QSplitter* s = ui->DishesSplitter;
        // Its height at the restored size: the rest of the window keeps its
        // height whatever the window's.
        const int atRestored = s->height() - (height() - restoredSize.height());
        return SplitPlace::Sizes{std::max(1, atRestored - s->handleWidth() - ingredientsHeight),
                                 ingredientsHeight};
    });
}
