/*
 * Reads and writes whole files through POSIX calls and hands failures back as text instead of
 * logging them. Reading checks the opened descriptor before taking any bytes. Writing goes through
 * a temporary file whose name pattern is shared with the clean-up function, which finds left-overs
 * by that pattern alone. The folder function creates what is missing from the outside in, and has
 * to run before a write into a new folder, because the write does not create one.
 */
#include "engine/core/Files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace engine {

namespace {

namespace fs = std::filesystem;

// RemoveStaleTempFiles recognises left-overs by this infix and length, so both must keep matching
// the name WriteFileAtomically builds.
constexpr std::string_view kTempInfix = ".tmp";
constexpr std::size_t kTempRandomChars = 6; // mkstemp's XXXXXX

// A single write may take only part of the data, so this loops until nothing is left. On failure
// errno still holds the reason for the caller.
bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::string TooLong(std::size_t maxBytes) {
    return "it is longer than " + std::to_string(maxBytes) + " bytes";
}

// A bare name such as "save.json" has no parent path, and an empty folder name could not be
// opened, so it becomes ".".
fs::path FolderOf(const std::string& path) {
    const fs::path target(path);
    return target.has_parent_path() ? target.parent_path() : fs::path(".");
}

} // namespace

FileRead ReadWholeFile(const std::string& path, std::size_t maxBytes) {
    FileRead result;
    // Every refusal goes through here, so a result never carries both a text and a reason.
    const auto refuse = [&](std::string why) {
        result.text.reset();
        result.why = std::move(why);
        return result;
    };
    // Non-blocking: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        // ENOTDIR means that something on the way to the file is not a folder, which counts as
        // missing too.
        result.missing = err == ENOENT || err == ENOTDIR;
        return refuse(std::strerror(err));
    }
    // Closes the descriptor on every return below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    // Asks about the open descriptor, not the path, so the checks hold for the very file that is
    // read even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0) return refuse(std::strerror(errno));
    if (S_ISDIR(st.st_mode)) return refuse("it is a folder");
    if (!S_ISREG(st.st_mode)) return refuse("it is not a regular file");
    // Refuses an oversized file before reserving memory for it; a file of exactly maxBytes passes.
    if (static_cast<uint64_t>(st.st_size) > maxBytes) return refuse(TooLong(maxBytes));
    std::string text;
    text.reserve(static_cast<size_t>(st.st_size));
    char buf[1 << 14];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            // It may grow while being read.
            if (text.size() + static_cast<size_t>(n) > maxBytes) return refuse(TooLong(maxBytes));
            text.append(buf, static_cast<size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            return refuse(std::strerror(errno));
        }
    }
    result.text = std::move(text);
    return result;
}

bool WriteFileAtomically(const std::string& path, std::string_view data, std::string& why) {
    const fs::path folder = FolderOf(path);
    // The rename would put a file in the place of a device, a FIFO or a folder.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        why = "cannot write " + path + ": it is not a regular file";
        return false;
    }
    // The temporary file sits in the same folder because rename cannot cross file systems. mkstemp
    // overwrites the six X in place, so `temp` afterwards holds the real name.
    std::string temp = path + std::string(kTempInfix) + std::string(kTempRandomChars, 'X');
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        why = "cannot create a temporary file beside " + path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = WriteAll(fd, data);
    // Saved at once, since the later calls may change errno; it only matters when `ok` is false.
    int err = errno;
    // The data must reach the disk before the rename, or a crash could leave the new name on
    // incomplete contents.
    if (ok && ::fsync(fd) != 0) ok = false, err = errno;
    // The descriptor is closed in every case, but a close error is reported only if nothing failed
    // earlier.
    if (::close(fd) != 0 && ok) ok = false, err = errno;
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) ok = false, err = errno;
    if (!ok) {
        ::unlink(temp.c_str());
        why = "cannot write " + path + ": " + std::strerror(err);
        return false;
    }
    // Flushing the folder makes the rename itself durable. Its outcome does not change the answer,
    // as the new file is already in place.
    const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

// A name match cannot tell a left-over from a file still being written, so call this when no write
// to `path` is under way. Errors are passed over, and a missing folder simply ends the loop.
void RemoveStaleTempFiles(const std::string& path) {
    const fs::path folder = FolderOf(path);
    const std::string prefix = fs::path(path).filename().string() + std::string(kTempInfix);
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // For "a.json" the prefix "a.json.tmp" has 10 characters, so only names of exactly 16
        // match.
        if (name.size() != prefix.size() + kTempRandomChars || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        std::error_code removeError;
        fs::remove(it->path(), removeError);
    }
}

bool CreatePrivateFolders(const std::string& folder, std::string& why) {
    if (folder.empty()) return true;
    // The missing folders, innermost first.
    std::vector<fs::path> missing;
    std::error_code ec;
    fs::path start = fs::path(folder).lexically_normal();
    // Without this "a/b/" would count as two levels, "a/b/" and "a/b". The root "/" has no
    // relative part and stays as it is.
    if (!start.has_filename() && start.has_relative_path()) start = start.parent_path(); // "a/b/"
    for (fs::path p = start; !p.empty(); p = p.parent_path()) {
        if (fs::exists(p, ec)) break;
        missing.push_back(p);
        // The root is its own parent, so the walk up has to stop here; a relative path ends at the
        // empty path instead.
        if (p == p.parent_path()) break;
    }
    // Outermost first: with only "a" present, "a/b/c" creates "a/b" and then "a/b/c". Folders that
    // already existed keep their mode.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0700) != 0) {
            if (errno == EEXIST) continue; // made meanwhile by someone else: theirs to set
            why = "cannot create folder " + it->string() + ": " + std::strerror(errno);
            return false;
        }
        // A umask such as 0277 takes bits away from 0700; the owner still needs all three.
        ::chmod(it->c_str(), 0700);
    }
    // Catches a file standing at `folder`: it exists, so the walk found nothing to create.
    if (!fs::is_directory(folder, ec)) {
        why = "cannot create folder " + folder + ": " + (ec ? ec.message() : "it is not a folder");
        return false;
    }
    return true;
}

std::string UserConfigPath(std::string_view relative) {
    // XDG asks to ignore a relative XDG_CONFIG_HOME.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        return std::string(xdg) + "/" + std::string(relative);
    const char* home = std::getenv("HOME");
    // An empty HOME is treated like an unset one, since it would otherwise give a path under the
    // root.
    if (!home || !home[0]) return {};
    return std::string(home) + "/.config/" + std::string(relative);
}

} // namespace engine
