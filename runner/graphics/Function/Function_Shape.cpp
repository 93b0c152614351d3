// Shape, colour, blend, clear, primitive and pixel-reading built-ins.
#include <cmath>

#include "runner/assets/Path_Main.h"
#include "runner/graphics/Function/Graphics_Builtins.h"
#include "runner/graphics/Graphics_Colour.h"
#include "runner/graphics/Graphics_Draw.h"
#include "runner/graphics/Graphics_Surface.h"
#include "runner/graphics/Graphics_Texture.h"
#include "runner/graphics_api/ColourConvert.h"
#include "runner/graphics_api/Graphics_DisplayM.h"
#include "runner/graphics_api/RenderStateManager.h"
#include "runner/graphics_api/TexturesM.h"
#include "runner/graphics_api/Transforms.h"

using namespace grb;

namespace {

// Script functions for draw colour, blending, clearing, shapes, primitives and reading pixels
// back. Nearly all are thin adapters that convert arguments by position and hand them to the
// drawing or render-state layer, which holds the state between calls; a few store global flags
// directly. ReadPixelAt does the most work here, mapping a room position through the current view
// to a pixel of the drawing target. Function_Shape_Init registers everything from kTable, where
// British and American spellings share one function.
GR_BUILTIN(F_DrawSetColour) { GR_UNUSED; GR_Draw_SetColour(I(args, argc, 0)); }
// The top byte is masked off so that scripts see a plain 24-bit colour.
GR_BUILTIN(F_DrawGetColour) { GR_UNUSED; SetReal(result, double(GR_Draw_GetColour() & 0xFFFFFFu)); }
GR_BUILTIN(F_DrawSetAlpha) { GR_UNUSED; GR_Draw_SetAlpha(F(args, argc, 0)); }
GR_BUILTIN(F_DrawGetAlpha) { GR_UNUSED; SetReal(result, GR_Draw_GetAlpha()); }

GR_BUILTIN(F_MakeColour) {
    GR_UNUSED;
    SetReal(result, double(GR_MakeColour(I(args, argc, 0), I(args, argc, 1), I(args, argc, 2))));
}

GR_BUILTIN(F_MakeColourHSV) {
    GR_UNUSED;
    ColourTriple hsv;
    // Components wrap to a byte instead of being clamped: 256 becomes 0, 300 becomes 44 and -1
    // becomes 255.
    hsv.b[0] = uint8_t(I(args, argc, 0));
    hsv.b[1] = uint8_t(I(args, argc, 1));
    hsv.b[2] = uint8_t(I(args, argc, 2));
    SetReal(result, double(HSVToColour(hsv)));
}

// Red is the low byte of a script colour, green the next and blue the third. For 0x332211 the
// three getters give 17, 34 and 51. The signed remainder is what keeps -1 as -1.
GR_BUILTIN(F_ColourGetRed) { GR_UNUSED; SetReal(result, double(I(args, argc, 0) % 256)); }
// Shifted with the sign kept, so that -1 gives -1 for every channel.
GR_BUILTIN(F_ColourGetGreen) { GR_UNUSED; SetReal(result, double((I(args, argc, 0) >> 8) % 256)); }
GR_BUILTIN(F_ColourGetBlue) { GR_UNUSED; SetReal(result, double((I(args, argc, 0) >> 16) % 256)); }
// The hue, saturation and value getters read bytes 0, 1 and 2 of the triple, the same order in
// which F_MakeColourHSV fills it.
GR_BUILTIN(F_ColourGetHue) { GR_UNUSED; SetReal(result, double(ColourToHSV(uint32_t(I(args, argc, 0))).b[0])); }
GR_BUILTIN(F_ColourGetSaturation) { GR_UNUSED; SetReal(result, double(ColourToHSV(uint32_t(I(args, argc, 0))).b[1])); }
GR_BUILTIN(F_ColourGetValue) { GR_UNUSED; SetReal(result, double(ColourToHSV(uint32_t(I(args, argc, 0))).b[2])); }

GR_BUILTIN(F_MergeColour) {
    GR_UNUSED;
    // The third argument is the merge amount; F_DrawHealthbar uses the same helper with 0.5 for
    // its middle colour.
    SetReal(result, double(MergeColour(uint32_t(I(args, argc, 0)), uint32_t(I(args, argc, 1)), F(args, argc, 2))));
}

// Goes through the exported F_DrawSetBlendMode, so scripts and C++ callers take the same path.
GR_BUILTIN(F_DrawSetBlendModeB) { GR_UNUSED; F_DrawSetBlendMode(I(args, argc, 0)); }
GR_BUILTIN(F_DrawSetBlendModeExt) {
    GR_UNUSED;
    GR_SetBlendFactors(uint32_t(I(args, argc, 0)), uint32_t(I(args, argc, 1)));
}
GR_BUILTIN(F_DrawSetColourWriteEnable) {
    GR_UNUSED;
    GR_SetColourWriteEnable(B(args, argc, 0), B(args, argc, 1), B(args, argc, 2), B(args, argc, 3));
}
GR_BUILTIN(F_DrawSetAlphaTest) {
    GR_UNUSED;
    // Without a graphics device the request is dropped, not remembered for later.
    if (g_GfxDevice) GR_SetAlphaTest(B(args, argc, 0));
}
GR_BUILTIN(F_DrawGetAlphaTest) { GR_UNUSED; SetReal(result, GR_GetAlphaTest() ? 1.0 : 0.0); }
GR_BUILTIN(F_DrawSetAlphaTestRef) { GR_UNUSED; GR_SetAlphaTestRef(uint32_t(I(args, argc, 0))); }
GR_BUILTIN(F_DrawGetAlphaTestRef) { GR_UNUSED; SetReal(result, double(GR_GetAlphaTestRef())); }

// The clear takes the script colour with the alpha byte on top.
GR_BUILTIN(F_DrawClear) { GR_UNUSED; GR_Draw_Clear((uint32_t(I(args, argc, 0)) & 0xFFFFFFu) | 0xFF000000u); }
GR_BUILTIN(F_DrawClearAlpha) {
    GR_UNUSED;
    // The colour's own top byte is cleared because alpha arrives as a separate argument here,
    // unlike F_DrawClear, which forces it to full.
    GR_Draw_ClearAlpha(uint32_t(I(args, argc, 0)) & 0xFFFFFFu, F(args, argc, 1));
}
// Stores the flag and nothing more; no drawing or flushing happens at the time of the call. The
// same goes for the other global switches set below.
GR_BUILTIN(F_DrawEnableDrawEvent) { GR_UNUSED; g_DrawEventsEnabled = B(args, argc, 0); }
GR_BUILTIN(F_DrawEnableSwfAA) { GR_UNUSED; g_SwfAAEnabled = B(args, argc, 0); }
GR_BUILTIN(F_DrawSetSwfAALevel) {
    GR_UNUSED;
    float l = F(args, argc, 0);
    // Clamped to the range 0 to 1: -0.5 is stored as 0, 1.7 as 1 and 0.3 unchanged, so the getter
    // may return a different number from the one that was set.
    g_SwfAALevel = l < 0 ? 0.0f : l > 1 ? 1.0f : l;
}
GR_BUILTIN(F_DrawGetSwfAALevel) { GR_UNUSED; SetReal(result, g_SwfAALevel); }
GR_BUILTIN(F_ShaderEnableCornerId) { GR_UNUSED; g_CornerIdMode = B(args, argc, 0); }

// ---- shapes ----

GR_BUILTIN(F_DrawPoint) { GR_UNUSED; GR_Draw_Point(F(args, argc, 0), F(args, argc, 1)); }
// The coloured variants in this group take their colours after the coordinates, which moves any
// trailing flag to a higher index than in the plain form.
GR_BUILTIN(F_DrawPointColour) { GR_UNUSED; GR_Draw_PointColour(F(args, argc, 0), F(args, argc, 1), I(args, argc, 2)); }
GR_BUILTIN(F_DrawLine) {
    GR_UNUSED;
    GR_Draw_Line(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3));
}
GR_BUILTIN(F_DrawLineWidth) {
    GR_UNUSED;
    // The fifth argument is the width. In the coloured form it keeps that place and the two
    // colours follow it.
    GR_Draw_LineWidth(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), F(args, argc, 4));
}
GR_BUILTIN(F_DrawLineColour) {
    GR_UNUSED;
    GR_Draw_LineColour(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), I(args, argc, 4),
                       I(args, argc, 5));
}
GR_BUILTIN(F_DrawLineWidthColour) {
    GR_UNUSED;
    GR_Draw_LineWidthColour(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), F(args, argc, 4),
                            I(args, argc, 5), I(args, argc, 6));
}
GR_BUILTIN(F_DrawRectangle) {
    GR_UNUSED;
    GR_Draw_Rectangle(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), B(args, argc, 4));
}
GR_BUILTIN(F_DrawRectangleColour) {
    GR_UNUSED;
    // Four separate colours sit at indices 4 to 7, so the flag that F_DrawRectangle reads at 4 is
    // read at 8 here.
    GR_Draw_RectangleColour(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), I(args, argc, 4),
                            I(args, argc, 5), I(args, argc, 6), I(args, argc, 7), B(args, argc, 8));
}
GR_BUILTIN(F_DrawRoundRect) {
    GR_UNUSED;
    // The plain form has no radius arguments and fixes both at 10; the ext form takes them from
    // the script.
    GR_Draw_RoundRect(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), 10, 10,
                      B(args, argc, 4));
}
// Registered with 5 arguments but called with 7: missing ones read as undefined (0 after the report).
GR_BUILTIN(F_DrawRoundRectExt) {
    GR_UNUSED;
    GR_Draw_RoundRect(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), F(args, argc, 4),
                      F(args, argc, 5), Positive(args, argc, 6));
}
GR_BUILTIN(F_DrawRoundRectColour) {
    GR_UNUSED;
    // Uses the same fixed radii of 10 as F_DrawRoundRect, so the plain and coloured forms have
    // matching corners.
    GR_Draw_RoundRectColour(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), 10, 10,
                            I(args, argc, 4), I(args, argc, 5), B(args, argc, 6));
}
GR_BUILTIN(F_DrawRoundRectColourExt) {
    GR_UNUSED;
    GR_Draw_RoundRectColour(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), F(args, argc, 4),
                            F(args, argc, 5), I(args, argc, 6), I(args, argc, 7), B(args, argc, 8));
}
GR_BUILTIN(F_DrawTriangle) {
    GR_UNUSED;
    // The flag goes through Positive here, while F_DrawTriangleColour reads its flag with B.
    GR_Draw_Triangle(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), F(args, argc, 4),
                     F(args, argc, 5), Positive(args, argc, 6));
}
GR_BUILTIN(F_DrawTriangleColour) {
    GR_UNUSED;
    // Three coordinate pairs fill indices 0 to 5, one colour per corner fills 6 to 8, and the flag
    // comes last at 9.
    GR_Draw_TriangleColour(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), F(args, argc, 4),
                           F(args, argc, 5), I(args, argc, 6), I(args, argc, 7), I(args, argc, 8), B(args, argc, 9));
}
GR_BUILTIN(F_DrawCircle) {
    GR_UNUSED;
    GR_Draw_Circle(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), B(args, argc, 3));
}
GR_BUILTIN(F_DrawCircleColour) {
    GR_UNUSED;
    // Two colours are passed on, in script order, between the radius and the flag.
    GR_Draw_CircleColour(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), I(args, argc, 3), I(args, argc, 4),
                         B(args, argc, 5));
}
GR_BUILTIN(F_DrawEllipse) {
    GR_UNUSED;
    GR_Draw_Ellipse(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), B(args, argc, 4));
}
GR_BUILTIN(F_DrawEllipseColour) {
    GR_UNUSED;
    GR_Draw_EllipseColour(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), I(args, argc, 4),
                          I(args, argc, 5), B(args, argc, 6));
}
GR_BUILTIN(F_DrawArrow) {
    GR_UNUSED;
    GR_Draw_Arrow(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), F(args, argc, 4));
}
GR_BUILTIN(F_DrawButton) {
    GR_UNUSED;
    GR_Draw_Button(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), B(args, argc, 4));
}
GR_BUILTIN(F_DrawHealthbar) {
    GR_UNUSED;
    int32_t minc = I(args, argc, 6), maxc = I(args, argc, 7);
    // The script gives just the two end colours; the middle one is their merge at 0.5. The drawer
    // takes three colours, in the order minimum, middle, maximum.
    int32_t mid = int32_t(MergeColour(uint32_t(minc), uint32_t(maxc), 0.5f));
    GR_Draw_Healthbar(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), F(args, argc, 4),
                      I(args, argc, 5), minc, mid, maxc, I(args, argc, 8), B(args, argc, 9), B(args, argc, 10));
}

GR_BUILTIN(F_DrawPath) {
    GR_UNUSED;
    CPath* p = Path_Data(I(args, argc, 0));
    // A missing path is reported and nothing is drawn; p must not be used past this point when
    // null.
    if (!p) {
        GR_ReportError("Trying to drawn non-existing path.");
        return;
    }
    // The path's own drawer: a line strip of its points, where they lie when absolute.
    bool absolute = B(args, argc, 3);
    // With absolute set, draw_path(p, 100, 50, true) becomes Draw(0, 0, true), and the x and y
    // arguments are not even converted. Without it the call is Draw(100, 50, false).
    p->Draw(absolute ? 0.0f : F(args, argc, 1), absolute ? 0.0f : F(args, argc, 2), absolute);
}

GR_BUILTIN(F_DrawSetCirclePrecision) { GR_UNUSED; GR_Draw_SetCirclePrecision(I(args, argc, 0)); }

// Passes -1 where the textured form passes a texture handle. A primitive is built over several
// script calls: begin, then one call for each vertex, then F_DrawPrimitiveEnd.
GR_BUILTIN(F_DrawPrimitiveBegin) { GR_UNUSED; GR_Prim_Begin(I(args, argc, 0), -1); }
GR_BUILTIN(F_DrawPrimitiveBeginTexture) { GR_UNUSED; GR_Prim_Begin(I(args, argc, 0), Arg_GetPtr(args, argc, 1)); }
GR_BUILTIN(F_DrawVertex) { GR_UNUSED; GR_Prim_Vertex(F(args, argc, 0), F(args, argc, 1)); }
GR_BUILTIN(F_DrawVertexColour) {
    GR_UNUSED;
    // Colour and alpha are given per vertex here; F_DrawVertex passes neither.
    GR_Prim_VertexColour(F(args, argc, 0), F(args, argc, 1), I(args, argc, 2), F(args, argc, 3));
}
GR_BUILTIN(F_DrawVertexTexture) {
    GR_UNUSED;
    GR_Prim_VertexTexture(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3));
}
GR_BUILTIN(F_DrawVertexTextureColour) {
    GR_UNUSED;
    // Position comes first, then the texture coordinates, then colour and alpha.
    GR_Prim_VertexTextureColour(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3),
                                I(args, argc, 4), F(args, argc, 5));
}
GR_BUILTIN(F_DrawPrimitiveEnd) { GR_UNUSED; GR_Prim_End(); }

// Room position to a pixel of the drawing target through the current view.
uint32_t ReadPixelAt(float x, float y) {
    const GRTransformState& t = g_Transform;
    // Target pixels per room unit, with 1 as the fallback for a view of zero size. With a view 320
    // wide at viewX 100 and a port 640 wide at vpX 0, the scale is 2 and x = 110 lands on pixel
    // (110 - 100) * 2 = 20. Rounding down, not toward zero, keeps positions just left of or above
    // the port from sliding onto its first pixel.
    float sx = t.viewW != 0 ? float(t.vpW) / t.viewW : 1.0f, sy = t.viewH != 0 ? float(t.vpH) / t.viewH : 1.0f;
    // The view's port may sit anywhere in the target (views other than the first).
    int px = t.vpX + int(std::floor((x - t.viewX) * sx)), py = t.vpY + int(std::floor((y - t.viewY) * sy));
    // Only the low side is tested here; the target size is handed to the reader along with the
    // position. The result 0 looks the same as a black pixel with a zero top byte.
    if (px < 0 || py < 0) return 0;
    DeviceTexture* target = GR_D3D_CurrentTarget(0);
    // Sizes come from the bound target when there is one, else from the back buffer, else 0 when
    // there is no device.
    int bw = target ? target->width : (g_GfxDevice ? g_GfxDevice->BackBufferWidth() : 0);
    int bh = target ? target->height : (g_GfxDevice ? g_GfxDevice->BackBufferHeight() : 0);
    // Asks for a single pixel. The sizes are passed by address but not looked at again afterwards.
    int w = 1, h = 1;
    uint32_t* block = GR_D3D_ReadScreenPixels(bw, bh, px, py, &w, &h);
    if (!block) return 0;
    // The pixel has to be copied out before the block is released. This function owns the block
    // and must free it on each path where it is not null.
    uint32_t p = block[0];
    GR_FreePixelBlock(block);
    // Red and blue are exchanged to match script colours, where red is the low byte.
    return Colour_SwapRedBlue(p);
}

// Keeps all 32 bits, so a pixel of 0xFF332211 comes back as 4281541137. A double holds any 32-bit
// value exactly.
GR_BUILTIN(F_DrawGetPixelExt) { GR_UNUSED; SetReal(result, double(ReadPixelAt(F(args, argc, 0), F(args, argc, 1)))); }
GR_BUILTIN(F_DrawGetPixel) {
    GR_UNUSED;
    // The same pixel without its top byte: 0xFF332211 comes back as 3351057.
    SetReal(result, double(ReadPixelAt(F(args, argc, 0), F(args, argc, 1)) & 0xFFFFFFu));
}

// One script name and its handler. The type sits in the unnamed namespace, so it does not clash
// with the Entry used for the shader functions.
struct Entry {
    const char* name;
    TRoutine fn;
    int32_t argc;
};

// Aliases are separate rows that point at one handler, so a change to an argument count has to be
// made in both spellings. The table has static storage, so the name pointers stay valid after
// registration.
const Entry kTable[] = {
    {"draw_set_colour", F_DrawSetColour, 1}, {"draw_set_color", F_DrawSetColour, 1},
    {"draw_get_colour", F_DrawGetColour, 0}, {"draw_get_color", F_DrawGetColour, 0},
    {"draw_set_alpha", F_DrawSetAlpha, 1}, {"draw_get_alpha", F_DrawGetAlpha, 0},
    {"make_colour", F_MakeColour, 3}, {"make_color", F_MakeColour, 3},
    {"make_colour_rgb", F_MakeColour, 3}, {"make_color_rgb", F_MakeColour, 3},
    {"make_colour_hsv", F_MakeColourHSV, 3}, {"make_color_hsv", F_MakeColourHSV, 3},
    {"colour_get_red", F_ColourGetRed, 1}, {"color_get_red", F_ColourGetRed, 1},
    {"colour_get_green", F_ColourGetGreen, 1}, {"color_get_green", F_ColourGetGreen, 1},
    {"colour_get_blue", F_ColourGetBlue, 1}, {"color_get_blue", F_ColourGetBlue, 1},
    {"colour_get_hue", F_ColourGetHue, 1}, {"color_get_hue", F_ColourGetHue, 1},
    {"colour_get_saturation", F_ColourGetSaturation, 1}, {"color_get_saturation", F_ColourGetSaturation, 1},
    {"colour_get_value", F_ColourGetValue, 1}, {"color_get_value", F_ColourGetValue, 1},
    {"merge_colour", F_MergeColour, 3}, {"merge_color", F_MergeColour, 3},
    {"draw_set_blend_mode", F_DrawSetBlendModeB, 1}, {"draw_set_blend_mode_ext", F_DrawSetBlendModeExt, 2},
    {"draw_set_colour_write_enable", F_DrawSetColourWriteEnable, 4},
    {"draw_set_color_write_enable", F_DrawSetColourWriteEnable, 4},
    {"draw_set_alpha_test", F_DrawSetAlphaTest, 1}, {"draw_get_alpha_test", F_DrawGetAlphaTest, 0},
    {"draw_set_alpha_test_ref_value", F_DrawSetAlphaTestRef, 1},
    {"draw_get_alpha_test_ref_value", F_DrawGetAlphaTestRef, 0},
    {"draw_clear", F_DrawClear, 1}, {"draw_clear_alpha", F_DrawClearAlpha, 2},
    {"draw_enable_drawevent", F_DrawEnableDrawEvent, 1}, {"draw_enable_swf_aa", F_DrawEnableSwfAA, 1},
    {"draw_set_swf_aa_level", F_DrawSetSwfAALevel, 1}, {"draw_get_swf_aa_level", F_DrawGetSwfAALevel, 0},
    {"shader_enable_corner_id", F_ShaderEnableCornerId, 1},
    {"draw_point", F_DrawPoint, 2}, {"draw_point_colour", F_DrawPointColour, 3},
    {"draw_point_color", F_DrawPointColour, 3}, {"draw_line", F_DrawLine, 4},
    {"draw_line_width", F_DrawLineWidth, 5}, {"draw_line_colour", F_DrawLineColour, 6},
    {"draw_line_color", F_DrawLineColour, 6}, {"draw_line_width_colour", F_DrawLineWidthColour, 7},
    {"draw_line_width_color", F_DrawLineWidthColour, 7}, {"draw_rectangle", F_DrawRectangle, 5},
    {"draw_rectangle_colour", F_DrawRectangleColour, 9}, {"draw_rectangle_color", F_DrawRectangleColour, 9},
    {"draw_roundrect", F_DrawRoundRect, 5}, {"draw_roundrect_ext", F_DrawRoundRectExt, 5},
    {"draw_roundrect_colour", F_DrawRoundRectColour, 7}, {"draw_roundrect_color", F_DrawRoundRectColour, 7},
    {"draw_roundrect_colour_ext", F_DrawRoundRectColourExt, 7},
    {"draw_roundrect_color_ext", F_DrawRoundRectColourExt, 7},
    {"draw_triangle", F_DrawTriangle, 7}, {"draw_triangle_colour", F_DrawTriangleColour, 10},
    {"draw_triangle_color", F_DrawTriangleColour, 10}, {"draw_circle", F_DrawCircle, 4},
    {"draw_circle_colour", F_DrawCircleColour, 6}, {"draw_circle_color", F_DrawCircleColour, 6},
    {"draw_ellipse", F_DrawEllipse, 5}, {"draw_ellipse_colour", F_DrawEllipseColour, 7},
    {"draw_ellipse_color", F_DrawEllipseColour, 7}, {"draw_arrow", F_DrawArrow, 5},
    {"draw_button", F_DrawButton, 5}, {"draw_healthbar", F_DrawHealthbar, 11}, {"draw_path", F_DrawPath, 4},
    {"draw_set_circle_precision", F_DrawSetCirclePrecision, 1},
    {"draw_primitive_begin", F_DrawPrimitiveBegin, 1}, {"draw_primitive_begin_texture", F_DrawPrimitiveBeginTexture, 2},
    {"draw_vertex", F_DrawVertex, 2}, {"draw_vertex_colour", F_DrawVertexColour, 4},
    {"draw_vertex_color", F_DrawVertexColour, 4}, {"draw_vertex_texture", F_DrawVertexTexture, 4},
    {"draw_vertex_texture_colour", F_DrawVertexTextureColour, 6},
    {"draw_vertex_texture_color", F_DrawVertexTextureColour, 6}, {"draw_primitive_end", F_DrawPrimitiveEnd, 0},
    {"draw_getpixel_ext", F_DrawGetPixelExt, 2}, {"draw_getpixel", F_DrawGetPixel, 2},
};

} // namespace

// Lets C++ code build a colour through the same call as the script's make_colour, without wrapping
// the arguments in RValues.
int32_t F_MakeColourRGB(int32_t r, int32_t g, int32_t b) { return GR_MakeColour(r, g, b); }

void F_DrawSetBlendMode(int32_t mode) { GR_SetBlendMode(mode); }

// Scripts can find these functions by name only after this has run.
void Function_Shape_Init() {
    for (const Entry& e : kTable) Function_Add(e.name, e.fn, e.argc, 1);
}
