#pragma once
// The line and piece records of the two boards. The board classes name them as their nested
// Data types (BucketLine::Data = BucketLineData, and so on).
#include <vector>

// One bucket: one leaf per entry of Colors (colour ids from 1), in entry order.
struct BucketObjectData {
    std::vector<int> Colors;
    bool isSecret = false;
    // Written from the sheet's "C" mark; no board code reads it.
    bool isCouple = false;
};

// One bucket line: its queue of buckets, front first.
struct BucketLineData {
    std::vector<BucketObjectData> Datas;
};

// One box: one pre-filled leaf per entry of Colors; the last entry is the box's colour.
// The two flags stand in the opposite order to the bucket record's.
struct ContainerObjectData {
    std::vector<int> Colors;
    // The left half of a couple; its right half is the box at the same place of the next line.
    bool isCouple = false;
    bool isSecret = false;
};

// One box line: its queue of boxes, front first.
struct ContainerLineData {
    std::vector<ContainerObjectData> Datas;
};
