/*
 * Plays out a plain board after each tap and searches for a list of taps that clears it. Taps
 * lists the legal moves, Tap moves the chosen boxes into the connector, and Settle then repeats
 * fills and departures until a pass changes nothing. Solve drives Search, which copies the board
 * for each tap instead of undoing it, and uses Key to skip positions it has met before.
 */
#include "BoardModel.h"

#include <algorithm>
#include <numeric>
#include <unordered_set>

namespace autoplay {
namespace {

int Total(const Bucket& b) {
    return std::accumulate(b.begin(), b.end(), 0);
}

} // namespace

bool Board::Won() const {
    if (!connector.empty()) return false;
    for (const auto& line : boxLines)
        if (!line.empty()) return false;
    for (const auto& line : bucketLines)
        if (!line.empty()) return false;
    return true;
}

// Free slots decide what is offered: with 4 slots and 3 boxes in the connector, one slot is free,
// so single boxes can be tapped but couples cannot.
std::vector<int> Board::Taps() const {
    std::vector<int> out;
    const int free = slots - static_cast<int>(connector.size());
    for (int l = 0; l < static_cast<int>(boxLines.size()); l++) {
        if (boxLines[l].empty()) continue;
        const Box& front = boxLines[l].front();
        if (front.couple == Box::Couple::None) {
            if (free >= 1) out.push_back(l);
            continue;
        }
        // A couple is tapped through its left half's line; both halves must be at the front.
        if (front.couple != Box::Couple::Left) continue;
        const int right = l + 1;
        if (right >= static_cast<int>(boxLines.size()) || boxLines[right].empty()) continue;
        if (boxLines[right].front().couple != Box::Couple::Right) continue;
        if (free >= 2) out.push_back(l);
    }
    return out;
}

bool Board::Tap(int line) {
    // Checking against Taps() also guards the accesses below: a listed line has a front box, and
    // for a left half the next line has its right half in front.
    const std::vector<int> allowed = Taps();
    if (std::find(allowed.begin(), allowed.end(), line) == allowed.end()) return false;
    Box front = boxLines[line].front();
    boxLines[line].erase(boxLines[line].begin());
    if (front.couple == Box::Couple::None) {
        connector.push_back({front, -1});
    } else {
        Box partner = boxLines[line + 1].front();
        boxLines[line + 1].erase(boxLines[line + 1].begin());
        const int pair = nextPair++;
        connector.push_back({front, pair});
        connector.push_back({partner, pair});
    }
    Settle();
    return true;
}

// Each further pass needs a leaf drawn, a box gone or a bucket gone, and all of these only run
// down, so the loop ends.
void Board::Settle() {
    for (bool changed = true; changed;) {
        changed = false;
        // Indices are sorted, not the connector, because slot order must survive. The stable sort
        // lets the lower slot draw first when two boxes hold equally many leaves.
        std::vector<size_t> order(connector.size());
        std::iota(order.begin(), order.end(), size_t{0});
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return connector[a].box.leaves > connector[b].box.leaves;
        });
        for (size_t i : order) {
            Box& box = connector[i].box;
            for (auto& line : bucketLines) {
                if (box.leaves >= kBoxLeaves) break;
                if (line.empty()) continue;
                uint8_t& have = line.front()[static_cast<size_t>(box.color)];
                // A box with 4 leaves facing 5 of its colour takes min(5, 6 - 4) = 2, which fills
                // it and leaves 3 in the bucket.
                const int take = std::min<int>(have, kBoxLeaves - box.leaves);
                if (take <= 0) continue;
                have = static_cast<uint8_t>(have - take);
                box.leaves += take;
                changed = true;
            }
        }
        // Full boxes leave; a couple leaves once both halves are full.
        std::vector<SlotBox> kept;
        // Departures are judged against the untouched connector and collected in `kept`, so both
        // halves of a couple get the same verdict whichever comes first.
        for (const SlotBox& s : connector) {
            bool gone = s.box.leaves >= kBoxLeaves;
            if (gone && s.pair >= 0)
                for (const SlotBox& o : connector)
                    if (&o != &s && o.pair == s.pair && o.box.leaves < kBoxLeaves) gone = false;
            if (gone)
                changed = true;
            else
                kept.push_back(s);
        }
        connector = std::move(kept);
        for (auto& line : bucketLines)
            while (!line.empty() && Total(line.front()) == 0) {
                line.erase(line.begin());
                changed = true;
            }
    }
}

// Line sizes are enough for the queues, since within one search they shrink only from the front;
// the front bucket may be partly drained, so its counts are written out. Pair ids are left out
// because they depend on the order of taps. Keys compare only boards that come from the same
// start.
std::string Board::Key() const {
    std::string key;
    for (const auto& line : bucketLines) {
        key += static_cast<char>(line.size());
        if (!line.empty()) key.append(line.front().begin(), line.front().end());
    }
    key += '|';
    for (const auto& line : boxLines)
        key += static_cast<char>(line.size());
    key += '|';
    for (const SlotBox& s : connector) {
        key += static_cast<char>(s.box.color);
        key += static_cast<char>(s.box.leaves);
        key += static_cast<char>(s.pair >= 0 ? 1 + static_cast<int>(s.box.couple) : 0);
    }
    return key;
}

namespace {

bool Search(const Board& board, std::vector<int>& path, std::unordered_set<std::string>& seen, int& budget) {
    if (board.Won()) return true;
    // The budget is shared by the whole recursion and also pays for repeated boards; once it is
    // spent, only a board that is already won still succeeds.
    if (--budget < 0) return false;
    if (!seen.insert(board.Key()).second) return false;
    for (int line : board.Taps()) {
        Board next = board;
        next.Tap(line);
        path.push_back(line);
        if (Search(next, path, seen, budget)) return true;
        path.pop_back();
    }
    return false;
}

} // namespace

// A board already won gives an empty path, which is not the same as nullopt. Nullopt can also mean
// that the budget ran out, so it does not prove the board lost.
std::optional<std::vector<int>> Solve(const Board& board, int budget) {
    std::vector<int> path;
    std::unordered_set<std::string> seen;
    if (Search(board, path, seen, budget)) return path;
    return std::nullopt;
}

} // namespace autoplay
