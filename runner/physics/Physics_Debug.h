// Debug drawing of the physics world and of one instance's fixtures and joints with the drawing primitives, in pixels.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>

class CPhysicsWorld;
class CPhysicsObject;

class CPhysicsDebugRender : public b2Draw {
 public:
  explicit CPhysicsDebugRender(CPhysicsWorld* world) : world(world) {}
  void DrawPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) override;
  void DrawSolidPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) override;
  void DrawCircle(const b2Vec2& centre, float radius, const b2Color& colour) override;
  void DrawSolidCircle(const b2Vec2& centre, float radius, const b2Vec2& axis, const b2Color& colour) override;
  void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& colour) override;
  void DrawTransform(const b2Transform& xf) override;
  void DrawPoint(const b2Vec2& p, float size, const b2Color& colour) override;

 private:
  float PixelsPerMetre() const;
  CPhysicsWorld* world;
};

// The library flags selected by the script's debug flags (only the low 8 bits count).
uint32_t Physics_DebugFlags(uint32_t scriptFlags);
// The draw colour of a library colour: each component x 256, truncated, low 8 bits.
int32_t Physics_DebugColour(const b2Color& colour);
// Draws the whole world with the flags given, then sets the renderer's flags back to 0.
void Physics_DrawWorld(CPhysicsWorld* world, uint32_t scriptFlags);
// The object's fixtures, then its joints, in the current draw colour.
void Physics_DrawObject(CPhysicsObject* object, float pixelsPerMetre);
