/*
 * Parses a text script into timed events and plays them into the input queue. A player is
 * registered as an input feeder, which calls Feed once a frame with the unscaled time until it
 * returns false. Feed walks the events with a single cursor, so they must be in time order.
 */
#include "engine/input/PointerScript.h"

#include "engine/core/Files.h"
#include "engine/core/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/input/Input.h"

namespace engine {
namespace {

// Times compare with a little slack so "at 0.5" lands on the frame whose summed 1/60 s steps
// reach 0.5 despite rounding.
constexpr double kTimeSlack = 1e-6;

// from_chars also reads "inf" and "nan". A NaN time would break the ordering that the sorts below
// rely on.
template <class T> bool ParseNumber(std::string_view word, T& out) {
    return text::ParseNumber(word, out) && std::isfinite(static_cast<double>(out));
}

} // namespace

std::vector<PointerScriptEvent> ParsePointerScript(std::string_view text, std::string_view source) {
    std::vector<PointerScriptEvent> events;
    text::ForEachLine(text, [&](std::string_view line, int lineNo, size_t) {
        const auto w = text::Words(line);
        // Words never yields an empty word, so front() is valid here.
        if (w.empty() || w[0].front() == '#') return;
        PointerScriptEvent e;
        e.line = lineNo;
        // The size test runs first and guards w[1] and w[2]; a negative time makes the line fail.
        const bool timed = w.size() >= 3 && w[0] == "at" && ParseNumber(w[1], e.at) && e.at >= 0;
        bool ok = false;
        if (timed && w.size() == 4 && w[2] == "key") {
            e.kind = PointerScriptEvent::Kind::Key;
            e.key = std::string(w[3]);
            ok = true;
        } else if (timed && w.size() == 5 && ParseNumber(w[3], e.position.x) &&
                   ParseNumber(w[4], e.position.y)) {
            ok = true;
            if (w[2] == "down")
                e.kind = PointerScriptEvent::Kind::Down;
            else if (w[2] == "up")
                e.kind = PointerScriptEvent::Kind::Up;
            else if (w[2] == "tap")
                e.kind = PointerScriptEvent::Kind::Tap;
            else
                ok = false;
        }
        if (!ok) {
            Log::Warning(std::string(source) + ":" + std::to_string(lineNo) +
                         ": skipped, expected \"at SECONDS down|up|tap X Y\" or \"at SECONDS key NAME\": " +
                         std::string(line));
            return;
        }
        events.push_back(e);
    });
    // Stability matters for equal times: a down and an up both at 0.5 must stay in script order.
    std::stable_sort(events.begin(), events.end(),
                     [](const PointerScriptEvent& a, const PointerScriptEvent& b) { return a.at < b.at; });
    return events;
}

PointerScriptPlayer::PointerScriptPlayer(std::vector<PointerScriptEvent> events)
    : events_(std::move(events)) {
    // Events may come from a caller that didn't use the parser, and Feed stops at the first one
    // not yet due, so an early event behind a late one would be held back.
    std::stable_sort(events_.begin(), events_.end(),
                     [](const PointerScriptEvent& a, const PointerScriptEvent& b) { return a.at < b.at; });
}

bool PointerScriptPlayer::Feed(double unscaledTime) {
    // At time 0.4999995 an event at 0.5 is due, as the slack raises the limit to 0.5000005. After
    // a long frame, several events are fed in one call.
    while (next_ < events_.size() && events_[next_].at <= unscaledTime + kTimeSlack) {
        const PointerScriptEvent& e = events_[next_++];
        if (e.kind == PointerScriptEvent::Kind::Key) {
            Input::FeedKeyDown(e.key.c_str());
            continue;
        }
        // A tap passes both tests and queues its down before its up.
        if (e.kind != PointerScriptEvent::Kind::Up) Input::FeedPointerDown(e.position);
        if (e.kind != PointerScriptEvent::Kind::Down) Input::FeedPointerUp(e.position);
    }
    // Finished means that everything was handed to the queue; the last up may still wait there for
    // a later frame.
    return !finished();
}

std::shared_ptr<const PointerScriptPlayer> PlayPointerScript(std::vector<PointerScriptEvent> events) {
    auto player = std::make_shared<PointerScriptPlayer>(std::move(events));
    // The lambda shares ownership of the player, so a caller may drop the result. With no events
    // no feeder is added, and the returned player is already finished.
    if (!player->finished()) Input::AddFeeder([player](double now) { return player->Feed(now); });
    return player;
}

std::shared_ptr<const PointerScriptPlayer> PlayPointerScriptFile(const std::string& path) {
    const FileRead file = ReadWholeFile(path);
    if (!file) {
        Log::Error("Cannot read the pointer script " + path + ": " + file.why);
        return nullptr;
    }
    return PlayPointerScript(ParsePointerScript(*file.text, path));
}

} // namespace engine
