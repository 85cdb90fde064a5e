#pragma once
// One named pool: a template and a stock of inactive copies made when the pool is created. A take
// hands out the oldest stock copy, or a brand-new copy once the stock is used up.
#include <deque>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

class KeloPool {
public:
    // Makes `capacity` inactive copies (none for 0 or less) under `holder`, the pool manager's object.
    KeloPool(std::string poolName, engine::SceneObject* templateObject, int capacity,
             engine::Transform* holder);

    // The oldest stock copy (still inactive, still under the manager), or a new copy that is as
    // active as the template and is not added to the stock. Null only when no copy can be made.
    engine::SceneObject* GetObject();
    // Back into the stock, inactive and under the manager; a copy already in the stock is ignored.
    void ReturnObject(engine::SceneObject* obj);

    // The key: the template's name when the pool was made.
    std::string poolName;
    engine::Ref<engine::SceneObject> templateObject;
    // Every copy here is inactive, under the manager and named poolName.
    std::deque<engine::Ref<engine::SceneObject>> poolObjects;

private:
    engine::SceneObject* MakeCopy();

    engine::Ref<engine::SceneObject> holder_;
};
