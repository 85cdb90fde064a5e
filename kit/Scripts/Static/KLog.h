#pragma once
// Coloured log lines with the sender's type name in front.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Object.h"

class KLog {
public:
    enum class LogColor : int { Red = 0, Green = 1, Blue = 2, Yellow = 3, Magenta = 4 };

    // Listener of the coloured text, removed by equality of its (target, method) key.
    struct Listener {
        const void* target = nullptr;
        const void* method = nullptr;
        std::function<void(const std::string&)> call;
        bool operator==(const Listener& o) const { return target == o.target && method == o.method; }
    };
    static void AddLogAction(Listener listener);
    static void RemoveLogAction(const Listener& listener);
    static void ClearLogActions();

    static void KMessage(const engine::Object* sender, std::string_view message, LogColor color = LogColor::Yellow,
                         bool debugging = true, bool showToPlayer = false);
    static void KWarning(const engine::Object* sender, std::string_view message, LogColor color = LogColor::Yellow,
                         bool debugging = true, bool showToPlayer = false);
    static void KError(const engine::Object* sender, std::string_view message, LogColor color = LogColor::Yellow,
                       bool debugging = true, bool showToPlayer = false);

    class Log {
    public:
        static void Message(const engine::Object* sender, std::string_view message, LogColor color = LogColor::Yellow,
                            bool debugging = true, bool showToPlayer = false);
        static void Warning(const engine::Object* sender, std::string_view message, LogColor color = LogColor::Yellow,
                            bool debugging = true, bool showToPlayer = false);
        static void Error(const engine::Object* sender, std::string_view message, LogColor color = LogColor::Yellow,
                          bool debugging = true, bool showToPlayer = false);
        // Throws std::out_of_range naming "logType" for levels other than info, warning and error.
        static void Message(const engine::Object* sender, std::string_view message, engine::LogLevel logType,
                            LogColor logColor = LogColor::Yellow, bool debugging = true, bool showToPlayer = false);
        // Six upper-case hex digits RRGGBB of a colour.
        static std::string Hex(LogColor color);
    };

private:
    static std::vector<Listener>& Actions();
};

namespace Kelo {
class DebugHandler {
public:
    static inline bool DebugMode = true;
    static void Log(std::string_view message);
    static void Log(std::string_view message, const engine::Object* context);
    static void LogError(std::string_view message);
    static void LogError(std::string_view message, const engine::Object* context);
};
} // namespace Kelo
