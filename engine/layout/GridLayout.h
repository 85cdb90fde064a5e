#pragma once
// Lays the children out in rows of `Columns()` cells by sibling index: child i goes to column
// i % columns of row i / columns. The columns are centred on the object, so a grid set to as many
// columns as it has children in use stands centred whatever that count; rows run from the object
// along the row spacing.
#include "engine/layout/LayoutGroup.h"

namespace engine {

class GridLayout : public LayoutGroup {
    KELO_TYPE(GridLayout)
public:
    int Columns() const { return columns_; }
    // At least 1. Takes effect in the layout phase, or at once through UpdateLayout().
    void SetColumns(int columns);
    // Local offset from one column to the next.
    Vector3 Spacing() const { return spacing_; }
    void SetSpacing(Vector3 spacing);
    // Local offset from one row to the next.
    Vector3 RowSpacing() const { return rowSpacing_; }
    void SetRowSpacing(Vector3 spacing);

    // Local position of cell `index`.
    Vector3 CellPosition(int index) const;

protected:
    void Lay(const Children& children, float dt) override;

private:
    int columns_ = 1;
    Vector3 spacing_{1, 0, 0};
    Vector3 rowSpacing_{0, -1, 0};
};

} // namespace engine
