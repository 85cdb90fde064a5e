/*
 * Replaces files as a whole through a temporary file and a rename, and works out paths in the
 * user's configuration folder.
 */
#include "engine/store/Files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        // write may take only part of the data, so the loop goes on with the rest, and an
        // interrupted call is repeated.
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

} // namespace

bool WriteFileAtomically(const std::string& path, std::string_view data, std::string& why) {
    const std::filesystem::path target(path);
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    // Created in the target's own folder because rename replaces a file atomically only within one
    // file system.
    std::string temp = path + ".tmpXXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        why = "cannot create a temporary file beside " + path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = WriteAll(fd, data);
    int err = errno;
    // The data must be on disk before the rename, or a crash could leave the new name on
    // incomplete content.
    if (ok && ::fsync(fd) != 0) ok = false, err = errno;
    // Closed in either case, but an earlier error is the one reported.
    if (::close(fd) != 0 && ok) ok = false, err = errno;
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) ok = false, err = errno;
    if (!ok) {
        ::unlink(temp.c_str());
        why = "cannot write " + path + ": " + std::strerror(err);
        return false;
    }
    // Makes the rename itself durable; the answer does not depend on it.
    const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

std::string UserConfigPath(std::string_view relative) {
    // XDG asks to ignore a relative XDG_CONFIG_HOME.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        return std::string(xdg) + "/" + std::string(relative);
    const char* home = std::getenv("HOME");
    if (!home || !home[0]) return {};
    return std::string(home) + "/.config/" + std::string(relative);
}

} // namespace engine
