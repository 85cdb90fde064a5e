#include "engine/core/Text.h"

#include <fstream>
#include <sstream>

namespace engine::text {

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

} // namespace engine::text
