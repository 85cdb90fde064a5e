#pragma once
// The settings asset that says how scene objects are coloured in the editor's object hierarchy:
// per object name, a gradient or a background colour, a text colour, upper case and centring.
// Nothing in the game reads it; the hierarchy drawing is an editor tool.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Gradient.h"
#include "engine/core/Object.h"

class HierarchyColorSettings : public engine::Object {
    KELO_TYPE(HierarchyColorSettings)
public:
    // One coloured object. A palette index below 0 means none.
    struct GradientData {
        GradientData() = default;
        GradientData(std::string objectName, int gradientIndex, int textColorIndex, int backgroundColorIndex,
                     bool useUpperCase, bool useMiddleAllignment)
            : objectName(std::move(objectName)), gradientIndex(gradientIndex), textColorIndex(textColorIndex),
              backgroundColorIndex(backgroundColorIndex), useUpperCase(useUpperCase),
              useMiddleAllignment(useMiddleAllignment) {}

        int instanceID = 0;
        std::string objectName;
        int gradientIndex = -1;
        int textColorIndex = -1;
        int backgroundColorIndex = -1;
        bool useUpperCase = false;
        bool useMiddleAllignment = true;
        bool replaceName = false;
    };

    bool isActive = true;
    bool onlyShowActiveObjects = true;
    std::vector<engine::Gradient> gradients;
    std::vector<engine::Color32> backgroundColors;
    std::vector<engine::Color32> textColors;
    std::vector<GradientData> cachedColourData;
    // Made by the setters below; searched before cachedColourData.
    std::vector<GradientData> inEditorColourData;

    // Setters match the name exactly and add a missing entry (no colours, no upper case, centred)
    // first. A gradient and a background exclude each other: setting one on an existing entry
    // clears the other.
    void FlagObjectAsGradiant(std::string_view objectName, int gradiantIndex);
    void FlagBackgroundAsColor(std::string_view objectName, int backgroundColorIndex);
    void FlagTextAsColor(std::string_view objectName, int textColorIndex);
    void FlagUpperCase(std::string_view objectName, bool upperCase);
    void FlagMiddleAlignment(std::string_view objectName, bool middleAlignment);
    // Only on an existing entry; never adds one.
    void SetInstanceId(std::string_view objectName, int instanceId);
    // Removes every entry of that exact name.
    void Remove(std::string_view objName);
    void UpdateEditor() {}

    // None (nullptr) for a negative index; the entry when in range; else the first, or none.
    const engine::Gradient* GetGradient(int index) const;
    // White for a negative index; the colour when in range; else the first, or white.
    engine::Color32 GetBackgroundColor(int index) const;
    engine::Color32 GetTextColor(int index) const;

    // The name lookups take the first entry whose name is part of the given one (so an entry for
    // Table also matches "Table (1)" and "TableLeg"), in the editor's entries first.
    bool GetUpperCase(std::string_view objectName) const;
    bool GetMiddleAlignment(std::string_view objectName) const;
    // Null when none matches; valid until the lists change.
    GradientData* GetGradientData(int instanceId);
    GradientData* GetGradientData(std::string_view objectName);

private:
    GradientData* FindExact(std::string_view objectName);
    GradientData& FindOrAdd(std::string_view objectName, bool& existed);
};
