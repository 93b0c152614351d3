// The light table and the device lights, material and ambient colour the legacy 3D layer sets.
#include "runner/graphics_api/Lights.h"

#include <cmath>
#include <cstring>

#include "runner/graphics_api/Graphics_DisplayM.h"
#include "runner/graphics_api/Transforms.h"
#include "runner/graphics_api/ColourConvert.h"

// Keeps a table of eight lights plus the ambient colour and lighting switch, and passes changes on
// to the device. Each setter writes the table first and touches the device only if one exists, so
// settings made earlier stay in the table alone. GR_Light_Get answers from the table, never from
// the device. Light indices wrap with & 7, so 9 means light 1.
GRLightTable g_Lights;

namespace {

// Red is in the low byte: 0x0000FF gives 1, 0, 0. The colour's top byte is ignored and alpha is 1.
void ColourFloats(int32_t colour, float out[4]) {
    out[0] = float(colour & 0xFF) / 255.0f;
    out[1] = float((colour >> 8) & 0xFF) / 255.0f;
    out[2] = float((colour >> 16) & 0xFF) / 255.0f;
    out[3] = 1.0f;
}

void SetDeviceLight(int index, const zb::gfx::Light& light) {
    if (g_GfxDevice) g_GfxDevice->SetLight(index, light);
}

// Defined after g_Lights, so the table exists before this start-up reset fills it.
struct ResetAtStart {
    ResetAtStart() { GR_Light_Reset(); }
} s_ResetAtStart;

} // namespace

void GR_Light_Reset() {
    std::memset(&g_Lights, 0, sizeof g_Lights);
    g_Lights.ambient = 0xFFFFFFFFu;
}

void GR_Light_DefineAmbient(int32_t colour) {
    g_Lights.ambient = uint32_t(colour);
    if (!g_GfxDevice) return;
    zb::gfx::Material m;
    // A white material leaves the colours of the lights and the ambient unchanged.
    for (int k = 0; k < 4; ++k) m.diffuse[k] = m.ambient[k] = m.specular[k] = 1.0f;
    m.power = 1.0f;
    g_GfxDevice->SetMaterial(m);
    g_GfxDevice->SetRenderState(zb::gfx::RS_AMBIENT, Colour_SwapRedBlue(uint32_t(colour)));
}

void GR_Light_DefineDirection(int index, float dx, float dy, float dz, int32_t colour) {
    index &= 7;
    float len = std::sqrt(dx * dx + dy * dy + dz * dz);
    float inv = 1.0f / len;
    float n[3] = {dx * inv, dy * inv, dz * inv};
    g_Lights.kind[index] = 0;
    for (int k = 0; k < 4; ++k) g_Lights.posRange[index][k] = 0.0f;
    // The table holds the reversed unit vector, pointing towards the light, while the device gets
    // the original direction: (0, 0, 2) is stored with z = -1 and sent with z = 1.
    for (int k = 0; k < 3; ++k) g_Lights.direction[index][k] = -n[k];
    g_Lights.direction[index][3] = 1.0f;
    ColourFloats(colour, g_Lights.colour[index]);
    zb::gfx::Light light;
    light.type = zb::gfx::LightType::Directional;
    for (int k = 0; k < 3; ++k) {
        light.diffuse[k] = g_Lights.colour[index][k];
        light.direction[k] = n[k];
    }
    light.diffuse[3] = 0.0f;
    SetDeviceLight(index, light);
}

void GR_Light_DefinePoint(int index, float x, float y, float z, float range, int32_t colour) {
    index &= 7;
    g_Lights.kind[index] = 1;
    const float pr[4] = {x, y, z, range};
    for (int k = 0; k < 4; ++k) {
        g_Lights.posRange[index][k] = pr[k];
        g_Lights.direction[index][k] = 0.0f;
    }
    ColourFloats(colour, g_Lights.colour[index]);
    zb::gfx::Light light;
    light.type = zb::gfx::LightType::Point;
    for (int k = 0; k < 3; ++k) {
        light.diffuse[k] = g_Lights.colour[index][k];
        light.position[k] = pr[k];
        light.direction[k] = 0.0f;
    }
    light.diffuse[3] = 0.0f;
    light.range = range;
    light.attenuation[0] = 1.0f;
    // The linear term is the reciprocal of the range, 0.005 for 200; the test avoids dividing by
    // zero.
    light.attenuation[1] = range > 0.0f ? 1.0f / range : 0.0f;
    SetDeviceLight(index, light);
}

void GR_Light_Enable(int index, bool on) {
    index &= 7;
    // Separate from the definitions, which leave this flag alone.
    g_Lights.enabled[index] = on ? 1.0f : 0.0f;
    if (g_GfxDevice) g_GfxDevice->LightEnable(index, on);
}

void GR_Light_SetLighting(bool on) {
    g_Lights.lighting = on ? 1 : 0;
    GR_SetLighting(on);
}

void GR_Light_Get(int index, double out[7]) {
    index &= 7;
    out[0] = g_Lights.enabled[index];
    out[1] = g_Lights.kind[index];
    // A point light gives position and range; a directional one gives the stored, reversed
    // direction and 1.
    const float* p = g_Lights.kind[index] == 1 ? g_Lights.posRange[index] : g_Lights.direction[index];
    for (int k = 0; k < 4; ++k) out[2 + k] = p[k];
    uint32_t word = 0;
    for (int k = 0; k < 4; ++k) word |= (uint32_t(int32_t(g_Lights.colour[index][k] * 255.0f)) & 0xFF) << (8 * k);
    out[6] = double(word);
}
