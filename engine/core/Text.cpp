/*
 * Splits a line into words and reads a whole file into a string through POSIX calls. The words are
 * views into the caller's text, so that text must outlive them. A read gives the full content or
 * nothing: an error midway drops what was gathered, and each way out closes the descriptor.
 */
#include "engine/core/Text.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine::text {

std::vector<std::string_view> Words(std::string_view line) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && space(line[i]))
            i++;
        const size_t start = i;
        while (i < line.size() && !space(line[i]))
            i++;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

std::optional<std::string> ReadFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    // A folder opens like a file but holds no bytes; reading one is a mistake of the caller's input.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string content;
    // The size only saves regrowth. The loop below reads until end of file, so a pipe, or a file
    // that grew meanwhile, works too.
    if (S_ISREG(st.st_mode)) content.reserve(static_cast<size_t>(st.st_size));
    char buf[1 << 14];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            content.append(buf, static_cast<size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);
    return content;
}

} // namespace engine::text
