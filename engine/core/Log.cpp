/*
 * Sends each log line to stderr and to the registered sinks, and holds the colour tag parsing that
 * the terminal and other displays use. The level shortcuts, misuse reports and caught exceptions
 * all end in Log::Write, which renders the tags for the terminal but passes the raw text to the
 * sinks. The sink list and the terminal switches live in one shared state. The capturing and the
 * file sink register themselves on construction and must leave the list before they go away,
 * because it holds plain pointers.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include <fmt/format.h>

#include "engine/core/Cancel.h"
#include "engine/core/Errors.h"

namespace engine {
namespace {

// The terminal is written only while `terminalEnabled` is set and `terminalOffCount` is zero. The
// count is the number of living CaptureLogs that silence it, so they can nest.
struct LogState {
    std::vector<LogSink*> sinks;
    int terminalOffCount = 0;
    bool terminalEnabled = true;
};

// Built on first use, so logging also works from static initialisers in other source files.
LogState& State() {
    static LogState state;
    return state;
}

const char* LevelWord(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    case LogLevel::Assert:
        return "assert";
    case LogLevel::Exception:
        return "exception";
    }
    return "?";
}

// The escape for a tag's colour, written into `buf`.
std::string_view AnsiFor(std::string_view colour, char (&buf)[32]) {
    // An unknown colour falls back to white, and alpha is ignored.
    const Color c = ColorTagColor(colour).value_or(Color{1, 1, 1, 1});
    // Adding 0.5 rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128.
    auto byte = [](float v) { return static_cast<int>(v * 255.0f + 0.5f); };
    const int n = std::snprintf(buf, sizeof buf, "\x1b[38;2;%d;%d;%dm", byte(c.r), byte(c.g), byte(c.b));
    // snprintf returns the length it wanted, or a negative value on error; the clamp keeps the
    // view inside `buf`.
    return {buf, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof buf) - 1))};
}

// Hands `out` the pieces of `text` with its colour tags stripped, or turned into ANSI escapes.
template <class Out> void RenderTags(std::string_view text, bool ansi, Out&& out) {
    // `start` is the first character not handed out yet and `i` the scan position.
    // "a<color=red>b</color>" yields "a" and "b", with an escape after each when `ansi` is set.
    size_t i = 0, start = 0;
    auto flush = [&](size_t end) {
        if (end > start) out(text.substr(start, end - start));
    };
    while (i < text.size()) {
        if (text.compare(i, 7, "<color=") == 0) {
            // Without a closing '>' the tag is passed on as ordinary text.
            if (const size_t close = text.find('>', i); close != std::string_view::npos) {
                flush(i);
                char buf[32];
                // The piece points into the local `buf`, so `out` must use it up before returning.
                if (ansi) out(AnsiFor(text.substr(i + 7, close - i - 7), buf));
                i = start = close + 1;
                continue;
            }
        }
        if (text.compare(i, 8, "</color>") == 0) {
            flush(i);
            if (ansi) out(std::string_view("\x1b[0m"));
            i = start = i + 8;
            continue;
        }
        i++;
    }
    flush(text.size());
}

} // namespace

std::optional<Color> ColorTagColor(std::string_view name) {
    struct Named {
        const char* name;
        int r, g, b;
    };
    static const Named names[] = {
        {"red", 255, 0, 0},       {"green", 0, 255, 0},     {"blue", 0, 0, 255},
        {"yellow", 255, 235, 4},  {"magenta", 255, 0, 255}, {"cyan", 0, 255, 255},
        {"white", 255, 255, 255}, {"black", 0, 0, 0},       {"orange", 255, 165, 0}};
    // The '#' is required here, although Color::FromHex would also take bare digits. Names below
    // must match exactly, including case.
    if (!name.empty() && name[0] == '#') return Color::FromHex(name);
    for (const auto& n : names)
        if (name == n.name)
            return Color{static_cast<float>(n.r) / 255.0f, static_cast<float>(n.g) / 255.0f,
                         static_cast<float>(n.b) / 255.0f, 1};
    return std::nullopt;
}

// Keeps a stack of open tags, so text after an inner closing tag returns to the outer colour.
void SplitColorTags(std::string_view text, std::vector<ColorRun>& out) {
    out.clear();
    // Open tags, innermost last; a closing tag without an open one is dropped like the others.
    std::optional<Color> open[8];
    // The stack holds eight colours. Deeper tags are only counted: a ninth leaves the eighth
    // colour in force, and its closing tag lowers `overflow` instead of popping that colour.
    size_t depth = 0, overflow = 0;
    auto current = [&]() -> std::optional<Color> { return depth ? open[depth - 1] : std::nullopt; };
    size_t start = 0, i = 0;
    auto flush = [&](size_t end) {
        if (end > start) out.push_back({text.substr(start, end - start), current()});
    };
    while (i < text.size()) {
        if (text.compare(i, 7, "<color=") == 0) {
            if (const size_t close = text.find('>', i); close != std::string_view::npos) {
                // Text before the tag must go out first, while the outer colour is still current.
                flush(i);
                // An unknown colour is pushed as nothing rather than skipped, so that its closing
                // tag does not pop the tag around it.
                const std::optional<Color> c = ColorTagColor(text.substr(i + 7, close - i - 7));
                if (depth < std::size(open))
                    open[depth++] = c;
                else
                    overflow++;
                i = start = close + 1;
                continue;
            }
        }
        if (text.compare(i, 8, "</color>") == 0) {
            flush(i);
            if (overflow)
                overflow--;
            else if (depth)
                depth--;
            i = start = i + 8;
            continue;
        }
        i++;
    }
    flush(text.size());
}

std::string RenderColorTags(std::string_view text, bool ansi) {
    std::string out;
    out.reserve(text.size());
    RenderTags(text, ansi, [&](std::string_view piece) { out += piece; });
    return out;
}

namespace Log {

void Write(LogLevel level, std::string_view text) {
    auto& st = State();
    if (st.terminalEnabled && st.terminalOffCount == 0) {
        // Escapes are written only to a real terminal; redirected output gets plain text.
        const bool tty = isatty(fileno(stderr));
        // Composed in place (a line of play needs no heap) and written in one go.
        fmt::memory_buffer line;
        const std::string_view word = LevelWord(level);
        line.push_back('[');
        line.append(word);
        line.append(std::string_view("] "));
        RenderTags(text, tty, [&](std::string_view piece) { line.append(piece); });
        // Ends a colour whose closing tag is missing, so it does not spill into later output.
        if (tty) line.append(std::string_view("\x1b[0m"));
        line.push_back('\n');
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
    // Avoids copying the text when nobody listens.
    if (st.sinks.empty()) return;
    const LogEntry entry{level, std::string(text)};
    // Walk a copy (a sink may add or remove sinks while writing) and skip sinks removed meanwhile.
    auto sinks = st.sinks;
    // A removed sink may already be destroyed, so its pointer is only compared, not followed. A
    // sink added during the loop gets its first line with the next write.
    for (auto* sink : sinks)
        if (std::find(st.sinks.begin(), st.sinks.end(), sink) != st.sinks.end()) sink->Write(entry);
}

void Info(std::string_view text) {
    Write(LogLevel::Info, text);
}
void Warning(std::string_view text) {
    Write(LogLevel::Warning, text);
}
void Error(std::string_view text) {
    Write(LogLevel::Error, text);
}
// The list does not own the sink, which must be removed before it is destroyed. A sink added twice
// gets each line twice, and one RemoveSink drops both entries.
void AddSink(LogSink* sink) {
    State().sinks.push_back(sink);
}
void RemoveSink(LogSink* sink) {
    auto& s = State().sinks;
    s.erase(std::remove(s.begin(), s.end(), sink), s.end());
}
// Switching on does not override a living CaptureLog that silences the terminal.
void SetTerminalEnabled(bool on) {
    State().terminalEnabled = on;
}

} // namespace Log

CaptureLog::CaptureLog(bool silenceTerminal) : silenced_(silenceTerminal) {
    if (silenced_) State().terminalOffCount++;
    Log::AddSink(this);
}

CaptureLog::~CaptureLog() {
    Log::RemoveSink(this);
    if (silenced_) State().terminalOffCount--;
}

// Searches the raw text, so a part that runs across a colour tag must include the tag.
bool CaptureLog::Contains(std::string_view part) const {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const LogEntry& e) { return e.text.find(part) != std::string::npos; });
}

bool CaptureLog::Contains(LogLevel level, std::string_view part) const {
    return std::any_of(entries.begin(), entries.end(), [&](const LogEntry& e) {
        return e.level == level && e.text.find(part) != std::string::npos;
    });
}

int CaptureLog::Count(LogLevel level) const {
    return static_cast<int>(
        std::count_if(entries.begin(), entries.end(), [&](const LogEntry& e) { return e.level == level; }));
}

// An expected part covers every line that contains it, however many there are. An expectation that
// no line met is not reported here.
std::vector<std::string> CaptureLog::UnexpectedErrors() const {
    std::vector<std::string> out;
    if (anyErrorExpected_) return out;
    for (const auto& e : entries) {
        if (e.level == LogLevel::Info || e.level == LogLevel::Warning) continue;
        const bool expected =
            std::any_of(expectedErrors_.begin(), expectedErrors_.end(),
                        [&](const auto& part) { return e.text.find(part) != std::string::npos; });
        if (!expected) out.push_back(e.text);
    }
    return out;
}

std::vector<std::string> CaptureLog::Lines(LogLevel level) const {
    std::vector<std::string> out;
    for (const auto& e : entries)
        if (e.level == level) out.push_back(e.text);
    return out;
}

// When the file cannot be opened the sink is not registered, so the log never calls Write with a
// null file; ok() tells the two cases apart.
FileLogSink::FileLogSink(const std::string& path) : file_(std::fopen(path.c_str(), "a")) {
    if (file_) Log::AddSink(this);
}

FileLogSink::~FileLogSink() {
    Close();
}

bool FileLogSink::Close() {
    if (!file_) return !failed_;
    // Leaves the list first, so that no line can reach the closed file. A second call, such as the
    // one from the destructor, only repeats the remembered answer.
    Log::RemoveSink(this);
    // Closing writes out what is still buffered and can therefore fail on its own.
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
}

void FileLogSink::Write(const LogEntry& entry) {
    std::string plain = RenderColorTags(entry.text, false);
    // Flushing after each line keeps it if the program crashes next and shows a write error at
    // once. `failed_` is never reset, so Close reports a failure from any earlier line.
    if (std::fprintf(file_, "[%s] %s\n", LevelWord(entry.level), plain.c_str()) < 0 ||
        std::fflush(file_) != 0)
        failed_ = true;
}

} // namespace engine

namespace engine {

// The false result becomes the value of a failed KELO_CHECK.
bool CheckFailed(std::string_view call, std::string_view message) {
    Log::Error(std::string(message) + " (misuse of " + std::string(call) + ")");
    return false;
}

// Call this only inside a catch block: the bare `throw` raises the current exception again to
// learn its type, and without one the program terminates.
void ReportException(std::string_view where, std::string_view detail) {
    std::string at = "Exception in " + std::string(where);
    // Where "Door" and detail "Open" give "Exception in Door.Open".
    if (!detail.empty()) at += "." + std::string(detail);
    try {
        // The cancellation handler must stay first: the type derives from std::exception, so the
        // next handler would otherwise log it.
        throw;
    } catch (const OperationCanceledException&) {
    } catch (const std::exception& e) {
        Log::Error(at + ": " + e.what());
    } catch (...) {
        Log::Error(at);
    }
}

} // namespace engine
