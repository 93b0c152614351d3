// Registration of the legacy 3D built-ins, the lights and the script vertex formats and buffers.
#include "runner/graphics/Function/Graphics_Builtins.h"

void Function_D3D_Init(bool version2) {
    (void)version2;
    Function_VertexFormat_Init();
    Function_VertexBuffer_Init();
}
