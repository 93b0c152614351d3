// Contact data of the collision event being run: points and normals of the current contact entry.
#pragma once

#include <cstdint>

struct CInstance;

// 0 when no collision event of the world runs or the instance is not one of its two.
int32_t PhysicsContact_GetPointCount(const CInstance* inst);
// Point i in pixels; false when there is no such point.
bool PhysicsContact_GetPoint(const CInstance* inst, int32_t i, double* x, double* y);
// The normal of the manifold holding point i; false when there is no such point.
bool PhysicsContact_GetNormal(const CInstance* inst, int32_t i, double* x, double* y);
