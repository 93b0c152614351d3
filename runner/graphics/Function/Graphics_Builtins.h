// Shared helpers of the drawing built-in families and their registration routines.
#pragma once

#include <cstdint>

#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/RValue.h"
#include "runner/core/Code/Value_Args.h"
#include "runner/graphics/Graphics_Services.h"

class CRoom;

#define GR_BUILTIN(name) void name(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
#define GR_UNUSED (void)result, (void)self, (void)other, (void)argc, (void)args

namespace grb {
inline float F(RValue* a, int32_t n, int k) { return Arg_GetFloat(a, n, k); }
inline int32_t I(RValue* a, int32_t n, int k) { return Arg_GetInt32(a, n, k); }
inline bool B(RValue* a, int32_t n, int k) { return Arg_GetBool(a, n, k); }
// "> 0" flags: read as a real, true above 0.
inline bool Positive(RValue* a, int32_t n, int k) { return Arg_GetReal(a, n, k) > 0.0; }
void SetReal(RValue& r, double v);
void SetBool(RValue& r, bool v);
void SetPtr(RValue& r, intptr_t p);
// A new one-row array holding n reals in order.
void CreateArrayOfReals(RValue& r, int n, const double* values);
} // namespace grb

// The room being run (null when none; by default the core's run room); its size bounds the tiled forms.
using GRCurrentRoomFn = CRoom* (*)();
extern GRCurrentRoomFn g_GR_CurrentRoom;
// The instance being drawn by draw_self (null outside it).
extern CInstance* g_GR_DrawingInstance;
// Draw events enabled (draw_enable_drawevent), vector-sprite antialiasing switch and level.
extern bool g_DrawEventsEnabled;
extern bool g_SwfAAEnabled;
extern float g_SwfAALevel;

void Function_Sprite_Draw_Init();
void Function_Shape_Init();
void Function_Texture_Init();
void Function_Tile_Init();
void Function_Surface_Init();
void Function_Shader_Init();
void Function_Camera_Init();
void Function_Tilemap_Init();
// draw_set_font and the alignments, string_width/height and the draw_text family.
void Function_Text_Init();
// Font properties, fonts from files and sprites, and the font settings.
void Function_Font_Init();
// All drawing families above.
void Function_Graphics_Init();
// The legacy world-transform and blend-switch built-ins only without the version-2 runtime.
void Function_Matrix_Init(bool version2);
// The script matrix stack (version-2 runtime), reset to the identity at depth 0.
void Function_MatrixStack_Init();
void Function_Display_Init();
// Script vertex formats and vertex buffers (both runtimes).
void Function_VertexFormat_Init();
void Function_VertexBuffer_Init();
// Installs the checked vertex writers, submit and freeze (true) or the fast ones (false).
void VertexBuilder_SelectValidating(bool validating);
// The legacy 3D built-ins (without the version-2 runtime), the lights (d3d_ or draw_ names), the
// vertex formats and buffers.
void Function_D3D_Init(bool version2);
// The 3D model built-ins (without the version-2 runtime only).
void Function_Model_Init();
// The light built-ins alone: the d3d_ names without the version-2 runtime, the draw_ names with it.
void Function_Light_Init(bool version2);
// The GPU state built-ins (registered by the version-2 runtime only).
void Function_GPU_Init();
// Matrix, transform, blend-switch, GPU-state, display and window built-ins; called after
// Function_Graphics_Init once the game data's header is read (its version-2 flag picks the families).
void Function_DisplayBuiltins_Init();

// Typed entries for generated code.
void F_DrawSprite(CInstance* self, int32_t sprite, int32_t subimg, float x, float y);
void F_DrawSpriteExt(CInstance* self, int32_t sprite, int32_t subimg, float x, float y, float xs, float ys, float rot,
                     int32_t colour, float alpha);
int32_t F_MakeColourRGB(int32_t r, int32_t g, int32_t b);
void F_DrawSetBlendMode(int32_t mode);
bool F_SurfaceSetTarget(int32_t id);
void F_DrawSetFont(int32_t font);
void F_DrawSetHAlign(int32_t halign);
void F_ShaderSetUniformF(int32_t handle, int count, const float values[4]);
