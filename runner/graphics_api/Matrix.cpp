// 4 x 4 matrix builders used by the transforms.
#include "runner/graphics_api/Matrix.h"

#include <cmath>
#include <cstring>

namespace {

// Fills caller-owned arrays of 16 floats with view, projection, rotation, scale and placement
// matrices, and multiplies and inverts them. A translation sits in elements 12 to 14, so in a
// product a x b the effect of a comes before that of b. No state is kept between calls. Results
// that need several inputs at once are gathered in a local array and copied out at the end, while
// the simpler builders clear the output and set single elements. Projections with a zero size or
// depth range fall back to the identity.
const double kDegToRad = 0.01745329238474369;

// The result is gathered in r first, so out may be the same array as a or b.
void Cross(float out[3], const float a[3], const float b[3]) {
    float r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    std::memcpy(out, r, sizeof(r));
}

float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Zero(float* out) { std::memset(out, 0, sizeof(float) * 16); }

} // namespace

void Vec3_Normalise(float v[3]) {
    // Squaring in doubles keeps large or tiny components from overflowing or vanishing as float
    // squares could. (3, 0, 4) has length 5 and becomes about (0.6, 0, 0.8).
    float len = float(std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2]));
    if (len == 0.0f) return;
    float inv = 1.0f / len;
    for (int i = 0; i < 3; ++i) v[i] *= inv;
}

void Matrix_Identity(float* out) {
    Zero(out);
    out[0] = out[5] = out[10] = out[15] = 1.0f;
}

// Element (i, j) is row i of a times column j of b, summed in doubles and rounded to float once.
// The local r lets out be a or b.
void Matrix_Multiply(float* out, const float* a, const float* b) {
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0;
            for (int k = 0; k < 4; ++k) s += double(a[i * 4 + k]) * double(b[k * 4 + j]);
            r[i * 4 + j] = float(s);
        }
    std::memcpy(out, r, sizeof(r));
}

// The view axes are z from the eye to the target, x = up x z and y = z x x. The eye must differ
// from the target and up must not lie along the view, or the cross products shrink to zero and the
// axes with them.
void Matrix_BuildLookAt(float* out, const float from[3], const float to[3], const float up[3]) {
    float z[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    Vec3_Normalise(z);
    float u[3] = {up[0], up[1], up[2]};
    Vec3_Normalise(u);
    float x[3], y[3];
    Cross(x, u, z);
    Vec3_Normalise(x);
    Cross(y, z, x);
    Vec3_Normalise(y);
    // The axes go into the columns and the last row moves the eye to the origin. With from (0, 0,
    // -10), to (0, 0, 0) and up (0, 1, 0), the axes are those of the world and element 14 is 10,
    // so the target lands at depth 10.
    float r[16] = {x[0], y[0], z[0], 0, x[1], y[1], z[1], 0, x[2], y[2], z[2], 0,
                   -Dot(x, from), -Dot(y, from), -Dot(z, from), 1};
    std::memcpy(out, r, sizeof(r));
}

void Matrix_BuildRotationX(float* out, float degrees) {
    // The angle is rounded to a float before sin and cos take it as a double; the other degree
    // builders do the same, so equal degrees give equal sines.
    double a = double(float(degrees * kDegToRad));
    float s = float(std::sin(a)), c = float(std::cos(a));
    Zero(out);
    out[0] = 1;
    out[5] = c;
    // A positive angle turns +y towards -z. Matrix_BuildRotationAxis about x has +s here, so the
    // same degrees turn the other way there; the y and z builders differ from it in the same
    // manner.
    out[6] = -s;
    out[9] = s;
    out[10] = c;
    out[15] = 1;
}

void Matrix_BuildRotationY(float* out, float degrees) {
    double a = double(float(degrees * kDegToRad));
    float s = float(std::sin(a)), c = float(std::cos(a));
    Zero(out);
    out[0] = c;
    out[2] = s;
    out[5] = 1;
    out[8] = -s;
    out[10] = c;
    out[15] = 1;
}

void Matrix_BuildRotationZ(float* out, float degrees) {
    double a = double(float(degrees * kDegToRad));
    float s = float(std::sin(a)), c = float(std::cos(a));
    Zero(out);
    out[0] = c;
    // 90 degrees take (1, 0, 0) to about (0, -1, 0).
    out[1] = -s;
    out[4] = s;
    out[5] = c;
    out[10] = 1;
    out[15] = 1;
}

void Matrix_BuildRotationAxis(float* out, const float axis[3], float degrees) {
    float v[3] = {axis[0], axis[1], axis[2]};
    // The copy is normalised, so the axis may have any length and the caller's array stays as it
    // was. A zero axis stays zero and leaves just the cosine on the diagonal, which is a scale and
    // not a turn.
    Vec3_Normalise(v);
    double a = double(float(degrees * kDegToRad));
    float c = float(std::cos(a)), s = float(std::sin(a)), t = 1.0f - c;
    float x = v[0], y = v[1], z = v[2];
    float r[16] = {x * t * x + c,     x * t * y + s * z, x * t * z - y * s, 0,
                   x * t * y - s * z, y * t * y + c,     y * t * z + x * s, 0,
                   x * t * z + y * s, y * t * z - s * x, c + t * z * z,     0,
                   0,                 0,                 0,                 1};
    std::memcpy(out, r, sizeof(r));
}

// Here fov is in radians, unlike the degrees of the rotation builders, and spans the vertical: a
// right angle with aspect 2 gives about 1 in element 5 and 0.5 in element 0.
void Matrix_BuildPerspectiveFov(float* out, float fov, float aspect, float znear, float zfar) {
    if (fov == 0.0f || aspect == 0.0f || znear == zfar) {
        Matrix_Identity(out);
        return;
    }
    float h = float(1.0 / std::tan(double(fov) / 2.0));
    Zero(out);
    out[0] = h / aspect;
    out[5] = h;
    // Element 11 copies z into w, and after the divide by w depth runs from 0 at znear to 1 at
    // zfar. With 1 and 101, elements 10 and 14 are 1.01 and -1.01: z = 1 gives 0, and z = 101
    // gives 101 / 101 = 1.
    out[10] = zfar / (zfar - znear);
    out[11] = 1;
    out[14] = -znear * zfar / (zfar - znear);
}

// w and h are the size of the view at the near plane, so x = w / 2 at z = znear comes out as 1
// after the divide.
void Matrix_BuildPerspective(float* out, float w, float h, float znear, float zfar) {
    if (w == 0.0f || h == 0.0f || znear == zfar) {
        Matrix_Identity(out);
        return;
    }
    Zero(out);
    out[0] = 2 * znear / w;
    out[5] = 2 * znear / h;
    out[10] = zfar / (zfar - znear);
    out[11] = 1;
    out[14] = -znear * zfar / (zfar - znear);
}

void Matrix_BuildOrtho(float* out, float w, float h, float znear, float zfar) {
    if (w == 0.0f || h == 0.0f || znear == zfar) {
        Matrix_Identity(out);
        return;
    }
    Zero(out);
    out[0] = 2 / w;
    out[5] = 2 / h;
    // Depth is linear, (z - znear) / (zfar - znear), and w stays 1, so distance doesn't shrink
    // anything.
    out[10] = 1 / (zfar - znear);
    out[14] = znear / (znear - zfar);
    out[15] = 1;
}

void Matrix_BuildTranslation(float* out, float x, float y, float z) {
    Matrix_Identity(out);
    out[12] = x;
    out[13] = y;
    out[14] = z;
}

void Matrix_BuildScaling(float* out, float x, float y, float z) {
    Zero(out);
    out[0] = x;
    out[5] = y;
    out[10] = z;
    out[15] = 1;
}

bool Matrix_Invert(float m[16]) {
    double a[16], inv[16];
    // The cofactors read the copy, since m is overwritten in place; doubles limit the rounding in
    // the triple products.
    for (int i = 0; i < 16; ++i) a[i] = m[i];
    // Each inv element is a signed 3 x 3 determinant, stored already transposed, so dividing by
    // the determinant is the one step left.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Expands along the first row: inv[0], inv[4], inv[8] and inv[12] are the cofactors of a[0] to
    // a[3].
    double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    if (det == 0.0) return false;
    for (int i = 0; i < 16; ++i) m[i] = float(inv[i] / det);
    return true;
}

// The angles are radians. On a row vector the turn about y by b acts first, then x by a, then z by
// c, with the signs of Matrix_BuildRotationAxis. The scales multiply whole columns after that, and
// the translation row is left unscaled.
void Matrix_BuildFromTransform(float* out, float x, float y, float z, float a, float b, float c, float sx, float sy,
                               float sz) {
    float sa = float(std::sin(double(a))), ca = float(std::cos(double(a)));
    float sb = float(std::sin(double(b))), cb = float(std::cos(double(b)));
    float sc = float(std::sin(double(c))), cc = float(std::cos(double(c)));
    const float m[16] = {
        (cc * cb - sb * sa * sc) * sx, (sb * sa * cc + sc * cb) * sy, -sb * ca * sz, 0,
        -sc * ca * sx,                 cc * ca * sy,                  sa * sz,       0,
        (sa * sc * cb + cc * sb) * sx, (sc * sb - sa * cc * cb) * sy, cb * ca * sz,  0,
        x,                             y,                             z,             1,
    };
    std::memcpy(out, m, sizeof(m));
}
