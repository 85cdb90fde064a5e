// The store file: any bytes in the file give a store (empty when damaged) that writes a file
// which reads back to the same entries.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "FuzzSupport.h"
#include "engine/core/Log.h"
#include "engine/store/KeyValueStore.h"

namespace {

const std::string& Folder() {
    static const std::string folder = [] {
        // In memory where the machine has it: every input is written with fsync.
        std::string tmpl = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm/kelo-fuzz-store-XXXXXX"
                                                           : "/tmp/kelo-fuzz-store-XXXXXX";
        const char* made = ::mkdtemp(tmpl.data());
        KELO_FUZZ_CHECK(made != nullptr);
        return tmpl;
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::CaptureLog log;
    const std::string path = Folder() + "/prefs.kv";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    auto store = engine::MakeFileStore(path);
    const auto keys = store->Keys();
    store->SetInt("fuzz written", static_cast<int32_t>(size));
    store->Flush();
    auto again = engine::MakeFileStore(path);
    auto expected = keys;
    if (std::find(expected.begin(), expected.end(), "fuzz written") == expected.end())
        expected.push_back("fuzz written");
    std::sort(expected.begin(), expected.end());
    KELO_FUZZ_CHECK(again->Keys() == expected);
    for (const auto& key : keys) {
        KELO_FUZZ_CHECK(again->HasKey(key));
        KELO_FUZZ_CHECK(again->GetString(key, "\x01") == store->GetString(key, "\x01"));
        KELO_FUZZ_CHECK(again->GetInt(key, 7) == store->GetInt(key, 7));
    }
    KELO_FUZZ_CHECK(again->GetInt("fuzz written") == static_cast<int32_t>(size));
    ::unlink(path.c_str());
    return 0;
}
