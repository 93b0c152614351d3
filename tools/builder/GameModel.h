// In-memory model of a game-data file before it is written.
#pragma once

#include <cstdint>
#include <string>
#include <optional>
#include <utility>
#include <vector>

namespace zbb {

// One RGBA picture (pixels as 0xAABBGGRR, row by row).
struct Image {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  uint32_t At(int x, int y) const { return px[size_t(y) * w + x]; }
};

// The usage-statistics block of a version-2 header: the enable word, a zero word and the game identifier.
struct UsageStats {
  uint32_t enable = 1;
  uint8_t gameId[16] = {};
};

struct Header {
  uint8_t debug = 1;
  uint8_t version = 16;
  std::string name = "MorvelEditor";
  std::string config = "Default";
  std::string displayName = "MorvelEditor";
  uint32_t lastInstanceId = 100000;
  uint32_t lastTileId = 10000000;
  uint32_t gameId = 0;
  uint32_t major = 1;          // 2 or more: version-2 game data, read by the version-2 runtime
  float gameSpeed = 60.0f;     // version 2: frames per second, after the room order
  std::optional<UsageStats> usage;  // version 2: written after the game speed when set
  int32_t width = 384, height = 216;
  uint32_t infoFlags = 0x8D0;
  uint64_t featureFlags = 4;  // bit 2: gamepads are scanned
  uint32_t steamAppId = 0;    // word 30; 0: the game does not use Steam
  std::vector<int32_t> roomOrder;  // empty: rooms in index order
};

struct Options {
  uint64_t flags = 0xCC7A24;  // bit 2 (new audio) on
  uint32_t windowColour = 0;  // word 5
  std::vector<std::pair<std::string, std::string>> constants = {
      {"@@SleepMargin", "0"}, {"@@DrawColour", "4294967295"}};
};

struct Sprite {
  std::string name;
  int w = 1, h = 1, xo = 0, yo = 0;
  int bbox[4] = {0, 0, 0, 0};  // left, top, right, bottom
  bool bboxGiven = false;
  int bboxMode = 0;
  int collisionKind = 1;  // 1 precise, 2 rotated rectangle, 0 rectangle
  std::string maskKind = "precise";
  bool transparent = true, smooth = false, preload = true;
  std::vector<Image> frames;
  int kind = 0;                   // 0 bitmap; 1 vector and 2 skeleton write an extended record
  std::vector<uint8_t> kindData;  // kinds 1 and 2: the record's data after the kind word (SpriteKinds.h)
};

struct Background {
  std::string name;
  bool transparent = false, smooth = false, preload = true;
  Image image;  // w == 0: no texture entry
};

struct PathPoint { float x, y, speed; };
struct Path {
  std::string name;
  int kind = 0;
  bool closed = false;
  int precision = 4;
  std::vector<PathPoint> points;
};

struct Script {
  std::string name;
  int32_t code = -1;
};

struct TimelineMoment { int32_t time; int32_t code; };
struct Timeline {
  std::string name;
  std::vector<TimelineMoment> moments;
};

struct Event {
  int type = 0, subtype = 0;
  int32_t code = -1;
};

struct Object {
  std::string name;
  int32_t sprite = -1, mask = -1, depth = 0, parent = -100;
  bool visible = true, solid = false, persistent = false;
  std::vector<Event> events;
};

struct RoomBackground {
  bool visible = false, foreground = false;
  int32_t index = -1, x = 0, y = 0;
  bool htile = true, vtile = true;
  int32_t hspeed = 0, vspeed = 0;
  bool stretch = false;
};
struct RoomView {
  bool visible = false;
  int32_t x = 0, y = 0, w = 640, h = 480, px = 0, py = 0, pw = 640, ph = 480;
  int32_t hborder = 32, vborder = 32, hspeed = -1, vspeed = -1, follow = -1;
};
struct RoomInstance {
  int32_t x = 0, y = 0, object = -1, id = 0, code = -1;
  float xscale = 1, yscale = 1;
  uint32_t colour = 0xFFFFFFFF;
  float rotation = 0;
  int32_t preCode = -1;
};
struct RoomTile {
  int32_t x = 0, y = 0, bg = -1, left = 0, top = 0, w = 0, h = 0, depth = 0, id = 0;
  float xscale = 1, yscale = 1;
  uint32_t colour = 0xFFFFFFFF;
};
// A layer record of a room of record version 2: type 1 background, 2 instances, 3 assets, 4 tilemap;
// any other type writes the head only.
struct RoomLayerSprite {
  std::string name;
  int32_t sprite = -1, x = 0, y = 0;
  float xscale = 1, yscale = 1;
  uint32_t colour = 0xFFFFFFFF;
  float speed = 1;
  int32_t speedType = 0;
  float index = 0, angle = 0;
};
struct RoomLayer {
  std::string name;  // empty: no name
  int32_t id = 0, type = 0, depth = 0;
  float x = 0, y = 0, hspeed = 0, vspeed = 0;
  bool visible = true;
  // Background (type 1).
  bool bgVisible = true, bgForeground = false, bgHTile = false, bgVTile = false, bgStretch = false;
  int32_t bgSprite = -1;
  uint32_t bgColour = 0xFFFFFFFF;
  float bgIndex = 0, bgSpeed = 1;
  int32_t bgSpeedType = 0;
  std::vector<int32_t> instanceIds;        // type 2
  std::vector<RoomTile> tiles;             // type 3
  std::vector<RoomLayerSprite> sprites;    // type 3
  int32_t tileset = -1, mapW = 0, mapH = 0;  // type 4
  std::vector<uint32_t> cells;             // type 4, mapW x mapH
};

struct Room {
  std::string name, caption;
  int32_t w = 640, h = 480, speed = 30;
  bool persistent = false;
  uint32_t colour = 0;
  bool showColour = true;
  int32_t code = -1;
  uint16_t flags = 0;
  RoomBackground bgs[8];
  RoomView views[8];
  std::vector<RoomInstance> instances;
  std::vector<RoomTile> tiles;
  bool physics = false;  // the room has a physics world
  float gravityX = 0, gravityY = 10, pixelsToMetres = 0.1f;
  int16_t recordVersion = 0;     // 2 or more: the record carries the layer list below
  std::vector<RoomLayer> layers;
};

struct Sound {
  std::string name;
  std::string ext = ".ogg";
  std::string file;
  uint32_t kind = 103;
  float volume = 1.0f;
  int32_t group = 0;
  std::string recipe;
  std::vector<uint8_t> data;  // encoded file bytes (may be empty)
};

// An extension package whose files name the functions (scripts or extension functions) run when the game starts
// and ends; the packages written here carry no callable functions.
struct ExtensionFile { std::string fileName, initFunction, finalFunction; };
struct Extension {
  std::string name;
  std::vector<ExtensionFile> files;
};

// A font record: its glyph image goes on a texture page; glyph rectangles are on that image.
struct GameFontGlyph { uint16_t code; int16_t x, y, w, h, shift, offset; };
struct GameFont {
  std::string name, fontName;
  int32_t size = 12;
  bool bold = false, italic = false;
  int32_t first = 32, last = 127, charset = 0, antialias = 0;  // antialias 0: none written
  float scaleX = 1.0f, scaleY = 1.0f;
  Image image;
  std::vector<GameFontGlyph> glyphs;  // ascending code
};

struct Shader {
  std::string name;
  uint32_t type = 1;
  std::string sources[8];
  std::vector<std::string> attributes;
};

// A bytecode operand that names a variable: the loader writes the variable's id into it.
// `at` is the byte offset of the instruction in its body; scope -1 instance, -5 global,
// -7 local, -6 a name the runner resolves (built-in variables).
struct BytecodeVariableRef {
  uint32_t at;
  std::string name;
  int32_t scope;
  int32_t slot;
};
// A call operand that names a function (script, extension or built-in).
struct BytecodeFunctionRef {
  uint32_t at;
  std::string name;
};
// A string push: the operand becomes the string's index in the string table.
struct BytecodeStringRef {
  uint32_t at;
  std::string text;
};
// One code entry carrying bytecode (the instruction words, little-endian).
struct BytecodeBody {
  std::string name;
  std::vector<uint8_t> code;
  int32_t argCount = 0;
  int32_t flags = 0;  // the top 3 bits of the argument word
  std::vector<std::string> locals;
  std::string localsName;  // name of its code-locals record; empty: the entry's own name
  std::vector<BytecodeVariableRef> variables;
  std::vector<BytecodeFunctionRef> functions;
  std::vector<BytecodeStringRef> strings;
};

// One variable-table entry of the link record: id >= 0 game variable, -1 built-in.
struct LinkVariable { std::string name; int32_t id; };

struct Game {
  Header header;
  Options options;
  std::vector<Sprite> sprites;
  std::vector<Background> backgrounds;
  std::vector<Path> paths;
  std::vector<Script> scripts;
  std::vector<int32_t> globalInit;  // GLOB code indices
  std::vector<Timeline> timelines;
  std::vector<Object> objects;
  std::vector<Room> rooms;
  std::vector<Sound> sounds;
  std::vector<std::string> audioGroups;
  std::vector<Shader> shaders;
  std::vector<GameFont> fonts;
  std::vector<Extension> extensions;
  // Version-2 data: the second word of each texture page's record, by page (missing: 0).
  std::vector<uint32_t> textureWords;
  // Link record tables made from the same sources.
  std::vector<std::string> codeNames;
  std::vector<LinkVariable> variables;
  int32_t globalCount = 0, instanceCount = 0;
  std::vector<std::string> functions;
  // Bytecode entries, in code-index order (empty: the game carries no bytecode), and the names
  // of the game's global and instance variables they use.
  std::vector<BytecodeBody> bytecode;
  std::vector<std::string> bytecodeGlobals;
  std::vector<std::string> bytecodeInstanceVariables;

  // Scripts' code entries take (self, other, result, argc, args); every other entry (self, other).
  bool CodeIsScript(size_t i) const { return codeNames[i].rfind("zbl_Script_", 0) == 0; }

  // Index of a code entry by name, appending it when new.
  int32_t CodeIndex(const std::string& name) {
    for (size_t i = 0; i < codeNames.size(); ++i)
      if (codeNames[i] == name) return int32_t(i);
    codeNames.push_back(name);
    return int32_t(codeNames.size() - 1);
  }
};

}  // namespace zbb
