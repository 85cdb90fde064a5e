// The JSON node: any text parses or gives nothing, and every read of what parsed is safe.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "engine/core/Log.h"
#include "engine/json/Json.h"

namespace {

void Walk(const engine::JsonNode& node, int depth) {
    (void)node.Text();
    (void)node.IsNull();
    (void)(node == "1");
    if (depth > 8) return;
    const int n = node.Count();
    KELO_FUZZ_CHECK(n >= 0);
    for (int i = 0; i < n && i < 16; i++)
        Walk(node[i], depth + 1);
    Walk(node["values"], depth + 1);
    KELO_FUZZ_CHECK(!node[n].Exists() || node.IsObject());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::CaptureLog log;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const engine::JsonNode root = engine::JsonNode::Parse(text, &error);
    KELO_FUZZ_CHECK(root.Exists() == error.empty());
    if (!root.Exists()) return 0;
    Walk(root, 0);
    // What is written reads back as the same value.
    const std::string dumped = root.Dump();
    const engine::JsonNode again = engine::JsonNode::Parse(dumped);
    KELO_FUZZ_CHECK(again.Exists());
    KELO_FUZZ_CHECK(again.Dump() == dumped);
    return 0;
}
