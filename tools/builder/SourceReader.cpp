// Parser of the asset source files: objects, events, sprites, rooms and the rest.
#include "tools/builder/SourceReader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

namespace zbb {
namespace fs = std::filesystem;
namespace {

struct SourceError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One record line: positional fields and key=value pairs.
struct Line {
  std::string where;
  std::vector<std::string> pos;
  std::map<std::string, std::string> kv;

  [[noreturn]] void Fail(const std::string& what) const { throw SourceError(where + ": " + what); }

  void Allow(std::initializer_list<const char*> keys) const {
    std::set<std::string> ok(keys.begin(), keys.end());
    for (const auto& [k, v] : kv)
      if (!ok.count(k)) Fail("unknown key " + k);
  }
  bool Has(const std::string& k) const { return kv.count(k) != 0; }
  std::string Str(const std::string& k, const std::string& def = "") const {
    auto it = kv.find(k);
    return it == kv.end() ? def : it->second;
  }
  long long Int(const std::string& k, long long def) const {
    auto it = kv.find(k);
    return it == kv.end() ? def : ParseInt(it->second);
  }
  bool Flag(const std::string& k, bool def) const { return Int(k, def ? 1 : 0) != 0; }
  double Real(const std::string& k, double def) const {
    auto it = kv.find(k);
    if (it == kv.end()) return def;
    char* end = nullptr;
    double d = std::strtod(it->second.c_str(), &end);
    if (end == it->second.c_str() || *end) Fail("bad number " + it->second);
    return d;
  }
  long long ParseInt(const std::string& s) const {
    char* end = nullptr;
    long long v = std::strtoll(s.c_str(), &end, 0);
    if (s.empty() || *end) Fail("bad integer " + s);
    return v;
  }
  std::vector<long long> Ints(const std::string& k) const {
    std::vector<long long> out;
    std::stringstream ss(Str(k));
    std::string item;
    while (std::getline(ss, item, ',')) out.push_back(ParseInt(item));
    return out;
  }
};

std::vector<Line> ReadLines(const fs::path& file, bool required) {
  std::vector<Line> lines;
  std::ifstream in(file);
  if (!in) {
    if (required) throw SourceError(file.string() + ": cannot open");
    return lines;
  }
  std::string text;
  int no = 0;
  while (std::getline(in, text)) {
    ++no;
    auto hash = text.find('#');
    if (hash != std::string::npos) text.resize(hash);
    std::stringstream ss(text);
    std::string tok;
    Line l;
    l.where = file.string() + ":" + std::to_string(no);
    while (ss >> tok) {
      auto eq = tok.find('=');
      if (eq == std::string::npos) {
        if (!l.kv.empty()) l.Fail("positional field after key=value: " + tok);
        l.pos.push_back(tok);
      } else {
        std::string k = tok.substr(0, eq);
        if (l.kv.count(k)) l.Fail("duplicate key " + k);
        l.kv[k] = tok.substr(eq + 1);
      }
    }
    if (!l.pos.empty() || !l.kv.empty()) lines.push_back(std::move(l));
  }
  return lines;
}

// Checks "INDEX NAME" records: contiguous unique indices from 0, unique names.
template <class T>
void PlaceIndexed(std::vector<T>& table, const Line& l, T&& item, std::map<std::string, int>& names) {
  if (l.pos.size() != 2) l.Fail("expected INDEX NAME");
  long long idx = l.ParseInt(l.pos[0]);
  if (idx != (long long)table.size()) l.Fail("index " + l.pos[0] + " out of order (expected " + std::to_string(table.size()) + ")");
  if (names.count(l.pos[1])) l.Fail("duplicate name " + l.pos[1]);
  names[l.pos[1]] = int(idx);
  item.name = l.pos[1];
  table.push_back(std::move(item));
}

int Lookup(const Line& l, const std::map<std::string, int>& names, const std::string& v, const char* what) {
  if (v == "-" || v.empty()) return -1;
  auto it = names.find(v);
  if (it == names.end()) l.Fail(std::string("unknown ") + what + " " + v);
  return it->second;
}

uint32_t Hash(const std::string& s) {
  uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

uint32_t Rgba(int r, int g, int b, int a) {
  return uint32_t(r & 255) | uint32_t(g & 255) << 8 | uint32_t(b & 255) << 16 | uint32_t(a & 255) << 24;
}

// Palette picture: "c RRGGBBAA" lines, then "frame" blocks of rows.
std::vector<Image> ReadPalette(const fs::path& file, int w, int h, int frames, const Line& at) {
  std::ifstream in(file);
  if (!in) at.Fail("cannot open picture " + file.string());
  std::map<char, uint32_t> pal;
  std::vector<Image> out;
  std::string text;
  int no = 0;
  Image* cur = nullptr;
  auto where = [&] { return file.string() + ":" + std::to_string(no) + ": "; };
  while (std::getline(in, text)) {
    ++no;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.empty() || text[0] == '#') continue;
    if (text == "frame") {
      out.emplace_back();
      cur = &out.back();
      cur->w = w;
      cur->h = 0;
      continue;
    }
    if (!cur) {
      if (text.size() != 10 || text[1] != ' ') throw SourceError(where() + "palette line must be 'c RRGGBBAA'");
      uint32_t v = uint32_t(std::strtoul(text.substr(2).c_str(), nullptr, 16));
      pal[text[0]] = Rgba(int(v >> 24), int(v >> 16), int(v >> 8), int(v));
      continue;
    }
    if (int(text.size()) != w) throw SourceError(where() + "row is not " + std::to_string(w) + " wide");
    if (cur->h >= h) throw SourceError(where() + "frame has more than " + std::to_string(h) + " rows");
    for (char c : text) {
      auto it = pal.find(c);
      if (it == pal.end()) throw SourceError(where() + "character not in palette: " + std::string(1, c));
      cur->px.push_back(it->second);
    }
    cur->h++;
  }
  if (int(out.size()) != frames) at.Fail(file.string() + " has " + std::to_string(out.size()) + " frames, expected " + std::to_string(frames));
  for (auto& f : out)
    if (f.h != h) at.Fail(file.string() + ": a frame is not " + std::to_string(h) + " rows high");
  return out;
}

std::vector<Image> Art(const fs::path& dir, const std::string& art, int w, int h, int frames, const Line& l) {
  if (w < 1 || h < 1 || w > 4096 || h > 4096) l.Fail("bad picture size");
  if (art.rfind("pal:", 0) == 0) return ReadPalette(dir / "art" / art.substr(4), w, h, frames, l);
  if (art.rfind("gen:", 0) == 0) {
    std::vector<Image> v;
    for (int f = 0; f < frames; ++f) v.push_back(GenerateArt(art.substr(4), w, h, f, frames));
    return v;
  }
  l.Fail("art must be pal:FILE or gen:FAMILY");
}

void BoundingBox(Sprite& s) {
  int l = s.w, t = s.h, r = -1, b = -1;
  for (const auto& f : s.frames)
    for (int y = 0; y < f.h; ++y)
      for (int x = 0; x < f.w; ++x)
        if ((f.At(x, y) >> 24) >= 1) { l = std::min(l, x); t = std::min(t, y); r = std::max(r, x); b = std::max(b, y); }
  if (r < 0) { l = t = r = b = 0; }
  s.bbox[0] = l; s.bbox[1] = t; s.bbox[2] = r; s.bbox[3] = b;
}

const char* const kEventNames[] = {"Create", "Destroy", "Alarm", "Step", "Collision", "Keyboard", "Mouse", "Other",
                                   "Draw", "KeyPress", "KeyRelease", "Trigger", "CleanUp", "Gesture", "PreCreate"};

struct Reader {
  fs::path dir;
  Game& g;
  std::map<std::string, int> objects, sprites, backgrounds, sounds, paths, scripts, timelines, rooms;

  void Sprites() {
    for (const auto& l : ReadLines(dir / "sprites.txt", false)) {
      l.Allow({"w", "h", "frames", "xo", "yo", "bbox", "bboxmode", "mask", "sep", "art", "smooth", "transparent", "preload"});
      Sprite s;
      s.w = int(l.Int("w", 1)); s.h = int(l.Int("h", 1));
      int frames = int(l.Int("frames", 1));
      if (frames < 1 || frames > 1024) l.Fail("bad frame count");
      s.xo = int(l.Int("xo", 0)); s.yo = int(l.Int("yo", 0));
      s.bboxMode = int(l.Int("bboxmode", 0));
      s.maskKind = l.Str("mask", "precise");
      if (s.maskKind == "precise") s.collisionKind = 1;
      else if (s.maskKind == "rotrect") s.collisionKind = 2;
      else if (s.maskKind == "rect" || s.maskKind == "ellipse" || s.maskKind == "diamond") s.collisionKind = 0;
      else l.Fail("unknown mask kind " + s.maskKind);
      s.transparent = l.Flag("transparent", true); s.smooth = l.Flag("smooth", false); s.preload = l.Flag("preload", true);
      if (l.Has("sep")) l.Int("sep", 0);
      s.frames = Art(dir, l.Str("art", "gen:" + (l.pos.size() > 1 ? l.pos[1] : std::string("x"))), s.w, s.h, frames, l);
      if (l.Has("bbox")) {
        auto b = l.Ints("bbox");
        if (b.size() != 4) l.Fail("bbox needs four numbers");
        for (int i = 0; i < 4; ++i) s.bbox[i] = int(b[size_t(i)]);
        s.bboxGiven = true;
      } else {
        BoundingBox(s);
      }
      PlaceIndexed(g.sprites, l, std::move(s), sprites);
    }
  }

  void Backgrounds() {
    for (const auto& l : ReadLines(dir / "backgrounds.txt", false)) {
      l.Allow({"w", "h", "tile", "tw", "th", "art", "transparent", "smooth", "preload"});
      Background b;
      int w = int(l.Int("w", 1)), h = int(l.Int("h", 1));
      l.Int("tile", 0); l.Int("tw", 0); l.Int("th", 0);
      b.transparent = l.Flag("transparent", false); b.smooth = l.Flag("smooth", false); b.preload = l.Flag("preload", true);
      b.image = Art(dir, l.Str("art", "gen:" + (l.pos.size() > 1 ? l.pos[1] : std::string("x"))), w, h, 1, l)[0];
      PlaceIndexed(g.backgrounds, l, std::move(b), backgrounds);
    }
  }

  void Sounds() {
    for (const auto& l : ReadLines(dir / "sounds.txt", false)) {
      l.Allow({"kind", "group", "volume", "synth", "file"});
      Sound s;
      std::string kind = l.Str("kind", "sfx");
      if (kind == "music") s.kind = 102;
      else if (kind == "sfx") s.kind = 103;
      else l.Fail("kind must be sfx or music");
      s.group = int(l.Int("group", 0));
      s.volume = float(l.Real("volume", 1.0));
      s.recipe = l.Str("synth", "");
      s.file = l.Str("file", "");
      PlaceIndexed(g.sounds, l, std::move(s), sounds);
    }
  }

  void Paths() {
    for (const auto& l : ReadLines(dir / "paths.txt", false)) {
      l.Allow({"kind", "closed", "precision", "points"});
      Path p;
      p.kind = int(l.Int("kind", 0)); p.closed = l.Flag("closed", false); p.precision = int(l.Int("precision", 4));
      std::stringstream ss(l.Str("points"));
      std::string pt;
      while (std::getline(ss, pt, ',')) {
        float x, y, sp = 100;
        int n = std::sscanf(pt.c_str(), "%f:%f:%f", &x, &y, &sp);
        if (n < 2) l.Fail("point must be x:y or x:y:speed");
        p.points.push_back({x, y, sp});
      }
      PlaceIndexed(g.paths, l, std::move(p), paths);
    }
  }

  void Scripts() {
    for (const auto& l : ReadLines(dir / "scripts.txt", false)) {
      l.Allow({});
      Script s;
      PlaceIndexed(g.scripts, l, std::move(s), scripts);
    }
    for (auto& s : g.scripts) s.code = g.CodeIndex("zbl_Script_" + s.name);
  }

  void Timelines() {
    std::vector<std::vector<int32_t>> times;
    for (const auto& l : ReadLines(dir / "timelines.txt", false)) {
      l.Allow({"moments"});
      Timeline t;
      std::vector<int32_t> ts;
      for (long long v : l.Ints("moments")) {
        if (!ts.empty() && v <= ts.back()) l.Fail("moments must be in increasing order");
        ts.push_back(int32_t(v));
      }
      times.push_back(ts);
      PlaceIndexed(g.timelines, l, std::move(t), timelines);
    }
    for (size_t i = 0; i < g.timelines.size(); ++i)
      for (int32_t t : times[i])
        g.timelines[i].moments.push_back({t, g.CodeIndex("zbl_Timeline_" + g.timelines[i].name + "_" + std::to_string(t))});
  }

  void Objects() {
    auto lines = ReadLines(dir / "objects.txt", false);
    for (const auto& l : lines) {
      l.Allow({"parent", "sprite", "mask", "depth", "visible", "solid", "persistent"});
      Object o;
      PlaceIndexed(g.objects, l, std::move(o), objects);
    }
    for (const auto& l : lines) {
      Object& o = g.objects[size_t(objects[l.pos[1]])];
      int parent = Lookup(l, objects, l.Str("parent", "-"), "object");
      o.parent = parent < 0 ? -100 : parent;
      o.sprite = Lookup(l, sprites, l.Str("sprite", "-"), "sprite");
      o.mask = Lookup(l, sprites, l.Str("mask", "-"), "sprite");
      o.depth = int32_t(l.Int("depth", 0));
      o.visible = l.Flag("visible", true); o.solid = l.Flag("solid", false); o.persistent = l.Flag("persistent", false);
    }
    for (const auto& l : lines) {  // a parent chain must end
      int at = objects[l.pos[1]], steps = 0;
      while (at >= 0 && steps++ <= int(g.objects.size())) at = g.objects[size_t(at)].parent;
      if (at >= 0) l.Fail("parent chain of " + l.pos[1] + " loops");
    }
    for (const auto& l : ReadLines(dir / "events.txt", false)) {
      l.Allow({});
      if (l.pos.size() != 3) l.Fail("expected OBJECT EVENT SUBTYPE");
      int ob = Lookup(l, objects, l.pos[0], "object");
      if (ob < 0) l.Fail("an event needs an object");
      int type = -1;
      for (int t = 0; t < 15; ++t)
        if (l.pos[1] == kEventNames[t]) type = t;
      if (type < 0) l.Fail("unknown event " + l.pos[1]);
      int sub;
      if (type == 4 && objects.count(l.pos[2])) sub = objects[l.pos[2]];
      else sub = int(l.ParseInt(l.pos[2]));
      if (sub < 0 || sub > 65535) l.Fail("subtype out of range");
      Object& o = g.objects[size_t(ob)];
      for (const auto& e : o.events)
        if (e.type == type && e.subtype == sub) l.Fail("duplicate event");
      std::string fn = "zbl_Object_" + o.name + "_" + kEventNames[type] + "_" + std::to_string(sub);
      o.events.push_back({type, sub, g.CodeIndex(fn)});
    }
  }

  void Rooms() {
    std::vector<fs::path> files;
    if (fs::is_directory(dir / "rooms"))
      for (const auto& e : fs::directory_iterator(dir / "rooms"))
        if (e.path().extension() == ".txt") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    uint32_t nextId = g.header.lastInstanceId, nextTile = g.header.lastTileId;
    std::vector<std::pair<Room*, std::string>> roomCode;
    g.rooms.reserve(files.size());
    for (const auto& f : files) {
      Room r;
      bool haveRoom = false;
      for (const auto& l : ReadLines(f, true)) {
        const std::string& kind = l.pos[0];
        if (kind == "room") {
          l.Allow({"w", "h", "speed", "persistent", "colour", "code", "caption", "views", "clearview", "cleardisplay", "showcolour"});
          if (haveRoom || l.pos.size() != 2) l.Fail("one 'room NAME' record per file");
          haveRoom = true;
          r.name = l.pos[1];
          if (rooms.count(r.name)) l.Fail("duplicate room " + r.name);
          r.w = int32_t(l.Int("w", 640)); r.h = int32_t(l.Int("h", 480)); r.speed = int32_t(l.Int("speed", 30));
          r.persistent = l.Flag("persistent", false); r.colour = uint32_t(l.Int("colour", 0));
          r.showColour = l.Flag("showcolour", true);
          std::string cap = l.Str("caption", "");
          std::replace(cap.begin(), cap.end(), '_', ' ');
          r.caption = cap;
          r.flags = uint16_t((l.Flag("views", false) ? 1 : 0) | (l.Flag("clearview", false) ? 2 : 0) |
                             (l.Flag("cleardisplay", true) ? 0 : 4));
          if (l.Str("code", "-") != "-") roomCode.push_back({nullptr, l.Str("code")});
          continue;
        }
        if (!haveRoom) l.Fail("the 'room' record comes first");
        if (kind == "view" || kind == "background") {
          if (l.pos.size() != 2) l.Fail("expected " + kind + " N");
          long long n = l.ParseInt(l.pos[1]);
          if (n < 0 || n > 7) l.Fail("slot must be 0-7");
          if (kind == "view") {
            l.Allow({"visible", "x", "y", "w", "h", "px", "py", "pw", "ph", "hborder", "vborder", "hspeed", "vspeed", "follow"});
            RoomView& v = r.views[n];
            v.visible = l.Flag("visible", false);
            v.x = int32_t(l.Int("x", 0)); v.y = int32_t(l.Int("y", 0)); v.w = int32_t(l.Int("w", 640)); v.h = int32_t(l.Int("h", 480));
            v.px = int32_t(l.Int("px", 0)); v.py = int32_t(l.Int("py", 0)); v.pw = int32_t(l.Int("pw", v.w)); v.ph = int32_t(l.Int("ph", v.h));
            v.hborder = int32_t(l.Int("hborder", 32)); v.vborder = int32_t(l.Int("vborder", 32));
            v.hspeed = int32_t(l.Int("hspeed", -1)); v.vspeed = int32_t(l.Int("vspeed", -1));
            v.follow = Lookup(l, objects, l.Str("follow", "-"), "object");
          } else {
            l.Allow({"visible", "fore", "name", "x", "y", "htile", "vtile", "hspeed", "vspeed", "stretch"});
            RoomBackground& b = r.bgs[n];
            b.visible = l.Flag("visible", false); b.foreground = l.Flag("fore", false);
            b.index = Lookup(l, backgrounds, l.Str("name", "-"), "background");
            b.x = int32_t(l.Int("x", 0)); b.y = int32_t(l.Int("y", 0));
            b.htile = l.Flag("htile", true); b.vtile = l.Flag("vtile", true);
            b.hspeed = int32_t(l.Int("hspeed", 0)); b.vspeed = int32_t(l.Int("vspeed", 0));
            b.stretch = l.Flag("stretch", false);
          }
        } else if (kind == "instance") {
          l.Allow({"x", "y", "code", "xscale", "yscale", "colour", "rotation"});
          if (l.pos.size() != 2) l.Fail("expected instance OBJECT");
          RoomInstance in;
          in.object = Lookup(l, objects, l.pos[1], "object");
          in.x = int32_t(l.Int("x", 0)); in.y = int32_t(l.Int("y", 0));
          in.xscale = float(l.Real("xscale", 1)); in.yscale = float(l.Real("yscale", 1));
          in.colour = uint32_t(l.Int("colour", 0xFFFFFFFF)); in.rotation = float(l.Real("rotation", 0));
          in.id = int32_t(++nextId);
          if (l.Str("code", "-") != "-") in.code = g.CodeIndex("zbl_RoomCC_" + r.name + "_" + l.Str("code") + "_Create");
          r.instances.push_back(in);
        } else if (kind == "tile") {
          l.Allow({"x", "y", "left", "top", "w", "h", "depth", "xscale", "yscale", "colour"});
          if (l.pos.size() != 2) l.Fail("expected tile BACKGROUND");
          RoomTile t;
          t.bg = Lookup(l, backgrounds, l.pos[1], "background");
          t.x = int32_t(l.Int("x", 0)); t.y = int32_t(l.Int("y", 0));
          t.left = int32_t(l.Int("left", 0)); t.top = int32_t(l.Int("top", 0));
          t.w = int32_t(l.Int("w", 16)); t.h = int32_t(l.Int("h", 16)); t.depth = int32_t(l.Int("depth", 1000000));
          t.xscale = float(l.Real("xscale", 1)); t.yscale = float(l.Real("yscale", 1));
          t.colour = uint32_t(l.Int("colour", 0xFFFFFFFF));
          t.id = int32_t(++nextTile);
          r.tiles.push_back(t);
        } else {
          l.Fail("unknown record " + kind);
        }
      }
      if (!haveRoom) throw SourceError(f.string() + ": no 'room' record");
      rooms[r.name] = int(g.rooms.size());
      g.rooms.push_back(std::move(r));
      if (!roomCode.empty() && roomCode.back().first == nullptr) roomCode.back().first = &g.rooms.back();
    }
    for (auto& [room, token] : roomCode) room->code = g.CodeIndex("zbl_RoomCC_" + room->name + "_" + token + "_Create");
    g.header.lastInstanceId = nextId;
    g.header.lastTileId = nextTile;
  }

  void Link() {
    for (const auto& l : ReadLines(dir / "variables.txt", false)) {
      l.Allow({});
      if (l.pos.size() != 2) l.Fail("expected NAME global|instance|builtin");
      if (l.pos[1] == "global") {
        if (g.instanceCount > 0) l.Fail("global variables come before instance variables");
        g.variables.push_back({l.pos[0], g.globalCount++});
      } else if (l.pos[1] == "instance") {
        g.variables.push_back({l.pos[0], g.globalCount + g.instanceCount++});
      } else if (l.pos[1] == "builtin") {
        g.variables.push_back({l.pos[0], -1});
      } else {
        l.Fail("scope must be global, instance or builtin");
      }
    }
    for (const auto& l : ReadLines(dir / "functions.txt", false)) {
      l.Allow({});
      if (l.pos.size() != 1) l.Fail("expected NAME");
      g.functions.push_back(l.pos[0]);
    }
  }
};

}  // namespace

Image GenerateArt(const std::string& family, int w, int h, int frame, int frames) {
  uint32_t hs = Hash(family);
  int r = 64 + int(hs & 127), gr = 64 + int((hs >> 8) & 127), b = 64 + int((hs >> 16) & 127);
  Image img;
  img.w = w;
  img.h = h;
  img.px.assign(size_t(w) * h, 0);
  bool round = (hs >> 24) & 1;
  double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
  int stripe = frames > 1 ? (frame * h) / frames : -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool inside = true, edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
      if (round && w > 2 && h > 2) {
        double dx = (x - cx) / (w / 2.0), dy = (y - cy) / (h / 2.0);
        double d = dx * dx + dy * dy;
        inside = d <= 1.0;
        edge = d > 0.7;
      }
      if (!inside) continue;
      uint32_t c;
      if (edge) c = Rgba(r / 3, gr / 3, b / 3, 255);
      else if (y == stripe) c = Rgba(255, 255, 255, 255);
      else if (y < h / 3) c = Rgba(std::min(255, r + 60), std::min(255, gr + 60), std::min(255, b + 60), 255);
      else c = Rgba(r, gr, b, 255);
      img.px[size_t(y) * w + x] = c;
    }
  return img;
}

bool ReadSources(const std::string& dirName, Game& g, std::string& err) {
  try {
    fs::path dir(dirName);
    if (!fs::is_directory(dir)) throw SourceError(dirName + ": not a folder");
    Reader r{dir, g, {}, {}, {}, {}, {}, {}, {}, {}};
    r.Sprites();
    r.Backgrounds();
    r.Sounds();
    r.Paths();
    r.Scripts();
    r.Objects();
    r.Timelines();
    r.Rooms();
    r.Link();
    return true;
  } catch (const SourceError& e) {
    err = e.what();
    return false;
  }
}

}  // namespace zbb
