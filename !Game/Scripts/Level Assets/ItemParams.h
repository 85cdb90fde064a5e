#pragma once
// The item asset: the colour palette and the templates of buckets, boxes and leaves.
#include <string>
#include <vector>

#include "Scripts/Level Assets/ColorData.h"
#include "engine/core/Object.h"

class ItemParams : public engine::Object {
    KELO_TYPE(ItemParams)

public:
    // Entry i is the item colour with palette index i.
    std::vector<ColorData> colorData;
    // Template names; the boards take pooled copies of them.
    std::string bucketObjectTemplate;
    std::string containerObjectTemplate;
    std::string leafObjectTemplate;
};
