// Debug drawing: the library's draw callbacks and an instance's own fixtures and joints, in pixels.
#include "runner/physics/Physics_Debug.h"

#include <cmath>

#include "runner/graphics/Graphics_Draw.h"
#include "runner/physics/Physics_Joint.h"
#include "runner/physics/Physics_Object.h"
#include "runner/physics/Physics_World.h"

namespace {

// Draws physics data with the game's drawing primitives, in two ways. For a whole world, Box2D
// calls the CPhysicsDebugRender overrides during DebugDraw with positions in metres, and they set
// the colour and multiply by the pixels per metre of the world's scale. For one object,
// Physics_DrawObject walks the body's fixtures and joints itself, with a factor from its caller
// and the colour already set.
void Colour(const b2Color& c) { GR_Draw_SetColour(Physics_DebugColour(c)); }

void Line(const b2Vec2& a, const b2Vec2& b, float k) { GR_Draw_Line(a.x * k, a.y * k, b.x * k, b.y * k); }

// The primitive takes a bounding box: centre (3, 2), radius 1 and k = 10 give 20, 10 to 40, 30.
void Ellipse(const b2Vec2& c, float r, float k, bool outline) {
  GR_Draw_Ellipse((c.x - r) * k, (c.y - r) * k, (c.x + r) * k, (c.y + r) * k, outline);
}

// Rotates the local point first, then moves it: (1, 0) on a body at (5, 5) turned by 90 degrees
// lands on (5, 6).
b2Vec2 BodyPoint(const b2Body* body, const b2Vec2& v) {
  float a = body->GetAngle();
  float c = float(std::cos(double(a))), s = float(std::sin(double(a)));
  const b2Vec2& p = body->GetPosition();
  return b2Vec2(v.x * c - v.y * s + p.x, v.y * c + v.x * s + p.y);
}

void DrawFixtures(const b2Body* body, float k) {
  // Only polygons and circles are drawn; edge and chain fixtures leave no mark.
  for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
    const b2Shape* shape = f->GetShape();
    if (shape->GetType() == b2Shape::e_polygon) {
      auto* poly = static_cast<const b2PolygonShape*>(shape);
      for (int32 i = 0; i < poly->m_count; ++i)
        Line(BodyPoint(body, poly->m_vertices[i]), BodyPoint(body, poly->m_vertices[(i + 1) % poly->m_count]), k);
    } else if (shape->GetType() == b2Shape::e_circle) {
      Ellipse(body->GetPosition(), shape->m_radius, k, true);
    }
  }
}

void DrawJoints(const b2Body* body, float k) {
  for (const b2JointEdge* e = const_cast<b2Body*>(body)->GetJointList(); e; e = e->next) {
    b2Joint* j = e->joint;
    b2Vec2 a = j->GetAnchorA(), b = j->GetAnchorB();
    switch (j->GetType()) {
      case e_revoluteJoint: {
        // The cross is sized in pixels after scaling, so it stays 4 pixels wide at every world
        // scale.
        float x = a.x * k, y = a.y * k;
        GR_Draw_Line(x - 2, y - 2, x + 2, y + 2);
        GR_Draw_Line(x - 2, y + 2, x + 2, y - 2);
        break;
      }
      case e_prismaticJoint: Line(a, body->GetPosition(), k); break;
      case e_distanceJoint: {
        // Ropes are distance joints in this library; they draw nothing, as before.
        const PhysicsJoint* r = PhysicsJoint_FindByJoint(j);
        if (!r || r->kind != PhysicsJointKind::Rope) Line(a, b, k);
        break;
      }
      case e_pulleyJoint: {
        auto* p = static_cast<b2PulleyJoint*>(j);
        // Draws only this body's side of the pulley, then the line between the two ground anchors.
        if (j->GetBodyA() == body) Line(a, p->GetGroundAnchorA(), k);
        else Line(b, p->GetGroundAnchorB(), k);
        Line(p->GetGroundAnchorA(), p->GetGroundAnchorB(), k);
        break;
      }
      default: break;
    }
  }
}

}  // namespace

// Each bit is translated by itself, as the script's values need not match the library's; 1 + 64
// gives shapes and pairs, and bits not tested here select nothing.
uint32_t Physics_DebugFlags(uint32_t scriptFlags) {
  uint32_t f = 0;
  if (scriptFlags & 1) f |= b2Draw::e_shapeBit;
  if (scriptFlags & 2) f |= b2Draw::e_jointBit;
  if (scriptFlags & 4) f |= b2Draw::e_centerOfMassBit;
  if (scriptFlags & 8) f |= b2Draw::e_aabbBit;
  if (scriptFlags & 64) f |= b2Draw::e_pairBit;
  return f;
}

int32_t Physics_DebugColour(const b2Color& c) {
  // 0.5 becomes 128 and 0.9 becomes 230. Infinity and NaN are caught first because converting them
  // to an integer is undefined.
  auto byte = [](float v) { return std::isfinite(v) ? int32_t(int64_t(v * 256.0f) & 0xFF) : 0; };
  return GR_MakeColour(byte(c.r), byte(c.g), byte(c.b));
}

float CPhysicsDebugRender::PixelsPerMetre() const { return 1.0f / world->Scale(); }

void CPhysicsDebugRender::DrawPolygon(const b2Vec2* v, int32 n, const b2Color& colour) {
  Colour(colour);
  float k = PixelsPerMetre();
  // The remainder joins the last vertex back to the first.
  for (int32 i = 0; i < n; ++i) Line(v[i], v[(i + 1) % n], k);
}

void CPhysicsDebugRender::DrawSolidPolygon(const b2Vec2* v, int32 n, const b2Color& colour) {
  Colour(colour);
  if (n < 3) return;
  float k = PixelsPerMetre();
  // A fan from vertex 0, which fills convex shapes only: four vertices give triangles 0-1-2 and
  // 0-2-3.
  for (int32 i = 1; i + 1 < n; ++i)
    GR_Draw_Triangle(v[0].x * k, v[0].y * k, v[i].x * k, v[i].y * k, v[i + 1].x * k, v[i + 1].y * k, false);
}

void CPhysicsDebugRender::DrawCircle(const b2Vec2& centre, float radius, const b2Color& colour) {
  Colour(colour);
  Ellipse(centre, radius, PixelsPerMetre(), true);
}

void CPhysicsDebugRender::DrawSolidCircle(const b2Vec2& centre, float radius, const b2Vec2&, const b2Color& colour) {
  Colour(colour);
  Ellipse(centre, radius, PixelsPerMetre(), false);
}

void CPhysicsDebugRender::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& colour) {
  Colour(colour);
  Line(p1, p2, PixelsPerMetre());
}

void CPhysicsDebugRender::DrawTransform(const b2Transform& xf) {
  float k = PixelsPerMetre();
  const b2Vec2& p = xf.p;
  GR_Draw_SetColour(255);
  // The two axes are the rotation's columns, each 0.4 metres long: 4 pixels at a scale of 0.1.
  Line(p, p + 0.4f * b2Vec2(xf.q.c, xf.q.s), k);
  GR_Draw_SetColour(0xFF0000);
  Line(p, p + 0.4f * b2Vec2(-xf.q.s, xf.q.c), k);
}

// Centres of mass and pair points come as points: a small filled square.
void CPhysicsDebugRender::DrawPoint(const b2Vec2& p, float size, const b2Color& colour) {
  Colour(colour);
  // Only the position is scaled; size is in pixels already, so 5 reaches 2.5 to each side.
  float k = PixelsPerMetre(), h = size * 0.5f;
  GR_Draw_Rectangle(p.x * k - h, p.y * k - h, p.x * k + h, p.y * k + h, false);
}

void Physics_DrawWorld(CPhysicsWorld* world, uint32_t scriptFlags) {
  CPhysicsDebugRender* r = world->DebugRender();
  // The flags must be set before DebugDraw, which reads them to choose what to call back; at 0 it
  // draws nothing.
  r->SetFlags(Physics_DebugFlags(scriptFlags & 0xFF));
  world->World()->DebugDraw();
  r->SetFlags(0);
}

void Physics_DrawObject(CPhysicsObject* object, float pixelsPerMetre) {
  if (!object || !object->body) return;
  DrawFixtures(object->body, pixelsPerMetre);
  DrawJoints(object->body, pixelsPerMetre);
}
