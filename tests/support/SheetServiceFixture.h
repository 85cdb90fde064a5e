#pragma once
// A spreadsheet service on loopback for connector tests: the sheet settings come from the
// environment and a user config folder of the test's own, never from the developer's.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/web/Web.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempDir.h"

namespace testing_support {

// Sets environment variables (or removes them, with nullopt) and puts the old values back.
class ScopedEnv {
public:
    ScopedEnv() = default;
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv() {
        for (auto& [name, old] : saved_)
            if (old)
                ::setenv(name.c_str(), old->c_str(), 1);
            else
                ::unsetenv(name.c_str());
    }
    void Set(const std::string& name, const std::optional<std::string>& value) {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

// The sheet a test reads: its id and key are distinctive so a test can look for them in the log.
struct SheetService {
    static constexpr const char* kSheetId = "Test_Sheet-ID42";
    static constexpr const char* kApiKey = "k3y+Secret/Value";

    SheetService() {
        env.Set("XDG_CONFIG_HOME", config.path().string());
        env.Set("KELO_SHEET_ID", kSheetId);
        env.Set("KELO_SHEET_API_KEY", kApiKey);
        env.Set("KELO_SHEET_SERVICE", server.Url(""));
    }

    // The request path of a page of the test sheet.
    static std::string PagePath(const std::string& pageName) {
        return std::string("/v4/spreadsheets/") + kSheetId + "/values/" +
               engine::Web::EscapePathSegment(pageName);
    }
    void Page(const std::string& pageName, testsupport::LoopbackHttpServer::Response response) {
        server.Route(PagePath(pageName), std::move(response));
    }
    // The user config file (sheets.json) below the test's config folder.
    void UserConfig(const std::string& json) const { config.Write("kelo/sheets.json", json); }

    // True when no log line holds the sheet id or the key, plain or escaped.
    static bool SecretsLogged(const engine::CaptureLog& log) {
        const std::string secrets[] = {kSheetId, kApiKey, engine::Web::EscapePathSegment(kApiKey), "k3y"};
        for (const auto& entry : log.entries)
            for (const auto& s : secrets)
                if (entry.text.find(s) != std::string::npos) return true;
        return false;
    }

    ScopedEnv env;
    TempDir config;
    testsupport::LoopbackHttpServer server;
};

// Steps frames until done() holds, with a short real sleep between frames so the loopback
// server's threads and the network get on; false when the real-time limit passed first.
inline bool StepUntil(engine::Runtime& runtime, const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        runtime.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace testing_support
