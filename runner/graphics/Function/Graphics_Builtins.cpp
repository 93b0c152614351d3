// Result helpers shared by the drawing built-ins, and the registration of all their families.
#include "runner/graphics/Function/Graphics_Builtins.h"

#include "runner/assets/Runner_Form.h"
#include "runner/core/Code/Run_Room.h"
#include "runner/graphics/Graphics_Draw.h"

namespace {
// Reads the global at each call, so the default room source follows room changes.
CRoom* RunRoom() { return g_CurrentRoom; }
} // namespace

GRCurrentRoomFn g_GR_CurrentRoom = RunRoom;
CInstance* g_GR_DrawingInstance = nullptr;
bool g_DrawEventsEnabled = true;
bool g_SwfAAEnabled = false;
float g_SwfAALevel = 1.0f;

namespace grb {
// The old value is cleared before it is overwritten, since plain assignment would bypass
// RValue_Clear and whatever it does for the value held.
void SetReal(RValue& r, double v) {
    RValue_Clear(&r);
    r = RValue_Real(v);
}
void SetBool(RValue& r, bool v) {
    RValue_Clear(&r);
    r = RValue_Bool(v);
}
void SetPtr(RValue& r, intptr_t p) {
    RValue_Clear(&r);
    r.ptr = reinterpret_cast<void*>(p);
    r.flags = 0;
    r.kind = VALUE_PTR;
}
void CreateArrayOfReals(RValue& r, int n, const double* values) {
    RValue_Clear(&r);
    // Runs from the last element down, so the first write already reaches the final length. With n
    // at 0 nothing is written and r stays cleared, not an array.
    for (int i = n - 1; i >= 0; --i) {
        RValue* e = RValue_ArrayElementForWrite(&r, i);
        if (e) *e = RValue_Real(values[i]);
    }
}
} // namespace grb

void Function_Graphics_Init() {
    // The defaults are set before any drawing family registers.
    Graphics_InitDefaults();
    Function_Sprite_Draw_Init();
    Function_Shape_Init();
    Function_Texture_Init();
    Function_Tile_Init();
    Function_Surface_Init();
    Function_Shader_Init();
    Function_Camera_Init();
    Function_Tilemap_Init();
    Function_Text_Init();
    Function_Font_Init();
}

void Function_DisplayBuiltins_Init() {
    Function_Matrix_Init(g_Header.version2);
    // The GPU state family exists only with the version-2 flag; the matrix and 3D families receive
    // the flag and choose for themselves.
    if (g_Header.version2) Function_GPU_Init();
    Function_Display_Init();
    Function_D3D_Init(g_Header.version2);
}
