#pragma once
// The engine log: info, warning and error lines whose text keeps its colour tags
// ("<color=#RRGGBB>...</color>", "<color=yellow>..."). Sinks decide how to show them.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Color.h"

namespace engine {

enum class LogLevel { Info, Warning, Error, Assert, Exception };

struct LogEntry {
    LogLevel level;
    std::string text;
};

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(const LogEntry& entry) = 0;
};

namespace Log {
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
void Write(LogLevel level, std::string_view text);
void AddSink(LogSink* sink);
void RemoveSink(LogSink* sink);
// The terminal sink (stderr, tags shown as ANSI colours) is on unless switched off.
void SetTerminalEnabled(bool on);
} // namespace Log

// Strips colour tags, or turns them into ANSI escapes when `ansi` is set.
std::string RenderColorTags(std::string_view text, bool ansi);

// The colour a tag names: "#RRGGBB" (or "#RRGGBBAA") or one of the names the terminal sink knows
// (red, green, blue, yellow, magenta, cyan, white, black, orange); nothing for anything else.
std::optional<Color> ColorTagColor(std::string_view name);

// A stretch of a line's text between colour tags, with the colour of the innermost open tag
// (nothing outside every tag, or for a tag whose colour is unknown).
struct ColorRun {
    std::string_view text;
    std::optional<Color> color;
};
// Splits a line at its colour tags (the runs point into `text`); empty stretches are left out.
// A "<color=" without its closing '>' is text.
void SplitColorTags(std::string_view text, std::vector<ColorRun>& out);

// Collects every line while alive; tests assert on the raw texts.
class CaptureLog : public LogSink {
public:
    explicit CaptureLog(bool silenceTerminal = true);
    ~CaptureLog() override;
    CaptureLog(const CaptureLog&) = delete;
    CaptureLog& operator=(const CaptureLog&) = delete;
    void Write(const LogEntry& entry) override { entries.push_back(entry); }
    bool Contains(std::string_view part) const;
    bool Contains(LogLevel level, std::string_view part) const;
    int Count(LogLevel level) const;
    std::vector<std::string> Lines(LogLevel level) const;
    void Clear() { entries.clear(); }
    // What a test expects to go wrong: any error line, or lines containing `part`. The test fixture
    // fails a test on every other error line.
    void ExpectErrors() { anyErrorExpected_ = true; }
    void ExpectError(std::string part) { expectedErrors_.push_back(std::move(part)); }
    // Error, assert and exception lines that no expectation covers.
    std::vector<std::string> UnexpectedErrors() const;
    std::vector<LogEntry> entries;

private:
    bool silenced_;
    bool anyErrorExpected_ = false;
    std::vector<std::string> expectedErrors_;
};

// Appends plain lines (tags stripped, level prefixed) to a file.
class FileLogSink : public LogSink {
public:
    explicit FileLogSink(const std::string& path);
    ~FileLogSink() override;
    void Write(const LogEntry& entry) override;
    bool ok() const { return file_ != nullptr; }
    // Stops writing and closes the file: false when a line or the close failed (a full disk).
    bool Close();

private:
    std::FILE* file_ = nullptr;
    bool failed_ = false;
};

} // namespace engine
