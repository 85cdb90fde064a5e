#pragma once
// The spreadsheet connector's sample: reads the column "Test_2" when it starts, and again with a
// cell of the cached page when its control asks.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

class SheetDemo : public engine::Component {
    KELO_TYPE(SheetDemo)
public:
    static constexpr const char* kColumn = "Test_2";

    // The column's values; nothing once a read found no such column.
    std::optional<std::vector<std::string>> l = std::vector<std::string>{};

    // Bound to a control: reads the column again and logs the fourth cell of the second row.
    void Load();

protected:
    void Start() override;

private:
    // False (logged) without a connector in the scene: the sample then does nothing.
    bool Read();
};
