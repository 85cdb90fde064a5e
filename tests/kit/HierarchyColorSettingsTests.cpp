/*
 * Checks a settings store that keeps colour choices per object name as indices into shared
 * palettes. The setters change entries in the editor list, while the name and id lookups read that
 * list and a second, cached one. An index goes through the palette lookups to a gradient or a
 * colour, and a negative index stands for no choice. The two lists follow different name rules:
 * the setters need the exact name, the lookups accept an entry whose name is part of the one asked
 * for.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Assets/Kelo Hierarchy Color/Scripts/Runtime/HierarchyColorSettings.h"

using engine::Color32;
using Data = HierarchyColorSettings::GradientData;

namespace {

const Color32 kWhite = Color32::White();
const Color32 kRed{255, 0, 0, 255};
const Color32 kBlue{0, 0, 255, 255};

// The palettes differ in length on purpose: index 1 is valid for gradients and backgrounds but
// already past the end of the single text colour.
void FillPalettes(HierarchyColorSettings& s) {
    s.gradients = {engine::Gradient{{{engine::Color{1, 0, 0, 1}, 0}}, {}},
                   engine::Gradient{{{engine::Color{0, 1, 0, 1}, 0}}, {}}};
    s.backgroundColors = {kRed, kBlue};
    s.textColors = {kBlue};
}

} // namespace

TEST(HierarchyColorSettingsTest, SettersAddAMissingEntryAndAGradientAndABackgroundExcludeEachOther) {
    HierarchyColorSettings s;
    s.FlagObjectAsGradiant("Table", 2);
    ASSERT_EQ(s.inEditorColourData.size(), 1u);
    // This reference points into the vector, so it is good only until another entry is added. Once
    // "Table (1)" has been added, the test indexes the vector afresh.
    const Data& table = s.inEditorColourData[0];
    EXPECT_EQ(table.gradientIndex, 2);
    EXPECT_EQ(table.textColorIndex, -1);
    EXPECT_EQ(table.backgroundColorIndex, -1);
    EXPECT_FALSE(table.useUpperCase);
    EXPECT_TRUE(table.useMiddleAllignment);

    s.FlagBackgroundAsColor("Table", 1);
    EXPECT_EQ(table.backgroundColorIndex, 1);
    EXPECT_EQ(table.gradientIndex, -1) << "the background clears the gradient";
    s.FlagObjectAsGradiant("Table", 0);
    EXPECT_EQ(table.gradientIndex, 0);
    EXPECT_EQ(table.backgroundColorIndex, -1) << "and the reverse";

    s.FlagTextAsColor("Table", 3);
    s.FlagUpperCase("Table", true);
    s.FlagMiddleAlignment("Table", false);
    EXPECT_EQ(table.textColorIndex, 3);
    EXPECT_TRUE(table.useUpperCase);
    EXPECT_FALSE(table.useMiddleAllignment);
    EXPECT_EQ(table.gradientIndex, 0) << "the other setters touch their own field only";
    EXPECT_EQ(s.inEditorColourData.size(), 1u);

    // Setters match names exactly.
    s.FlagUpperCase("Table (1)", true);
    EXPECT_EQ(s.inEditorColourData.size(), 2u);
    s.SetInstanceId("Chair", 7);
    EXPECT_EQ(s.inEditorColourData.size(), 2u) << "the instance id never adds an entry";
    s.SetInstanceId("Table", 7);
    EXPECT_EQ(s.inEditorColourData[0].instanceID, 7);

    // A setter would reuse the existing "Table" entry, so the duplicate is put in directly. The
    // list then holds three entries, and Remove must take two of them.
    s.inEditorColourData.emplace_back("Table", 1, 1, -1, false, true);
    s.Remove("Table");
    ASSERT_EQ(s.inEditorColourData.size(), 1u) << "every entry of that name goes";
    EXPECT_EQ(s.inEditorColourData[0].objectName, "Table (1)");
}

TEST(HierarchyColorSettingsTest, PaletteLookupsFallBackToTheFirstEntryAndThenToNone) {
    HierarchyColorSettings s;
    FillPalettes(s);
    EXPECT_EQ(s.GetGradient(-1), nullptr);
    EXPECT_EQ(s.GetGradient(1), &s.gradients[1]);
    // With two gradients, index 5 is past the end and falls back to gradient 0. An index of -1
    // gives null instead, so the two kinds of missing index must not be merged.
    EXPECT_EQ(s.GetGradient(5), &s.gradients[0]);
    EXPECT_EQ(s.GetBackgroundColor(-1), kWhite);
    EXPECT_EQ(s.GetBackgroundColor(1), kBlue);
    EXPECT_EQ(s.GetBackgroundColor(2), kRed);
    EXPECT_EQ(s.GetTextColor(0), kBlue);
    EXPECT_EQ(s.GetTextColor(9), kBlue);

    HierarchyColorSettings empty;
    EXPECT_EQ(empty.GetGradient(0), nullptr);
    EXPECT_EQ(empty.GetBackgroundColor(0), kWhite);
    EXPECT_EQ(empty.GetTextColor(3), kWhite);
}

TEST(HierarchyColorSettingsTest, AnyNegativePaletteIndexMeansNone) {
    // Decided: -2 and below read as -1, never as an entry before the first.
    HierarchyColorSettings s;
    FillPalettes(s);
    // INT32_MIN is included because it has no positive counterpart in an int, so a check that
    // negates the index would fail on it.
    for (const int index : {-2, -100, INT32_MIN}) {
        EXPECT_EQ(s.GetGradient(index), nullptr) << index;
        EXPECT_EQ(s.GetBackgroundColor(index), kWhite) << index;
        EXPECT_EQ(s.GetTextColor(index), kWhite) << index;
    }
}

TEST(HierarchyColorSettingsTest, NameLookupsTakeTheFirstEntryWhoseNameIsPartOfTheGivenOneEditorEntriesFirst) {
    HierarchyColorSettings s;
    // "TableLeg" contains both "Table" from this list and "Leg" from the editor list. The expected
    // answer is "Leg", which shows that the editor list is searched first.
    s.cachedColourData = {Data("Table", 1, -1, -1, true, false), Data("Lamp", -1, 2, -1, false, true)};
    s.cachedColourData[1].instanceID = 42;
    s.inEditorColourData = {Data("Leg", 0, -1, -1, false, false)};
    // Both lists now hold an entry with id 42, so the id lookup further down also shows which list
    // wins.
    s.inEditorColourData[0].instanceID = 42;

    struct Case {
        const char* name;
        const char* found; // nullptr: none
        bool upper, middle;
    };
    for (const Case c : {Case{"Table", "Table", true, false}, Case{"Table (1)", "Table", true, false},
                         Case{"TableLeg", "Leg", false, false}, Case{"Lamp", "Lamp", false, true},
                         Case{"Chair", nullptr, false, false}, Case{"table", nullptr, false, false}}) {
        SCOPED_TRACE(c.name);
        const Data* d = s.GetGradientData(std::string(c.name));
        if (c.found) {
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->objectName, c.found);
        } else {
            EXPECT_EQ(d, nullptr);
        }
        // A name without an entry gives false for both flags, as the "Chair" and "table" rows
        // expect. The second of these also shows that matching is case-sensitive.
        EXPECT_EQ(s.GetUpperCase(c.name), c.upper);
        EXPECT_EQ(s.GetMiddleAlignment(c.name), c.middle);
    }
    EXPECT_EQ(s.GetGradientData(42), &s.inEditorColourData[0]);
    EXPECT_EQ(s.GetGradientData(7), nullptr);
}
