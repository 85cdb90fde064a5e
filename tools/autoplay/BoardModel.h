#pragma once
// A plain model of one stage's board, the rules it plays by once a box is tapped, and a search for
// taps that clear it. It reads like the game's rules at rest (no timing): the boxes in the
// connector, most leaves first, draw their colour from the front buckets in line order, full boxes
// leave (a couple when both halves are full), empty front buckets leave and their lines move up.
// The player program re-reads the live board after every tap, so small differences of order
// between this model and the game's concurrent fills are corrected as it goes.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace autoplay {

constexpr int kColors = 9; // colour ids 1..8 (index 0 unused)
constexpr int kBoxLeaves = 6;

// Leaf counts by colour id.
using Bucket = std::array<uint8_t, kColors>;

struct Box {
    int color = 0;
    int leaves = 0;
    // The left half of a couple (its partner is the box at the same queue place of the next line),
    // the right half, or a single box.
    enum class Couple : uint8_t { None, Left, Right } couple = Couple::None;
    bool operator==(const Box&) const = default;
};

struct SlotBox {
    Box box;
    int pair = -1; // couple id shared by both halves in the connector, -1 for a single box
    bool operator==(const SlotBox&) const = default;
};

struct Board {
    // Front first: the front bucket, then the rest of the queue (shown or still to come).
    std::vector<std::vector<Bucket>> bucketLines;
    // Front first: the boxes still in each line, shown or to come.
    std::vector<std::vector<Box>> boxLines;
    // Slot order (boxes slide down, so the free slots are the top ones at rest).
    std::vector<SlotBox> connector;
    int slots = 4; // usable connector slots (5 once the fifth is bought)
    int nextPair = 0;

    bool Won() const;
    // The box lines whose front box (a couple: both halves at the front) can be tapped in now.
    std::vector<int> Taps() const;
    // Taps the front box of `line` (for a couple half, the whole couple) and lets the board play
    // until nothing more happens. False when the tap is not allowed.
    bool Tap(int line);
    // Lets the boxes in the connector fill and leave until the board is still.
    void Settle();
    std::string Key() const;
};

// The taps (box line indices) that clear the board, found by a depth-first search with a memory of
// boards already seen; none when no win was found within `budget` boards.
std::optional<std::vector<int>> Solve(const Board& board, int budget = 200000);

} // namespace autoplay
