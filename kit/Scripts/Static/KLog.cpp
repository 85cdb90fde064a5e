/*
 * Builds coloured rich-text lines and sends them two ways: to the engine log with the sender's
 * type in front, and to the registered listeners without it. The K* functions and the level-named
 * ones all end in the Message overload that takes a level, which does the checks and the output.
 * The listener list lives in the engine's runtime state. DebugHandler at the end is separate and
 * depends on DebugMode alone.
 */
#include "Scripts/Static/KLog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "engine/core/Runtime.h"

namespace {

int Channel(float v) {
    // Rounds before converting, because a product such as 66 / 255 * 255 may land just under 66
    // and truncation would then give 65. The clamp keeps each channel to two hex digits.
    return std::clamp(static_cast<int>(std::lround(v * 255.f)), 0, 255);
}

const char* LevelName(engine::LogLevel level) {
    switch (level) {
    case engine::LogLevel::Info:
        return "Info";
    case engine::LogLevel::Warning:
        return "Warning";
    case engine::LogLevel::Error:
        return "Error";
    case engine::LogLevel::Assert:
        return "Assert";
    case engine::LogLevel::Exception:
        return "Exception";
    }
    // Reached by a value cast from outside the enumerators, so the exception text in Message still
    // has a word for it.
    return "unknown";
}

struct LogActions {
    std::vector<KLog::LogListener> listeners;
};
std::vector<KLog::LogListener>& Actions() {
    return engine::RuntimeState<LogActions>().listeners;
}

} // namespace

void KLog::AddLogAction(LogListener listener) {
    Actions().push_back(std::move(listener));
}

void KLog::RemoveLogAction(const LogListener& listener) {
    Kelo::RemoveLastEqual(Actions(), listener);
}

void KLog::ClearLogActions() {
    Actions().clear();
}

std::string KLog::Log::Hex(LogColor color) {
    // A negative colour wraps to a huge index, so the single comparison below rejects both ends: 4
    // passes, 5 and -1 throw.
    const auto index = static_cast<size_t>(color);
    if (index >= Colors.size())
        throw std::out_of_range("logColor: " + std::to_string(static_cast<int>(color)) +
                                " is not a LogColor");
    const engine::Color& c = Colors[index];
    // Six digits and the terminator need 7 bytes. Red's channels 237, 66, 66 come out as "ED4242".
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", Channel(c.r), Channel(c.g), Channel(c.b));
    return buf;
}

void KLog::Log::Message(const engine::Object* sender, std::string_view message, engine::LogLevel logType,
                        LogColor logColor, bool debugging, bool showToPlayer) {
    // Hex runs first, so a bad colour throws even with both outputs off, and before a bad level is
    // noticed.
    const std::string colored = "<color=#" + Hex(logColor) + ">" + std::string(message) + "</color>";
    if (logType != engine::LogLevel::Info && logType != engine::LogLevel::Warning &&
        logType != engine::LogLevel::Error)
        throw std::out_of_range(std::string("logType: ") + LevelName(logType) +
                                " is not info, warning or error");
    if (debugging) {
        // Throws before the listeners are reached; with debugging off a null sender is accepted,
        // as nothing else reads it.
        if (!sender) throw std::invalid_argument("sender: required while debugging is on");
        engine::Log::Write(logType,
                           "<color=yellow>[" + std::string(sender->TypeName()) + "] </color> " + colored);
    }
    if (showToPlayer && !Actions().empty()) {
        // A listener may add or remove listeners; run the list as it stood.
        const std::vector<LogListener> snapshot = Actions();
        // The cleanup works on the registered list, since the snapshot is a copy that ends with
        // this block.
        if (Kelo::CallLive(snapshot, colored)) Kelo::DropDead(Actions());
    }
}

void KLog::Log::Message(const engine::Object* s, std::string_view m, LogColor c, bool d, bool p) {
    // The type of the third argument picks the overload: passing a LogLevel here reaches the full
    // version instead of calling this one again.
    Message(s, m, engine::LogLevel::Info, c, d, p);
}
void KLog::Log::Warning(const engine::Object* s, std::string_view m, LogColor c, bool d, bool p) {
    Message(s, m, engine::LogLevel::Warning, c, d, p);
}
void KLog::Log::Error(const engine::Object* s, std::string_view m, LogColor c, bool d, bool p) {
    Message(s, m, engine::LogLevel::Error, c, d, p);
}
void KLog::KMessage(const engine::Object* s, std::string_view m, LogColor c, bool d, bool p) {
    Log::Message(s, m, c, d, p);
}
void KLog::KWarning(const engine::Object* s, std::string_view m, LogColor c, bool d, bool p) {
    Log::Warning(s, m, c, d, p);
}
void KLog::KError(const engine::Object* s, std::string_view m, LogColor c, bool d, bool p) {
    Log::Error(s, m, c, d, p);
}

namespace Kelo {
// The engine log has no place for a context object; the line is the message alone.
void DebugHandler::Log(std::string_view message) {
    if (DebugMode) engine::Log::Info(message);
}
void DebugHandler::Log(std::string_view message, const engine::Object*) {
    // DebugMode is tested in the one-argument overload.
    Log(message);
}
void DebugHandler::LogError(std::string_view message) {
    if (DebugMode) engine::Log::Error(message);
}
void DebugHandler::LogError(std::string_view message, const engine::Object*) {
    LogError(message);
}
} // namespace Kelo
