#pragma once
// One palette entry.
#include <string>

#include "engine/core/Color.h"

struct ColorData {
    int id = 0;
    // The look of a leaf of this colour.
    engine::Color leaf;
    engine::Color pot;
    // Name of the completion-burst template a box of this colour plays when it goes out.
    std::string particle;
};
