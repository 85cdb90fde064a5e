/*
 * Turns a child's index into a column and row and places it there; the setters only mark the
 * layout dirty, so several changes cost one pass.
 */
#include "engine/layout/GridLayout.h"

#include <algorithm>

namespace engine {

void GridLayout::SetColumns(int columns) {
    // CellPosition divides by this, so it must never be 0.
    columns_ = std::max(columns, 1);
    MarkDirty();
}

void GridLayout::SetSpacing(Vector3 spacing) {
    spacing_ = spacing;
    MarkDirty();
}

void GridLayout::SetRowSpacing(Vector3 spacing) {
    rowSpacing_ = spacing;
    MarkDirty();
}

Vector3 GridLayout::CellPosition(int index) const {
    const int column = index % columns_;
    const int row = index / columns_;
    // Three columns give -1, 0, 1; four give -1.5, -0.5, 0.5, 1.5.
    const float centred = static_cast<float>(column) - static_cast<float>(columns_ - 1) / 2;
    return spacing_ * centred + rowSpacing_ * static_cast<float>(row);
}

void GridLayout::Lay(const Children& children, float) {
    for (size_t i = 0; i < children.size(); i++)
        children[i]->SetLocalPosition(CellPosition(static_cast<int>(i)));
}

} // namespace engine
