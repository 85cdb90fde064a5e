// The level sheet pages: a page answer (up to a NUL: the up page, after it: the down page, else
// the shipped one) read into pages, checked against the parsed-root reader, then into the level
// asset, which either takes them or keeps what it had.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "Scripts/Level Assets/LevelParams.h"
#include "engine/core/AssetPath.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/json/Json.h"

namespace {

const Page& ShippedDown() {
    static const Page page = [] {
        Page p;
        p.pageName = "LevelDown";
        FillPageFromText(p,
                         engine::ReadWholeFile(engine::AssetPath("levels/LevelDown.json")).text.value_or(""));
        return p;
    }();
    return page;
}

bool SamePage(const Page& a, const Page& b) {
    if (a.columns.size() != b.columns.size() || a.rows.size() != b.rows.size()) return false;
    for (size_t i = 0; i < a.columns.size(); i++)
        if (a.columns[i].value != b.columns[i].value) return false;
    for (size_t j = 0; j < a.rows.size(); j++)
        if (a.rows[j].value != b.rows[j].value) return false;
    return true;
}

Page Read(std::string_view text, const char* name) {
    Page page;
    page.pageName = name;
    const PageFault fault = FillPageFromText(page, text);
    Page fromRoot;
    const bool rootOk = FillPageFromValues(fromRoot, engine::JsonNode::Parse(text));
    // Both readers take the same pages and build the same page.
    KELO_FUZZ_CHECK((fault == PageFault::None) == rootOk);
    KELO_FUZZ_CHECK(SamePage(page, fromRoot));
    return page;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::CaptureLog log;
    auto [up, down] = fuzz::SplitAtNul(std::string_view(reinterpret_cast<const char*>(data), size));
    std::vector<Page> pages;
    pages.push_back(Read(up, "LevelUp"));
    pages.push_back(down.empty() ? ShippedDown() : Read(down, "LevelDown"));
    LevelParams asset;
    const bool took = asset.Load(pages);
    if (!took) KELO_FUZZ_CHECK(asset.levels.empty());
    return 0;
}
