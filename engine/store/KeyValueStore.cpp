#include "engine/store/KeyValueStore.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <pwd.h>
#include <unistd.h>
#include <variant>

#include "engine/core/Files.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

using Value = MemoryStore::Value;

// ---- File form -------------------------------------------------------------------------------
// KELO-KV 1
// i<TAB>key<TAB>decimal            32-bit int
// f<TAB>key<TAB>8 hex digits       the float's bit pattern, so every value comes back bit for bit
// s<TAB>key<TAB>text
// end<TAB>entry count<TAB>16 hex digits: FNV-1a 64 of every byte before this line
// Keys and texts escape backslash, tab, newline and carriage return. A file that lacks the end
// line (a truncated write) or whose count or checksum disagree is damaged.

constexpr std::string_view kHeader = "KELO-KV 1";

uint64_t Fnv1a(std::string_view bytes) {
    uint64_t h = 14695981039346656037ull;
    // Unsigned, so bytes from 0x80 up are not sign-extended before the xor, which would change the
    // sum.
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Appends to `out` without clearing it. Afterwards a raw tab or newline can only be a separator,
// which is what lets Deserialize split lines and fields before unescaping. A key of a, tab, b is
// written as the four characters a\tb.
void Escape(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
}

// Reverses Escape, replacing what `out` held. A backslash at the very end or before an unknown
// character fails, and `out` is then incomplete.
bool Unescape(std::string_view text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size()) return false;
        switch (text[i]) {
        case '\\':
            out += '\\';
            break;
        case 't':
            out += '\t';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        default:
            return false;
        }
    }
    return true;
}

// Accepts only text that is a number from first to last character and lies within lo and hi; `out`
// is untouched on failure. Twenty characters are enough for the longest int64, 19 digits and a
// minus sign.
bool ParseDecimal(std::string_view text, int64_t lo, int64_t hi, int64_t& out) {
    if (text.empty() || text.size() > 20) return false;
    // strtoll needs a terminated string, which a view into the file text is not.
    std::string s(text);
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(s.c_str(), &end, 10);
    // The end check refuses trailing characters such as in "12x", and also a lone "-", where
    // nothing is converted. errno reports a number too big for long long.
    if (errno != 0 || end != s.c_str() + s.size() || v < lo || v > hi) return false;
    // strtoll also takes blanks and '+'; the writer never produces them.
    if (!(s[0] == '-' || (s[0] >= '0' && s[0] <= '9'))) return false;
    out = v;
    return true;
}

// Wants exactly `digits` lowercase digits, as Serialize writes them. Each digit shifts the result
// by four bits, so 16 digits just fill `out`. The text 3f800000 gives the bits of 1.0f.
bool ParseHex(std::string_view text, size_t digits, uint64_t& out) {
    if (text.size() != digits) return false;
    out = 0;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else
            return false;
        out = out << 4 | static_cast<uint64_t>(d);
    }
    return true;
}

// Equal maps give identical text, because the entries are visited in key order. One int entry,
// level = 3, gives the header, an "i" line and an end line with count 1.
std::string Serialize(const std::map<std::string, Value, std::less<>>& entries) {
    std::string out;
    out += kHeader;
    out += '\n';
    char buf[32];
    for (const auto& [key, value] : entries) {
        if (const int32_t* i = std::get_if<int32_t>(&value)) {
            out += "i\t";
            Escape(out, key);
            std::snprintf(buf, sizeof buf, "\t%" PRId32 "\n", *i);
            out += buf;
        } else if (const float* f = std::get_if<float>(&value)) {
            uint32_t bits;
            // Copies the bits instead of printing a decimal, so that -0.0f and NaN payloads
            // survive too.
            std::memcpy(&bits, f, sizeof bits);
            out += "f\t";
            Escape(out, key);
            std::snprintf(buf, sizeof buf, "\t%08" PRIx32 "\n", bits);
            out += buf;
        } else {
            out += "s\t";
            Escape(out, key);
            out += '\t';
            Escape(out, std::get<std::string>(value));
            out += '\n';
        }
    }
    // Taken before the end line is added, so it covers the header and the entries including the
    // last newline, the same bytes that Deserialize passes as `body`.
    const uint64_t sum = Fnv1a(out);
    std::snprintf(buf, sizeof buf, "%016" PRIx64, sum);
    out += "end\t" + std::to_string(entries.size()) + "\t" + buf + "\n";
    return out;
}

// Fills `entries` from the whole file text, or explains in `why` what is wrong with it.
bool Deserialize(std::string_view text, std::map<std::string, Value, std::less<>>& entries,
                 std::string& why) {
    // Checks the frame first (header, final newline, end line, checksum) and reads entries only
    // after that. A failure further down can leave some entries filled in, so the caller must
    // clear them.
    entries.clear();
    if (text.empty()) {
        why = "it is empty";
        return false;
    }
    // Without a newline the whole text is compared with the header. A bare header passes that test
    // but fails the next, so headerEnd is a real position from there on.
    const size_t headerEnd = text.find('\n');
    if (text.substr(0, headerEnd) != kHeader) {
        why = "its first line is not \"" + std::string(kHeader) + "\"";
        return false;
    }
    if (text.back() != '\n') {
        why = "it ends in the middle of a line";
        return false;
    }
    // Starts before the final newline to find the one that ends the previous line. A file with
    // only the header has none, so the header itself is taken as the end line and refused.
    const size_t lastStart = text.rfind('\n', text.size() - 2);
    const size_t endAt = lastStart == std::string_view::npos ? 0 : lastStart + 1;
    std::string_view endLine = text.substr(endAt, text.size() - 1 - endAt);
    std::string_view body = text.substr(0, endAt);
    if (endLine.substr(0, 4) != "end\t") {
        why = "its end line is missing";
        return false;
    }
    // Searches from 4, just past "end" and its tab, for the tab between count and checksum.
    const size_t tab = endLine.find('\t', 4);
    uint64_t sum = 0;
    int64_t count = 0;
    if (tab == std::string_view::npos || !ParseDecimal(endLine.substr(4, tab - 4), 0, INT64_MAX, count) ||
        !ParseHex(endLine.substr(tab + 1), 16, sum)) {
        why = "its end line is malformed";
        return false;
    }
    // Checked before the entries are parsed, so the entry errors below can only come up in a file
    // whose checksum agrees.
    if (Fnv1a(body) != sum) {
        why = "its checksum does not match";
        return false;
    }
    // The body ends in a newline, so each search in the loop finds one. With no entries `at`
    // already equals the body's size, and an empty store loads as valid.
    size_t at = headerEnd + 1;
    std::string key, str;
    while (at < body.size()) {
        const size_t nl = body.find('\n', at);
        std::string_view line = body.substr(at, nl - at);
        at = nl + 1;
        const size_t t1 = line.find('\t');
        const size_t t2 = t1 == std::string_view::npos ? t1 : line.find('\t', t1 + 1);
        // The first tab must be at index 1, right after a one-letter type; the key then runs from
        // index 2 to the second tab.
        if (t1 != 1 || t2 == std::string_view::npos || !Unescape(line.substr(2, t2 - 2), key)) {
            why = "an entry line is malformed";
            return false;
        }
        std::string_view raw = line.substr(t2 + 1);
        Value value;
        bool ok = true;
        switch (line[0]) {
        case 'i': {
            int64_t v = 0;
            ok = ParseDecimal(raw, INT32_MIN, INT32_MAX, v);
            // The range given to ParseDecimal makes this cast lossless; on failure v is still 0
            // and the value is thrown away.
            value = static_cast<int32_t>(v);
            break;
        }
        case 'f': {
            uint64_t bits = 0;
            ok = ParseHex(raw, 8, bits);
            const uint32_t b32 = static_cast<uint32_t>(bits);
            float f;
            std::memcpy(&f, &b32, sizeof f);
            value = f;
            break;
        }
        case 's':
            ok = Unescape(raw, str);
            value = str;
            break;
        default:
            ok = false;
        }
        // A bad value is not inserted, because `ok` is tested first. emplace refuses a key already
        // present, so duplicates are reported instead of the last one winning.
        if (!ok || !entries.emplace(key, std::move(value)).second) {
            why = ok ? "a key appears twice" : "an entry line is malformed";
            return false;
        }
    }
    if (static_cast<int64_t>(entries.size()) != count) {
        why = "its entry count does not match";
        return false;
    }
    return true;
}

class FileStore : public MemoryStore {
public:
    FileStore(std::string path, FileStoreOptions options) : path_(std::move(path)), options_(options) {
        Load();
        RemoveStaleTemps();
    }

    void Flush() override {
        if (!dirty_ || unreadable_) return;
        const auto now = std::chrono::steady_clock::now();
        // The first failure is retried on the next Flush; from the second on, calls return until
        // the wait is over. The changes stay in memory and the store stays dirty meanwhile.
        if (failures_ >= 2 && now < nextTry_) return;
        std::string why;
        if (WriteFile(why)) {
            dirty_ = false;
            if (failures_ > 0) Log::Info("Key-value store: " + path_ + " is written again");
            failures_ = 0;
            // Forgets the reason, so the same failure is logged again if it returns after a good
            // write.
            lastFailure_.clear();
            RemoveStaleTemps();
            return;
        }
        // Once per reason: a store that cannot be written would otherwise log every frame.
        if (why != lastFailure_)
            Log::Error("Key-value store: could not write " + path_ + ": " + why +
                       "; the changes are kept for the next write");
        lastFailure_ = why;
        // The second failure in a row waits retryDelay, and each further one doubles the wait up
        // to maxRetryDelay. With a delay of d the waits are d, 2d, 4d and so on.
        if (++failures_ >= 2) {
            retryDelay_ =
                failures_ == 2 ? options_.retryDelay : std::min(retryDelay_ * 2, options_.maxRetryDelay);
            nextTry_ = now + retryDelay_;
        }
    }

private:
    // Leaves the store empty, and marks it unreadable when the file exists but cannot be read, so
    // that it is never written over.
    void Load() {
        // The shared reader refuses a FIFO, a device or an overlong file without waiting on it.
        FileRead file = ReadWholeFile(path_, options_.maxFileBytes);
        if (!file) {
            // No file, or a folder on the way is missing: nothing stored yet.
            if (!file.missing) Unreadable(file.why);
            return;
        }
        std::string why;
        if (!Deserialize(*file.text, entries_, why)) {
            entries_.clear();
            Log::Error("Key-value store: " + path_ + " is damaged (" + why + "); starting empty");
        }
    }

    void Unreadable(const std::string& why) {
        // Nothing resets this, so Flush does no writing for the rest of this store's life.
        unreadable_ = true;
        entries_.clear();
        Log::Error("Key-value store: could not read " + path_ + ": " + why +
                   "; it is left as it is and this run keeps its changes in memory only");
    }

    // Temporary files of this store (see WriteFile) that a killed write left behind.
    void RemoveStaleTemps() const { RemoveStaleTempFiles(path_); }

    // Temp file beside the target, fsync, rename over it, fsync the folder: a crash at any point
    // leaves either the old file or the new one, never a mix.
    bool WriteFile(std::string& why) {
        namespace fs = std::filesystem;
        const fs::path target(path_);
        const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
        // Private, as the XDG rules ask of the user's data folder.
        if (!CreatePrivateFolders(folder.string(), why)) return false;
        std::string write;
        if (!WriteFileAtomically(path_, Serialize(entries_), write)) {
            why = write;
            return false;
        }
        return true;
    }

    std::string path_;
    FileStoreOptions options_;
    bool unreadable_ = false;
    // Flush uses it to choose the wait and to know whether a recovery is worth logging.
    int failures_ = 0; // write failures in a row
    std::string lastFailure_;
    std::chrono::milliseconds retryDelay_{0};
    std::chrono::steady_clock::time_point nextTry_{};
};

} // namespace

// Returns a store even when the file is missing, damaged or unreadable; the last two are logged
// and the store starts empty.
std::unique_ptr<KeyValueStore> MakeFileStore(const std::string& path, FileStoreOptions options) {
    return std::make_unique<FileStore>(path, options);
}

// Tries an absolute XDG_DATA_HOME, then HOME, then the home folder of the user's password entry,
// and last the current folder. With XDG_DATA_HOME set to /data the answer is /data/kelo/prefs.kv;
// with nothing known it is ./.local/share/kelo/prefs.kv.
std::string DefaultStorePath() {
    std::string base;
    // XDG asks to ignore a relative XDG_DATA_HOME.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !home[0]) {
            if (const passwd* pw = ::getpwuid(::getuid())) home = pw->pw_dir;
        }
        base = std::string(home && home[0] ? home : ".") + "/.local/share";
    }
    return base + "/kelo/prefs.kv";
}

} // namespace engine
