/*
 * Edits one component of a vector and carries the other two over unchanged, with no check on the
 * values.
 */
#pragma once
// One-component edits of 3D vectors: Set/Add change the caller's vector, SetNew/AddNew return a copy.
#include "engine/core/Math.h"

namespace Kelo::VectorExtensions {

using engine::Vector3;

inline void SetX(Vector3& v, float x) {
    v.x = x;
}
inline void SetY(Vector3& v, float y) {
    v.y = y;
}
inline void SetZ(Vector3& v, float z) {
    v.z = z;
}
inline void AddX(Vector3& v, float x) {
    v.x += x;
}
inline void AddY(Vector3& v, float y) {
    v.y += y;
}
inline void AddZ(Vector3& v, float z) {
    v.z += z;
}
// The parameter is a copy, so the result must be used, and calls can be nested: AddNewY(SetNewX(v,
// 2), 3) turns (1, 1, 1) into (2, 4, 1).
inline Vector3 SetNewX(Vector3 v, float x) {
    return {x, v.y, v.z};
}
inline Vector3 SetNewY(Vector3 v, float y) {
    return {v.x, y, v.z};
}
inline Vector3 AddNewX(Vector3 v, float x) {
    return {v.x + x, v.y, v.z};
}
inline Vector3 AddNewY(Vector3 v, float y) {
    return {v.x, v.y + y, v.z};
}
inline Vector3 AddNewZ(Vector3 v, float z) {
    return {v.x, v.y, v.z + z};
}

} // namespace Kelo::VectorExtensions
