/*
 * Holds the asset root, read from the environment on first use and replaceable later, and joins
 * relative paths onto it.
 */
#include "engine/core/AssetPath.h"

#include <cstdlib>
#include <utility>

#ifndef KELO_SOURCE_ASSETS
#define KELO_SOURCE_ASSETS "assets"
#endif

namespace engine {
namespace {

std::string& Root() {
    static std::string root = [] {
        const char* env = std::getenv("KELO_ASSETS");
        return std::string(env && *env ? env : KELO_SOURCE_ASSETS);
    }();
    return root;
}

} // namespace

const std::string& AssetRoot() {
    return Root();
}

void SetAssetRoot(std::string root) {
    Root() = std::move(root);
}

std::string AssetPath(std::string_view relative) {
    std::string path = Root();
    // Leading slashes are dropped so the join has one separator: "/levels/a.json" under "assets"
    // gives "assets/levels/a.json".
    while (!relative.empty() && relative.front() == '/')
        relative.remove_prefix(1);
    if (!path.empty() && path.back() != '/') path += '/';
    path += relative;
    return path;
}

} // namespace engine
