// Save games as an older program wrote them, word by word: the tests' older saves are files of the older
// form, not saves of this program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace oldersave {

// Bytes in the little-endian items of the older program's save buffer.
struct Bytes {
  std::vector<uint8_t> bytes;
  template <class T>
  void Put(T v) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    bytes.insert(bytes.end(), p, p + sizeof v);
  }
  void I32(int32_t v) { Put(v); }
  void F32(float v) { Put(v); }
  void Text(const std::string& t) {
    bytes.insert(bytes.end(), t.begin(), t.end());
    bytes.push_back(0);
  }
  void Real(double d) {
    I32(0);  // a number
    Put(d);
  }
  void Mark(const char* four) { bytes.insert(bytes.end(), four, four + 4); }
  // A block: its mark, its length, then its bytes.
  void Block(const char* mark, const Bytes& body) {
    Mark(mark);
    I32(int32_t(body.bytes.size()));
    bytes.insert(bytes.end(), body.bytes.begin(), body.bytes.end());
  }
};

// An instance of the first room as the older program saved it.
struct Instance {
  int32_t id = 0, object = 0;
  float x = 0;
  bool persistent = false;
  bool hasVariables = false;  // the older program's instances had variables when the data declared any
  std::vector<double> variables;
};

inline void PutInstance(Bytes& o, const Instance& i) {
  for (int32_t v : {i.id, 0, i.object, -1}) o.I32(v);  // id, deactivated, object, sprite
  for (float f : {0.f, 1.f, 1.f, 1.f, 0.f, 1.f}) o.F32(f);  // image index, speed, scales, angle, alpha
  o.Put<uint32_t>(0xFFFFFF);
  o.I32(-1);  // mask
  o.F32(0);   // depth
  o.I32(0);   // precise
  // x, y, start, previous, direction, speed, friction, gravity direction, gravity, hspeed, vspeed
  for (float f : {i.x, 0.f, i.x, 0.f, i.x, 0.f, 0.f, 0.f, 0.f, 270.f, 0.f, 0.f, 0.f}) o.F32(f);
  for (int32_t v : {int32_t(i.x), int32_t(i.x), 0, 0}) o.I32(v);  // box
  for (int32_t v : {1, 0, i.persistent ? 1 : 0}) o.I32(v);        // visible, solid, persistent
  for (int a = 0; a < 12; ++a) o.I32(-1);
  o.I32(0);   // marked
  o.I32(-1);  // path
  for (float f : {0.f, 0.f, 0.f, 1.f, 0.f}) o.F32(f);
  o.I32(0);  // path end action
  o.F32(0);
  o.F32(0);
  o.I32(-1);  // time line
  for (float f : {0.f, 0.f, 1.f}) o.F32(f);
  for (int32_t v : {0, 0, 0, -1}) o.I32(v);  // running, loop, outside, layer
  if (!i.hasVariables) return;
  o.I32(int32_t(i.variables.size()));
  for (double d : i.variables) o.Real(d);
}

// A whole save of a game of `rooms` rooms in its first, as the older program wrote it: the header (score
// 77), the globals record, no camera, the rooms block with the first room's state holding the instances (the
// last instance id 100003), and the virtual keys; `afterKeys` is what the program wrote after the keys for a
// while (blocks of variables added by name).
inline std::vector<uint8_t> Save(const std::vector<double>& globals, const std::vector<Instance>& instances,
                                 const Bytes& afterKeys = {}, int32_t rooms = 2) {
  Bytes o;
  for (int32_t v : {851, 0, 0, -1, 0, 77, 0, 0}) o.I32(v);  // mark, game id, room, change, transition, score
  o.Text("");
  o.I32(3);  // lives
  o.I32(0);
  o.Text("");
  o.Put<double>(100);  // health
  o.I32(0);
  o.Text("");
  for (int32_t v : {-1, 5, 1}) o.I32(v);  // cursor, step, draw events
  o.I32(int32_t(globals.size()));
  for (double d : globals) o.Real(d);
  o.I32(10000);
  for (int k = 0; k < 10000; ++k) o.I32(0);
  o.I32(0);  // cameras
  for (int32_t v : {rooms, 100003, 10000000, 1}) o.I32(v);  // rooms, last ids, the first present
  o.Text("");
  for (int32_t v : {640, 480, 30, 0}) o.I32(v);
  o.Put<uint32_t>(0);
  o.I32(1);
  o.Text("");
  for (int b = 0; b < 8; ++b) {
    for (int32_t v : {0, 0, -1}) o.I32(v);
    o.F32(0);
    o.F32(0);
    o.I32(1);
    o.I32(1);
    for (float f : {0.f, 0.f, 1.f, 1.f}) o.F32(f);
    o.I32(0xFFFFFF);
    o.F32(1);
  }
  o.I32(0);  // views off
  for (int v = 0; v < 8; ++v) {
    for (int32_t w : {0, 0, 0, 640, 480, 0, 0, 640, 480}) o.I32(w);
    o.F32(0);
    for (int32_t w : {32, 32, -1, -1, -1, -1, -1}) o.I32(w);
  }
  o.I32(0);  // tiles
  o.I32(0);  // layers
  o.I32(int32_t(instances.size()));
  for (const Instance& i : instances) PutInstance(o, i);
  o.I32(0);  // deactivated
  for (int32_t r = 1; r < rooms; ++r) o.I32(0);  // the others absent
  o.I32(851);
  o.I32(128);
  for (int16_t k = 0; k < 128; ++k) {
    o.Put<int16_t>(0);
    o.Put<int16_t>(k);
    for (int w = 0; w < 10; ++w) o.I32(0);
  }
  o.bytes.insert(o.bytes.end(), afterKeys.bytes.begin(), afterKeys.bytes.end());
  return o.bytes;
}

}  // namespace oldersave
