#pragma once
// Coloured log lines with the sender's type name in front, optionally also handed to an in-game
// listener; and DebugHandler, plain lines behind a global switch.
#include <array>
#include <concepts>
#include <string>
#include <string_view>
#include <type_traits>

#include <fmt/format.h>

#include "Scripts/General/EventSystem/KListener.h"
#include "engine/core/Color.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"

class KLog {
public:
    enum class LogColor : int { Red = 0, Green = 1, Blue = 2, Yellow = 3, Magenta = 4 };

    // LogAction: listeners of the coloured text, appended and removed by equality (target, method).
    // Listeners of destroyed targets are skipped and dropped.
    using LogListener = Kelo::KListener<std::string>;
    static void AddLogAction(LogListener listener);
    template <class C, class M>
    requires std::is_member_function_pointer_v<M>
    static void AddLogAction(C* target, M method) { AddLogAction(LogListener(target, method)); }
    static void RemoveLogAction(const LogListener& listener);
    template <class C, class M>
    requires std::is_member_function_pointer_v<M>
    static void RemoveLogAction(C* target, M method) { RemoveLogAction(LogListener(target, method)); }
    static void ClearLogActions();

    // `sender` is required while `debugging` is on (std::invalid_argument otherwise).
    static void KMessage(const engine::Object* sender, std::string_view message,
                         LogColor color = LogColor::Yellow, bool debugging = true, bool showToPlayer = false);
    static void KWarning(const engine::Object* sender, std::string_view message,
                         LogColor color = LogColor::Yellow, bool debugging = true, bool showToPlayer = false);
    static void KError(const engine::Object* sender, std::string_view message,
                       LogColor color = LogColor::Yellow, bool debugging = true, bool showToPlayer = false);

    class Log {
    public:
        static void Message(const engine::Object* sender, std::string_view message,
                            LogColor color = LogColor::Yellow, bool debugging = true,
                            bool showToPlayer = false);
        static void Warning(const engine::Object* sender, std::string_view message,
                            LogColor color = LogColor::Yellow, bool debugging = true,
                            bool showToPlayer = false);
        static void Error(const engine::Object* sender, std::string_view message,
                          LogColor color = LogColor::Yellow, bool debugging = true,
                          bool showToPlayer = false);
        // Throws std::out_of_range naming "logType" for levels other than info, warning and error, and
        // naming "logColor" for a value outside LogColor; nothing is written then.
        static void Message(const engine::Object* sender, std::string_view message, engine::LogLevel logType,
                            LogColor logColor = LogColor::Yellow, bool debugging = true,
                            bool showToPlayer = false);
        // Six upper-case hex digits RRGGBB of a colour.
        static std::string Hex(LogColor color);

    private:
        // By LogColor; channels 0..1, alpha 1.
        static constexpr std::array<engine::Color, 5> Colors = {{
            {237 / 255.f, 66 / 255.f, 66 / 255.f, 1.f}, // Red
            {98 / 255.f, 237 / 255.f, 66 / 255.f, 1.f}, // Green
            {75 / 255.f, 66 / 255.f, 237 / 255.f, 1.f}, // Blue
            {1.f, 235 / 255.f, 4 / 255.f, 1.f},         // Yellow
            {1.f, 0.f, 1.f, 1.f},                       // Magenta
        }};
    };
};

namespace Kelo {

class DebugHandler {
public:
    static inline bool DebugMode = true;

    static void Log(std::string_view message);
    static void Log(std::string_view message, const engine::Object* context);
    static void LogError(std::string_view message);
    static void LogError(std::string_view message, const engine::Object* context);

    // Any other message is written as its text form, which is made only while DebugMode is on.
    template <class M>
    requires(!std::convertible_to<const M&, std::string_view>) static void Log(const M& message) {
        if (DebugMode) Log(std::string_view(fmt::format("{}", message)));
    }
    template <class M>
    requires(!std::convertible_to<const M&, std::string_view>) static void Log(
        const M& message, const engine::Object* context) {
        if (DebugMode) Log(std::string_view(fmt::format("{}", message)), context);
    }
    template <class M>
    requires(!std::convertible_to<const M&, std::string_view>) static void LogError(const M& message) {
        if (DebugMode) LogError(std::string_view(fmt::format("{}", message)));
    }
    template <class M>
    requires(!std::convertible_to<const M&, std::string_view>) static void LogError(
        const M& message, const engine::Object* context) {
        if (DebugMode) LogError(std::string_view(fmt::format("{}", message)), context);
    }
};

} // namespace Kelo
