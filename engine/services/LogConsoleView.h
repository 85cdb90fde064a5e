#pragma once
// Draws the log console stand-in on a canvas: the last lines it keeps, oldest at the top, each line's
// colour tags drawn as colours (untagged text in its level's colour). Sits on the console's own
// object, a canvas element whose rectangle the lines fill from the top-left corner, so showing or
// hiding that object shows or hides the whole console. The labels are rewritten only when the
// console's lines changed.
#include <cstdint>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"

namespace engine {

class LogConsole;

class LogConsoleView : public Component {
    KELO_TYPE(LogConsoleView)
public:
    // Set before the view wakes.
    int visibleLines = 10;
    int fontSize = 22;
    float lineHeight = 28;
    float padding = 12;
    // The most colour runs one line is drawn in; the rest of the line takes the last run's colour.
    static constexpr int kRunsPerLine = 6;

    Color infoColor{0.92f, 0.92f, 0.92f, 1};
    Color warningColor{1.0f, 0.85f, 0.3f, 1};
    Color errorColor{1.0f, 0.42f, 0.38f, 1};

    // The labels of one shown line, left to right (disabled ones are unused).
    const std::vector<Text*>& LineLabels(int line) const { return rows_.at(static_cast<size_t>(line)); }
    // Rewrites the labels from the console now.
    void Refresh();

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    Color LevelColor(LogLevel level) const;

    Ref<LogConsole> console_;
    std::vector<std::vector<Text*>> rows_;
    std::vector<ColorRun> runs_;
    uint64_t shown_ = ~uint64_t{0};
};

} // namespace engine
