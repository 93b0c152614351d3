// Paths: control points, the derived polyline, positions along it, and the path table.
#pragma once

#include <cstdint>
#include <vector>

#include "runner/assets/Form_Reader.h"

struct PathPoint {
  float x, y, speed;
};
struct PathPolyPoint {
  float x, y, speed, distance;
};

class CPath {
 public:
  virtual ~CPath() = default;
  bool LoadFromChunk(FormView& form, uint64_t record);
  void Clear();
  void Assign(const CPath& other);
  int32_t AddPoint(float x, float y, float speed);
  void InsertPoint(int32_t index, float x, float y, float speed);
  void ChangePoint(int32_t index, float x, float y, float speed);
  void DeletePoint(int32_t index);
  PathPoint GetPoint(int32_t index) const;
  void GetPosition(float t, float* x, float* y, float* speed) const;
  // One component of GetPosition each.
  float XPosition(float t) const;
  float YPosition(float t) const;
  float SpeedPosition(float t) const;
  float GetLength() const { return length; }
  float GetTime() const { return time; }
  int32_t GetNumber() const { return int32_t(points.size()); }
  int32_t GetKind() const { return kind; }
  bool GetClosed() const { return closed; }
  int32_t GetPrecision() const { return precision; }
  void SetKind(int32_t k);
  void SetClosed(bool c);
  void SetPrecision(int32_t p);
  void Reverse();
  void Shift(float dx, float dy);
  void Center(float* cx, float* cy) const;
  void Mirror();
  void Flip();
  void Rotate(float degrees);
  void Rescale(float xs, float ys);
  void Append(const CPath* other);
  const std::vector<PathPolyPoint>& Polyline() const { return poly; }
  // The strip's vertices (x, y pairs) for drawing at (x, y); absolute uses the points as they are.
  std::vector<float> DrawVertices(float x, float y, bool absolute) const;
  // Draws the path as a line strip in the current draw colour.
  void Draw(float x, float y, bool absolute) const;

 private:
  void Rebuild();
  void Subdivide(int32_t depth, PathPoint a, PathPoint b, PathPoint c);
  void Emit(const PathPoint& p) { poly.push_back({p.x, p.y, p.speed, 0}); }

  std::vector<PathPoint> points;
  std::vector<PathPolyPoint> poly;
  int32_t kind = 0;
  bool closed = true;
  int32_t precision = 4;
  float length = 0;
  float time = 0;
};

bool Path_Load(FormView& form, uint64_t chunk, uint32_t length);
void Path_FreeTable();
int32_t Path_Number();
bool Path_Exists(int32_t index);
const char* Path_Name(int32_t index);
CPath* Path_Data(int32_t index);
int32_t Path_Find(const char* name);
int32_t Path_New();
int32_t Path_Duplicate(int32_t index);
// False for a bad source or destination; assigning a path to itself is reported as an error.
bool Path_Assign(int32_t destination, int32_t source);
bool Path_Delete(int32_t index);
