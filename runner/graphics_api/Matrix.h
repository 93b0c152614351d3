// 4 x 4 matrix builders: row-major floats, row vectors on the left, left-handed projections.
#pragma once

// Each component times 1 / length (the length rounded to a float); a zero vector stays as it is.
void Vec3_Normalise(float v[3]);
void Matrix_Identity(float* out);
void Matrix_Multiply(float* out, const float* a, const float* b);
void Matrix_BuildLookAt(float* out, const float from[3], const float to[3], const float up[3]);
void Matrix_BuildRotationX(float* out, float degrees);
void Matrix_BuildRotationY(float* out, float degrees);
void Matrix_BuildRotationZ(float* out, float degrees);
void Matrix_BuildRotationAxis(float* out, const float axis[3], float degrees);
void Matrix_BuildPerspectiveFov(float* out, float fov, float aspect, float znear, float zfar);
void Matrix_BuildPerspective(float* out, float w, float h, float znear, float zfar);
void Matrix_BuildOrtho(float* out, float w, float h, float znear, float zfar);
void Matrix_BuildTranslation(float* out, float x, float y, float z);
void Matrix_BuildScaling(float* out, float x, float y, float z);
// Translation, rotations about x, y and z in radians, then scales on the output axes.
void Matrix_BuildFromTransform(float* out, float x, float y, float z, float a, float b, float c, float sx, float sy,
                               float sz);
// Inverts in place from the cofactors (in doubles); false, the matrix unchanged, when the determinant is 0.
bool Matrix_Invert(float m[16]);
