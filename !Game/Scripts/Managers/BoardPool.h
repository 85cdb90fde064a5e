#pragma once
// Takes board pieces from the pool by the item asset's template names.
#include <string>
#include <string_view>

#include "Assets/Kelo Pool/Scripts/PoolManagerExtensions.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace BoardPool {

// The boards' pools hold 10 copies each.
inline constexpr int kPoolSize = 10;

// A pooled copy of the template of that name, with its T; nullptr (logged) when the scene registered
// no such template.
template <class T> T* Take(std::string_view templateName) {
    engine::SceneObject* templ = engine::Runtime::Current().GetTemplate(templateName);
    if (!templ) {
        engine::Log::Error("Board: no template named \"" + std::string(templateName) + "\"");
        return nullptr;
    }
    return PoolManagerExtensions::GetObject<T>(templ, kPoolSize);
}

} // namespace BoardPool
