// Transforms, the view and cull areas, the 2D drawing depth and the legacy 3D state.
#pragma once

#include <cstdint>

// Declares the shared transform state and the calls that change it. The first three slots are
// inputs set through GR_D3D_SetTransform; the last two are products it recomputes, so they must
// not be written separately. Code that changes g_Transform directly bypasses the batch flush and
// the device update. Call GR_Transform_Reset before the first use.
enum { kSlotView = 0, kSlotProjection = 1, kSlotWorld = 2, kSlotWorldView = 3, kSlotWorldViewProj = 4 };

struct GRArea {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct GRTransformState {
    // Row-vector matrices, with the translation in elements 12 to 14.
    float slots[5][16];
    float viewX = 0, viewY = 0, viewW = 0, viewH = 0, viewAngle = 0;
    // The view's bounding box before the world matrix is undone; cullArea is derived from it.
    GRArea viewArea;
    GRArea cullArea;
    // While true, cullArea is out of date; GR_UpdateCullArea clears it.
    bool cullStale = true;
    // Read when a projection is set, to size the half-pixel shift; a zero size skips the shift on
    // that axis.
    int vpX = 0, vpY = 0, vpW = 0, vpH = 0;
    int projectionKind = 1;  // 0 perspective, 1 orthographic
    float zNear = 1.0f, zFar = 32000.0f;
    // A sign multiplied into the projection height; it takes effect at the next projection.
    int yFlip = 1;
    bool halfPixel = true;
    float pixelSizeX = 1.0f, pixelSizeY = 1.0f;
    int orthoFlag = 0;
    bool mode3D = false;
    // Held within -16000 to 16000 by F_D3DSetDepth.
    float depth = 0.0f;
    float worldStack[51][16];
    // Index of the last saved matrix; -1 means the stack is empty.
    int worldTop = -1;
};
extern GRTransformState g_Transform;

void GR_Transform_Reset();
void GR_D3D_GetTransform(int slot, float out[16]);
void GR_D3D_SetTransform(int slot, const float m[16]);
void GR_D3D_SetViewport(int x, int y, int w, int h);
void GR_D3D_SetView(float x, float y, float w, float h, float angle);
void GR_SetViewArea(float x, float y, float w, float h, float angle);
void GR_InvalidateCullArea();
void GR_UpdateCullArea();
void F_D3DSetDepth(float depth);
bool GR_D3D_Set3DMode(bool on);
void GR_SetPerspective(bool on);
void GR_SetZTest(bool on);
void GR_SetZWrite(bool on);
void GR_SetLighting(bool on);
void GR_SetCulling(bool on);
void GR_SetShading(bool smooth);
void GR_SetFog(bool on, uint32_t colour, int start, int end);
void GR_ApplyFogRange();
int GR_D3D_FogCaps();

void GR_D3D_SetProjection(float fx, float fy, float fz, float tx, float ty, float tz, float ux, float uy, float uz);
void GR_D3D_SetProjectionExt(float fx, float fy, float fz, float tx, float ty, float tz, float ux, float uy, float uz,
                             float angle, float aspect, float znear, float zfar);
void GR_D3D_SetProjectionOrtho(float x, float y, float w, float h, float angle);
void GR_D3D_SetProjectionPerspective(float x, float y, float w, float h, float angle);

void GR_World_SetIdentity();
void GR_World_SetTranslation(float x, float y, float z);
void GR_World_SetScaling(float x, float y, float z);
void GR_World_SetRotationX(float degrees);
void GR_World_SetRotationY(float degrees);
void GR_World_SetRotationZ(float degrees);
void GR_World_SetRotationAxis(float x, float y, float z, float degrees);
void GR_World_AddTranslation(float x, float y, float z);
void GR_World_AddScaling(float x, float y, float z);
void GR_World_AddRotationX(float degrees);
void GR_World_AddRotationY(float degrees);
void GR_World_AddRotationZ(float degrees);
void GR_World_AddRotationAxis(float x, float y, float z, float degrees);
void GR_World_StackClear();
bool GR_World_StackEmpty();
bool GR_World_StackPush();
bool GR_World_StackPop();
bool GR_World_StackTop();
bool GR_World_StackDiscard();
void GR_D3D_TransformVertex(float* x, float* y, float* z);
