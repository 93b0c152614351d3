// The game's shaders as pixel programs of the device, chosen by the shader's name.
#pragma once

#include "platform/gfx/GfxDevice.h"

struct ShaderRecord;

// The effect a shader name stands for.
enum class NativeEffect { None, Invert, Water, Bloom, Blur };
NativeEffect ShaderEffect_ForName(const char* name);

// The device program that runs a compiled shader's effect for every pixel drawn while it is
// current (an empty program for none). The program reads the record's uniforms while drawing.
zb::gfx::PixelProgram ShaderEffect_Program(const ShaderRecord* s);
