// Test skeleton "hero": three bones, slots with region attachments, a three-point box, two skins, two events
// and a 1.5 s walk with event keys; its atlas and a 16 x 16 page (torso red, hand green, torso2 blue).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/builder/FormWriter.h"

namespace skeltest {

// y grows upwards in the data: the body bone sits 10 pixels above the root.
inline const char* const kHeroJson = R"({
  "skeleton": {"hash": "test"},
  "bones": [
    {"name": "root"},
    {"name": "body", "parent": "root", "length": 20, "y": 10},
    {"name": "arm", "parent": "body", "x": 10}
  ],
  "slots": [
    {"name": "body", "bone": "body", "attachment": "torso"},
    {"name": "arm", "bone": "arm", "attachment": "hand"},
    {"name": "hitbox", "bone": "root", "attachment": "box"}
  ],
  "skins": {
    "default": {
      "body": {"torso": {"width": 8, "height": 8}},
      "arm": {"hand": {"width": 4, "height": 4}},
      "hitbox": {"box": {"type": "boundingbox", "vertices": [-10, 0, 10, 0, 0, 20]}}
    },
    "alt": {
      "body": {"torso2": {"path": "torso2", "width": 8, "height": 8}}
    }
  },
  "events": {
    "step": {"int": 3, "string": "thud"},
    "blank": {}
  },
  "animations": {
    "walk": {
      "bones": {"body": {"rotate": [{"time": 0, "angle": 0}, {"time": 1.5, "angle": 90}]}},
      "events": [{"time": 0.5, "name": "step"}, {"time": 1.0, "name": "blank", "float": 2.5},
                 {"time": 1.25, "name": "step", "string": "clank"}]
    },
    "idle": {
      "bones": {"arm": {"translate": [{"time": 0, "x": 0, "y": 0}, {"time": 0.5, "x": 5, "y": 0}]}}
    }
  }
})";

inline const char* const kHeroAtlas = R"(
hero.png
size: 16,16
format: RGBA8888
filter: Nearest,Nearest
repeat: none
torso
  rotate: false
  xy: 0, 0
  size: 8, 8
  orig: 8, 8
  offset: 0, 0
  index: -1
hand
  rotate: false
  xy: 8, 0
  size: 4, 4
torso2
  xy: 0, 8
  size: 8, 8
)";

// Opaque colours as the page stores them (0xAABBGGRR for the encoder).
constexpr uint32_t kTorsoRgba = 0xFF0000FFu, kHandRgba = 0xFF00FF00u, kTorso2Rgba = 0xFFFF0000u;

inline std::vector<uint8_t> HeroPng() {
  zbb::Image img;
  img.w = img.h = 16;
  img.px.assign(256, 0);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      uint32_t c = 0;
      if (x < 8 && y < 8) c = kTorsoRgba;
      else if (x >= 8 && x < 12 && y < 4) c = kHandRgba;
      else if (x < 8 && y >= 8) c = kTorso2Rgba;
      img.px[size_t(y * 16 + x)] = c;
    }
  std::vector<uint8_t> png;
  zbb::EncodePng(img, png);
  return png;
}

}  // namespace skeltest
