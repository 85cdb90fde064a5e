/*
 * Numbers become text through Num, and that text builds both the event ids and the arguments
 * handed to Line, which writes every log entry. The level calls reach analytics first and log
 * last, while the SendEvent overloads only flatten their data to text for Line.
 */
#include "Scripts/Static/SDKEventHandler.h"

#include <iterator>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/core/Culture.h"
#include "engine/core/Log.h"
#include "engine/services/Analytics.h"

namespace {

std::string Num(int value) {
    return engine::Culture::FormatInt(value);
}

// Composed in place: a level's end writes its line in a frame of play.
void Line(std::string_view call, std::string_view args) {
    // The buffer starts with inline storage, so a usual short line needs no heap allocation. It is
    // not null-terminated, hence the explicit size below.
    fmt::memory_buffer line;
    fmt::format_to(std::back_inserter(line), "SDKEventController.{}({})", call, args);
    engine::Log::Info(std::string_view(line.data(), line.size()));
}

} // namespace

void SDKEventHandler::Start(int level) {
    engine::Analytics::GameStarted(level);
    Line("Start", Num(level));
}

void SDKEventHandler::Win(int level) {
    engine::Analytics::GameFinished(true, 0, level);
    engine::Analytics::CustomEvent("Win:Level:" + Num(level));
    Line("Win", Num(level));
}

void SDKEventHandler::Lose(int level, int stage) {
    engine::Analytics::GameFinished(false, 0, level);
    // Level 12 lost at stage 3 sends "Lose:Level:12_3".
    engine::Analytics::CustomEvent("Lose:Level:" + Num(level) + "_" + Num(stage));
    Line("Lose", Num(level));
}

void SDKEventHandler::Restart(int level) {
    engine::Analytics::CustomEvent("Restart:" + Num(level));
    Line("Restart", Num(level));
}

void SDKEventHandler::SlotBooster(int level) {
    // The event id says ExtraSlot while the log line says SlotBooster, so searches need both
    // names.
    engine::Analytics::CustomEvent("ExtraSlot:" + Num(level));
    Line("SlotBooster", Num(level));
}

void SDKEventHandler::PlayOn(int level) {
    engine::Analytics::CustomEvent("PlayOn:" + Num(level));
    Line("Playon", Num(level));
}

void SDKEventHandler::SendEvent(std::string_view eventName,
                                const std::map<std::string, std::string>& eventData) {
    // The map prints in key order with quoted strings, as in {"a": "1"}. Its braces stay literal
    // because Line takes the text as an argument, not as a format string.
    Line("SendEvent", fmt::format("{}, {}", eventName, eventData));
}

void SDKEventHandler::SendEvent(std::string_view eventName) {
    Line("SendEvent", eventName);
}

void SDKEventHandler::SendEvent(std::string_view eventName, std::string_view eventData) {
    Line("SendEvent", fmt::format("{}, {}", eventName, eventData));
}

void SDKEventHandler::SendEvent(std::string_view eventName, int eventData) {
    Line("SendEvent", fmt::format("{}, {}", eventName, Num(eventData)));
}

void SDKEventHandler::SendEvent(std::string_view eventName, float eventData) {
    Line("SendEvent", fmt::format("{}, {}", eventName, engine::Culture::FormatGeneral(eventData)));
}
