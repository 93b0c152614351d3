// Start-up and shutdown of the drawing layer.
#include "runner/graphics/Graphics_Init.h"

#include "runner/graphics/Graphics_Draw.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/Graphics_Layers.h"
#include "runner/graphics/Graphics_Shader.h"
#include "runner/graphics/Graphics_Support.h"
#include "runner/graphics/Graphics_Surface.h"
#include "runner/graphics/Graphics_Texture.h"
#include "runner/graphics_api/Graphics_DisplayM.h"

void GR_Graphics_Start() {
    GR_Texture_ClearTable();
    GR_Frame_Reset();
    Graphics_InitDefaults();
}

void GR_Graphics_Shutdown() {
    CLayerManager::ResetGlobals();
    Shader_Clear();
    g_CameraManager.Free();
    g_DefaultCameraId = -1;  // the next game has no default camera until its data makes one
    GR_Surface_UnwindStack();
    GR_Surface_FreeAll();
    GR_Texture_FreeAll();
}
