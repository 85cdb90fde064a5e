#pragma once
// Checks level records against what the board relies on and what would otherwise crash or
// freeze a stage. A sheet load replaces the levels only when this finds nothing.
#include <cstddef>
#include <string>
#include <vector>

#include "Scripts/Level Assets/LevelData.h"

struct LevelLimits {
    // Tables in the game scene, and the line objects each table has of either kind.
    int maxStages = 3;
    int maxBucketLines = 4;
    int maxBoxLines = 5;
    // Colours of the item palette; a stage uses at most this many (and never more than 8).
    int paletteSize = 8;
};

// The most colours one stage can use.
inline constexpr int kMaxStageColors = 8;
// Leaves a bucket holds at most; leaves that make a box full.
inline constexpr int kMaxLeaves = 6;
// Slots of a line; a couple must stand within them so both halves are built together.
inline constexpr int kLineSlots = 5;

// Every problem found, as a readable line naming the level and stage (1-based); empty when the
// levels pass.
std::vector<std::string> ValidateLevels(const std::vector<LevelData>& levels, const LevelLimits& limits = {});

// The loop level must name an existing level (1-based).
std::vector<std::string> ValidateLoopLevel(int loopLevel, std::size_t levelCount);
