// The pointer script: any text gives events in time order, each from a line of the text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "engine/core/Log.h"
#include "engine/input/PointerScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::CaptureLog log;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto events = engine::ParsePointerScript(text, "fuzz");
    for (size_t i = 0; i < events.size(); i++) {
        KELO_FUZZ_CHECK(events[i].line >= 1);
        if (i > 0) KELO_FUZZ_CHECK(events[i - 1].at <= events[i].at);
    }
    return 0;
}
