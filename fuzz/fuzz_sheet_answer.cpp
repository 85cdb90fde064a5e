// The sheet connector's answers through the fake web client: the input is the answer body of a
// page fetch (the first byte picks the dictionary path). The fetch ends exactly once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "Assets/SheetConnector/SheetConnectionSystem/SheetConnectorManager.h"
#include "FuzzSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/web/Web.h"

// libFuzzer calls this once before the first input, so the variables are in place before a manager
// exists; the final 1 replaces values already set in the environment.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ::setenv("KELO_SHEET_ID", "fuzz-sheet", 1);
    ::setenv("KELO_SHEET_API_KEY", "fuzz-key", 1);
    ::setenv("KELO_SHEET_SERVICE", "https://sheets.invalid", 1);
    ::setenv("XDG_CONFIG_HOME", "/nonexistent-kelo-fuzz", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::CaptureLog log;
    // The lowest bit decides, and the byte stays part of the body: a body starting with '{' (123,
    // odd) sets the flag, one starting with a space (32) does not.
    const bool useConstant = size > 0 && (data[0] & 1);
    const std::string body(reinterpret_cast<const char*>(data), size);

    auto client = std::make_shared<engine::FakeWebClient>();
    client->Script("/values/", engine::FakeWebClient::Ok(body));
    auto previous = engine::Web::SetClient(client);
    {
        // The inner scope destroys the runtime and its objects while the fake client is still the
        // one set.
        engine::Runtime runtime;
        auto* manager = runtime.CreateObject("Sheets")->AddComponent<SheetConnectorManager>();
        manager->settingsData = std::make_shared<SheetConnectorData>();
        manager->useConstant = useConstant;
        auto page = std::make_shared<Page>();
        page->pageName = "LevelUp";
        int ended = 0;
        manager->LoadData("LevelUp", page, [&] { ended++; });
        for (int frame = 0; frame < 8 && ended == 0; frame++)
            runtime.Step();
        // Two more frames after the end, so that a late second callback would make the count 2 and
        // fail the check.
        runtime.StepFrames(2);
        KELO_FUZZ_CHECK(ended == 1);
        KELO_FUZZ_CHECK(client->RequestedUrls().size() == 1);
    }
    engine::Web::SetClient(previous);
    return 0;
}
