/*
 * Keeps per-name colour entries for hierarchy objects and answers which style applies to a given
 * object. The setters go through FindOrAdd and work on inEditorColourData alone, by exact name.
 * The lookups go through FirstMatch, which searches that list and then cachedColourData, by
 * instance id or by a name contained in the object's name. An entry stores palette indices, which
 * GetGradient, GetBackgroundColor and GetTextColor turn into values.
 */
#include "Assets/Kelo Hierarchy Color/Scripts/Runtime/HierarchyColorSettings.h"

#include <algorithm>

namespace {

// The entry's name is sought inside the object's, case-sensitively and not the other way round:
// entry "Enemy" matches "EnemyBoss", but entry "EnemyBoss" does not match "Enemy".
bool PartOf(std::string_view entryName, std::string_view objectName) {
    return objectName.find(entryName) != std::string_view::npos;
}

engine::Color32 PaletteColor(const std::vector<engine::Color32>& palette, int index) {
    // The sign is tested before the cast, since -1 as size_t would be huge and pick the first
    // colour instead of white. With three colours, index 2 gives the third and index 3 the first.
    if (index < 0 || palette.empty()) return engine::Color32::White();
    return static_cast<size_t>(index) < palette.size() ? palette[static_cast<size_t>(index)]
                                                       : palette.front();
}

// The first entry that matches, in `first` and then in `second` (const or not).
template <class List, class Match>
auto FirstMatch(List& first, List& second, Match match) -> decltype(&first[0]) {
    // The second list is reached only when nothing in the first matches, so a late match in
    // `first` beats an early one in `second`.
    for (List* list : {&first, &second})
        for (auto& entry : *list)
            if (match(entry)) return &entry;
    return nullptr;
}

// Matches an entry whose name is part of `objectName`.
auto NamePartOf(std::string_view objectName) {
    // The lambda keeps a view, not a copy of the text, so it must not outlive the caller's string.
    return [objectName](const HierarchyColorSettings::GradientData& e) {
        return PartOf(e.objectName, objectName);
    };
}

} // namespace

// Looks at the editor's entries only: a name held just in cachedColourData counts as missing here.
HierarchyColorSettings::GradientData* HierarchyColorSettings::FindExact(std::string_view objectName) {
    for (GradientData& entry : inEditorColourData)
        if (entry.objectName == objectName) return &entry;
    return nullptr;
}

// The reference points into the vector, so use it before the next add or removal.
HierarchyColorSettings::GradientData& HierarchyColorSettings::FindOrAdd(std::string_view objectName,
                                                                        bool& existed) {
    GradientData* entry = FindExact(objectName);
    existed = entry != nullptr;
    if (entry) return *entry;
    // The three -1 are gradient, text and background, in that order; instanceID stays 0 until
    // SetInstanceId.
    return inEditorColourData.emplace_back(std::string(objectName), -1, -1, -1, false, true);
}

void HierarchyColorSettings::FlagObjectAsGradiant(std::string_view objectName, int gradiantIndex) {
    bool existed;
    GradientData& entry = FindOrAdd(objectName, existed);
    entry.gradientIndex = gradiantIndex;
    // A new entry already has -1 here. An existing one with background 2 that is given gradient 1
    // ends as gradient 1, background -1.
    if (existed) entry.backgroundColorIndex = -1;
}

void HierarchyColorSettings::FlagBackgroundAsColor(std::string_view objectName, int backgroundColorIndex) {
    bool existed;
    GradientData& entry = FindOrAdd(objectName, existed);
    entry.backgroundColorIndex = backgroundColorIndex;
    if (existed) entry.gradientIndex = -1;
}

void HierarchyColorSettings::FlagTextAsColor(std::string_view objectName, int textColorIndex) {
    bool existed;
    FindOrAdd(objectName, existed).textColorIndex = textColorIndex;
}

void HierarchyColorSettings::FlagUpperCase(std::string_view objectName, bool upperCase) {
    bool existed;
    FindOrAdd(objectName, existed).useUpperCase = upperCase;
}

void HierarchyColorSettings::FlagMiddleAlignment(std::string_view objectName, bool middleAlignment) {
    bool existed;
    FindOrAdd(objectName, existed).useMiddleAllignment = middleAlignment;
}

void HierarchyColorSettings::SetInstanceId(std::string_view objectName, int instanceId) {
    if (GradientData* entry = FindExact(objectName)) entry->instanceID = instanceId;
}

void HierarchyColorSettings::Remove(std::string_view objName) {
    // `objName` must not view the name of an entry in this list, because erasing moves entries
    // while the comparison still runs.
    std::erase_if(inEditorColourData, [&](const GradientData& e) { return e.objectName == objName; });
}

const engine::Gradient* HierarchyColorSettings::GetGradient(int index) const {
    if (index < 0 || gradients.empty()) return nullptr;
    return static_cast<size_t>(index) < gradients.size() ? &gradients[static_cast<size_t>(index)]
                                                         : &gradients.front();
}

engine::Color32 HierarchyColorSettings::GetBackgroundColor(int index) const {
    return PaletteColor(backgroundColors, index);
}

engine::Color32 HierarchyColorSettings::GetTextColor(int index) const {
    return PaletteColor(textColors, index);
}

bool HierarchyColorSettings::GetUpperCase(std::string_view objectName) const {
    const GradientData* entry = FirstMatch(inEditorColourData, cachedColourData, NamePartOf(objectName));
    // Only the first match decides: when it has the flag off, a later matching entry with the flag
    // on is not considered.
    return entry && entry->useUpperCase;
}

bool HierarchyColorSettings::GetMiddleAlignment(std::string_view objectName) const {
    const GradientData* entry = FirstMatch(inEditorColourData, cachedColourData, NamePartOf(objectName));
    // No match gives false, although a newly added entry starts out centred.
    return entry && entry->useMiddleAllignment;
}

HierarchyColorSettings::GradientData* HierarchyColorSettings::GetGradientData(int instanceId) {
    // Entries that were never given an id hold 0, so a search for 0 finds the first of those.
    return FirstMatch(inEditorColourData, cachedColourData,
                      [&](const GradientData& e) { return e.instanceID == instanceId; });
}

HierarchyColorSettings::GradientData* HierarchyColorSettings::GetGradientData(std::string_view objectName) {
    return FirstMatch(inEditorColourData, cachedColourData, NamePartOf(objectName));
}
