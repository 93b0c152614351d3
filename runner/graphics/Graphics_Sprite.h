// Sprite and background drawing: frame choice, culling against the visible area, and the texture drawers.
#pragma once

#include <cstdint>

// Declares the drawing calls for sprites and backgrounds, which only need pointers to the two
// classes. Sprite calls accept any frame number and wrap it; a null sprite or background draws
// nothing.
class CSprite;
class CBackground;

// Wraps into the range from 0 up to modulus, so -30 with 360 gives 330; a modulus of zero or less
// returns value as it is.
float FloatWrap(float value, float modulus);

// Sprite drawers (angles in degrees, colours 0xBBGGRR).
void Sprite_Draw(CSprite* s, int32_t frame, float x, float y, float xs, float ys, float angle, int32_t colour,
                 float alpha);
// Drawn at scale 1, unrotated and untinted, with the sprite's origin at (x, y).
void Sprite_DrawSimple(CSprite* s, int32_t frame, float x, float y);
// Here (x, y) is the corner of the w by h target; the origin is ignored.
void Sprite_DrawStretched(CSprite* s, int32_t frame, float x, float y, float w, float h, int32_t colour, float alpha);
void Sprite_DrawPart(CSprite* s, int32_t frame, float left, float top, float w, float h, float x, float y, float xs,
                     float ys, int32_t colour, float alpha);
void Sprite_DrawGeneral(CSprite* s, int32_t frame, float left, float top, float w, float h, float x, float y,
                        float xs, float ys, float angle, int32_t c1, int32_t c2, int32_t c3, int32_t c4, float alpha);
// Needs texture-page entries; other sprites draw nothing.
void Sprite_DrawPos(CSprite* s, int32_t frame, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                    float y4, int32_t colour, float alpha);
void Sprite_DrawTiled(CSprite* s, int32_t frame, float x, float y, float xs, float ys, bool htiled, bool vtiled,
                      float left, float top, float w, float h, int32_t colour, float alpha);

// Background drawers (the background's texture-page item, else its texture id).
void Background_Draw(CBackground* b, float x, float y);
void Background_DrawExt(CBackground* b, float x, float y, float xs, float ys, float angle, int32_t colour,
                        float alpha);
// Does nothing unless w and h are above zero.
void Background_DrawStretched(CBackground* b, float x, float y, float w, float h, int32_t colour, float alpha);
void Background_DrawPart(CBackground* b, float left, float top, float w, float h, float x, float y, float xs,
                         float ys, int32_t colour, float alpha);
// Never culled, unlike the sprite form.
void Background_DrawGeneral(CBackground* b, float left, float top, float w, float h, float x, float y, float xs,
                            float ys, float angle, int32_t c1, int32_t c2, int32_t c3, int32_t c4, float alpha);
void Background_DrawTiled(CBackground* b, float x, float y, float xs, float ys, bool htiled, bool vtiled, float left,
                          float top, float w, float h, int32_t colour, float alpha);
