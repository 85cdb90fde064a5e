#include "Scripts/Static/KLog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace {

struct Rgb {
    float r, g, b;
};

Rgb ColorOf(KLog::LogColor color) {
    switch (color) {
    case KLog::LogColor::Red: return {237 / 255.f, 66 / 255.f, 66 / 255.f};
    case KLog::LogColor::Green: return {98 / 255.f, 237 / 255.f, 66 / 255.f};
    case KLog::LogColor::Blue: return {75 / 255.f, 66 / 255.f, 237 / 255.f};
    case KLog::LogColor::Yellow: return {1.f, 235 / 255.f, 4 / 255.f};
    case KLog::LogColor::Magenta: return {1.f, 0.f, 1.f};
    }
    return {1.f, 235 / 255.f, 4 / 255.f};
}

int Channel(float v) { return std::clamp(static_cast<int>(std::lround(v * 255.f)), 0, 255); }

} // namespace

std::vector<KLog::Listener>& KLog::Actions() {
    static std::vector<Listener> actions;
    return actions;
}

void KLog::AddLogAction(Listener listener) { Actions().push_back(std::move(listener)); }

void KLog::RemoveLogAction(const Listener& listener) {
    auto& a = Actions();
    for (auto it = a.rbegin(); it != a.rend(); ++it)
        if (*it == listener) {
            a.erase(std::next(it).base());
            return;
        }
}

void KLog::ClearLogActions() { Actions().clear(); }

std::string KLog::Log::Hex(LogColor color) {
    Rgb c = ColorOf(color);
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", Channel(c.r), Channel(c.g), Channel(c.b));
    return buf;
}

void KLog::Log::Message(const engine::Object* sender, std::string_view message, engine::LogLevel logType,
                        LogColor logColor, bool debugging, bool showToPlayer) {
    if (logType != engine::LogLevel::Info && logType != engine::LogLevel::Warning &&
        logType != engine::LogLevel::Error)
        throw std::out_of_range("logType: " + std::to_string(static_cast<int>(logType)));
    const std::string colored = "<color=#" + Hex(logColor) + ">" + std::string(message) + "</color>";
    if (debugging) {
        const std::string_view typeName = sender ? sender->TypeName() : std::string_view("null");
        engine::Log::Write(logType, "<color=yellow>[" + std::string(typeName) + "] </color> " + colored);
    }
    if (showToPlayer) {
        auto snapshot = Actions();
        for (auto& l : snapshot) l.call(colored);
    }
}

void KLog::Log::Message(const engine::Object* s, std::string_view m, LogColor c, bool d, bool p) {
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
void KLog::KError(const engine::Object* s, std::string_view m, LogColor c, bool d, bool p) { Log::Error(s, m, c, d, p); }

namespace Kelo {
// The context object is not shown by the terminal log; its name is not part of the line.
void DebugHandler::Log(std::string_view message) {
    if (DebugMode) engine::Log::Info(message);
}
void DebugHandler::Log(std::string_view message, const engine::Object*) { Log(message); }
void DebugHandler::LogError(std::string_view message) {
    if (DebugMode) engine::Log::Error(message);
}
void DebugHandler::LogError(std::string_view message, const engine::Object*) { LogError(message); }
} // namespace Kelo
