/*
 * Draws the newest console lines with a fixed grid of text labels. Awake builds the grid once, and
 * Refresh then reuses the labels, setting text, colour and position and disabling those left over.
 * Update compares the console's change counter with the last one drawn, so an unchanged console
 * costs no redraw.
 */
#include "engine/services/LogConsoleView.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "engine/core/Runtime.h"
#include "engine/services/LogConsole.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void LogConsoleView::Awake() {
    console_ = GetComponent<LogConsole>();
    // A negative visibleLines counts as zero rows. The defaults make 10 rows of 6 labels, 60
    // objects in all.
    rows_.assign(static_cast<size_t>(std::max(visibleLines, 0)), {});
    for (size_t row = 0; row < rows_.size(); row++)
        for (int i = 0; i < kRunsPerLine; i++) {
            SceneObject* obj = Runtime::Current().CreateObject("Console Run", &transform());
            RectTransform* rect = RectTransform::Of(*obj);
            // Anchored to the top-left corner with the pivot at the left middle, so Refresh can
            // place a label by its left edge and the centre of its row.
            rect->SetAnchors({0, 1}, {0, 1});
            rect->SetPivot({0, 0.5f});
            auto* label = obj->AddComponent<Text>();
            label->SetFontSize(fontSize);
            label->SetAlignment(TextAnchor::MiddleLeft);
            label->SetRaycastTarget(false);
            label->SetEnabled(false);
            rows_[row].push_back(label);
        }
}

void LogConsoleView::OnEnable() {
    Refresh();
}

void LogConsoleView::Update() {
    if (const LogConsole* console = console_.Get(); console && console->changes() != shown_) Refresh();
}

Color LogConsoleView::LevelColor(LogLevel level) const {
    switch (level) {
    case LogLevel::Info:
        return infoColor;
    case LogLevel::Warning:
        return warningColor;
    default:
        return errorColor;
    }
}

void LogConsoleView::Refresh() {
    const LogConsole* console = console_.Get();
    if (!console) return;
    shown_ = console->changes();
    const auto& lines = console->lines();
    const size_t shownLines = std::min(lines.size(), rows_.size());
    // Skips the older lines: with 200 kept and 10 rows, first is 190 and the rows show 190 to 199.
    const size_t first = lines.size() - shownLines;
    const float width = RectTransform::Of(gameObject())->rect().width - 2 * padding;
    for (size_t row = 0; row < rows_.size(); row++) {
        size_t used = 0;
        if (row < shownLines) {
            const LogEntry& entry = lines[first + row];
            // One screen line per entry: a stack trace or a second line is left to the log file.
            std::string_view text = entry.text;
            text = text.substr(0, text.find('\n'));
            SplitColorTags(text, runs_);
            // Past the last label, the rest of the line goes into it.
            if (runs_.size() > static_cast<size_t>(kRunsPerLine)) {
                // Stretches the sixth run to the end of the last one. This relies on the runs
                // being views into the same text, in order; the tags caught in between are removed
                // when the label's text is set.
                const char* end = runs_.back().text.data() + runs_.back().text.size();
                ColorRun& last = runs_[kRunsPerLine - 1];
                last.text = std::string_view(last.text.data(), static_cast<size_t>(end - last.text.data()));
                runs_.resize(kRunsPerLine);
            }
            float x = padding;
            // Centre of the row, negative because y grows upwards from the top edge. With padding
            // 12 and line height 28, row 0 sits at -26 and row 1 at -54.
            const float y = -(padding + lineHeight * (static_cast<float>(row) + 0.5f));
            for (const ColorRun& run : runs_) {
                // Runs that would start beyond the right padding get no label; one that starts
                // inside it may still reach past.
                if (x >= padding + width) break;
                Text* label = rows_[row][used++];
                // The rest of a run once the tags were taken out (a nested stretch may hold tags).
                label->SetText(RenderColorTags(run.text, false));
                label->SetColor(run.color.value_or(LevelColor(entry.level)));
                const float runWidth = Text::Measure(label->text(), fontSize).x;
                RectTransform* rect = RectTransform::Of(label->gameObject());
                rect->SetSizeDelta({std::max(runWidth, 1.0f), lineHeight});
                rect->SetAnchoredPosition({x, y});
                label->SetEnabled(true);
                x += runWidth;
            }
        }
        // Clears what an earlier, longer line left in this row, and whole rows that have no line.
        for (size_t i = used; i < rows_[row].size(); i++)
            rows_[row][i]->SetEnabled(false);
    }
}

} // namespace engine
