// Draw colour and alpha, circle precision, the primitive shapes and the primitive builder.
#pragma once

#include <cstdint>

// Draw colour in device ARGB with the alpha byte on top; the alpha byte alone.
extern uint32_t g_DrawColour;
extern int32_t g_DrawAlphaByte;
extern int32_t g_CirclePrecision;

void Graphics_InitDefaults();
void GR_Draw_SetColour(int32_t colour);
void GR_Draw_SetAlpha(float alpha);
uint32_t GR_Draw_GetColour();
// The game's default colour (its data's "@@DrawColour"): set as the draw colour too; reset restores it.
void GR_Draw_SetDefaultColour(int32_t colour);
void GR_Draw_ResetToDefaultColour();
float GR_Draw_GetAlpha();
int32_t GR_MakeColour(int32_t r, int32_t g, int32_t b);
// Colour words are script colours with the alpha byte on top (0xAABBGGRR).
void GR_Draw_Clear(uint32_t colourWord);
void GR_Draw_ClearAlpha(uint32_t colourWord, float alpha);
void GR_Draw_SetCirclePrecision(int32_t steps);

void GR_Draw_Point(float x, float y);
void GR_Draw_PointColour(float x, float y, int32_t colour);
void GR_Draw_Line(float x1, float y1, float x2, float y2);
void GR_Draw_LineColour(float x1, float y1, float x2, float y2, int32_t c1, int32_t c2);
void GR_Draw_LineWidth(float x1, float y1, float x2, float y2, float width);
void GR_Draw_LineWidthColour(float x1, float y1, float x2, float y2, float width, int32_t c1, int32_t c2);
void GR_Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline);
void GR_Draw_TriangleColour(float x1, float y1, float x2, float y2, float x3, float y3, int32_t c1, int32_t c2,
                            int32_t c3, bool outline);
void GR_Draw_Rectangle(float x1, float y1, float x2, float y2, bool outline);
void GR_Draw_RectangleColour(float x1, float y1, float x2, float y2, int32_t c1, int32_t c2, int32_t c3, int32_t c4,
                             bool outline);
void GR_Draw_EllipseGeneral(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, bool outline);
void GR_Draw_Ellipse(float x1, float y1, float x2, float y2, bool outline);
void GR_Draw_EllipseColour(float x1, float y1, float x2, float y2, int32_t c1, int32_t c2, bool outline);
void GR_Draw_Circle(float x, float y, float r, bool outline);
void GR_Draw_CircleColour(float x, float y, float r, int32_t c1, int32_t c2, bool outline);
void GR_Draw_RoundRectGeneral(float x1, float y1, float x2, float y2, float xr, float yr, uint32_t centre,
                              uint32_t edge, bool outline);
void GR_Draw_RoundRect(float x1, float y1, float x2, float y2, float xr, float yr, bool outline);
void GR_Draw_RoundRectColour(float x1, float y1, float x2, float y2, float xr, float yr, int32_t c1, int32_t c2,
                             bool outline);
void GR_Draw_Arrow(float x1, float y1, float x2, float y2, float size);
void GR_Draw_Button(float x1, float y1, float x2, float y2, bool up);
void GR_Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, int32_t back, int32_t minc, int32_t midc,
                       int32_t maxc, int32_t direction, bool showBack, bool showBorder);

// Primitive builder (textures below 16385 are texture ids; larger values are texture-page items).
void GR_Prim_Begin(int32_t kind, intptr_t texture);
void GR_Prim_Vertex(float x, float y);
void GR_Prim_VertexColour(float x, float y, int32_t colour, float alpha);
void GR_Prim_VertexTexture(float x, float y, float u, float v);
void GR_Prim_VertexTextureColour(float x, float y, float u, float v, int32_t colour, float alpha);
void GR_Prim_End();
int32_t GR_Prim_Count();
