// The game data built from assets/, loaded through the runner's loader, checked fact by fact against facts.txt.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "runner/assets/Asset_Chunks.h"
#include "runner/assets/Background_Main.h"
#include "runner/assets/Object_Main.h"
#include "runner/assets/Path_Main.h"
#include "runner/assets/Runner_Form.h"
#include "runner/assets/Sprite_Main.h"
#include "runner/assets/Room_Table.h"

namespace {

// One line of facts.txt: `KIND NAME FIELD VALUE` (`count NAME VALUE`), comments after `#` dropped.
struct Fact {
  // Counted from 1 and used in failure messages; facts made by Parse keep 0.
  int line = 0;
  // The fact without its comment and trailing blanks, as failure messages quote it.
  std::string text;
  // The first word is the kind, which CheckFact uses to choose the table to look in.
  std::vector<std::string> words;
};

// Reads the facts; a line that is neither blank, a comment nor a fact of the right length is an error.
bool ReadFacts(const std::string& path, std::vector<Fact>& facts, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = path + ": cannot be read";
    return false;
  }
  std::string raw;
  for (int line = 1; std::getline(in, raw); ++line) {
    // Without a '#', find gives npos and substr keeps the whole line. The first '#' always starts
    // a comment, so no name or value can contain one.
    std::string body = raw.substr(0, raw.find('#'));
    std::istringstream words(body);
    Fact f;
    f.line = line;
    for (std::string w; words >> w;) f.words.push_back(w);
    // Skipped lines still advance the counter, so reported numbers match the file.
    if (f.words.empty()) continue;
    // Only the length is checked here; an unknown kind with four words is read without complaint
    // and refused later by CheckFact.
    size_t want = f.words[0] == "count" ? 3 : 4;
    if (f.words.size() != want) {
      error = "facts.txt:" + std::to_string(line) + ": expected " + std::to_string(want) + " words: " + raw;
      // On this path facts still holds the lines read before the bad one.
      return false;
    }
    // Cuts the blanks left before a removed comment: "count rooms 5  # all" becomes "count rooms
    // 5". At least one word exists here, so the search finds a character.
    f.text = body.substr(0, body.find_last_not_of(" \t") + 1);
    facts.push_back(std::move(f));
  }
  return true;
}

// Accepts a decimal number only when it fills the whole string: "12" gives 12, "12x" and "x" give
// nothing. CheckRoom also uses this to tell a room position from a room name.
std::optional<long long> Number(const std::string& s) {
  // Needed because strtoll turns an empty string into 0 and leaves end at the terminator, which
  // would pass the test below.
  if (s.empty()) return std::nullopt;
  char* end = nullptr;
  long long v = std::strtoll(s.c_str(), &end, 10);
  if (*end != 0) return std::nullopt;
  return v;
}

// "" when the loaded value matches the fact's number, else why not.
std::string CompareNumber(const std::string& want, long long got) {
  // A value that does not parse is a failure with its own reason, so a typing error in the facts
  // cannot pass as a match.
  auto n = Number(want);
  if (!n) return "value " + want + " is not a whole number";
  if (*n != got) return "expected " + want + ", loaded " + std::to_string(got);
  return "";
}

std::string CompareText(const std::string& want, const std::string& got) {
  return want == got ? "" : "expected " + want + ", loaded " + got;
}

// Name of an entry of a table for a loaded index: "-" for none, a marker when outside the table.
std::string SpriteNameOf(int32_t i) {
  if (i < 0) return "-";
  // The marker contains spaces while a fact's value is a single word, so an index outside the
  // table can never match by accident.
  if (!Sprite_Exists(i)) return "<sprite " + std::to_string(i) + " outside the table>";
  return Sprite_Name(i);
}
std::string ObjectNameOf(int32_t i) {
  if (i < 0) return "-";
  ObjectRecord* o = Object_Data(i);
  // An object without a name gets the same marker, which also keeps a null pointer out of the
  // returned string.
  if (!o || !o->name) return "<object " + std::to_string(i) + " outside the table>";
  return o->name;
}

std::string CheckCount(const std::string& what, const std::string& value) {
  if (what == "objects") return CompareNumber(value, Object_Number());
  if (what == "sprites") return CompareNumber(value, Sprite_Number());
  if (what == "backgrounds") return CompareNumber(value, Background_Number());
  if (what == "sounds") return CompareNumber(value, int64_t(SoundChunk_Records().size()));
  if (what == "paths") return CompareNumber(value, Path_Number());
  // The count must hold for both the room table and the room order. The table is checked first, so
  // "count rooms 6" against five rooms reports "room table: expected 6, loaded 5".
  if (what == "rooms") {
    if (std::string e = CompareNumber(value, Room_Number()); !e.empty()) return "room table: " + e;
    if (std::string e = CompareNumber(value, Room_OrderCount()); !e.empty()) return "room order: " + e;
    return "";
  }
  return "unknown count " + what;
}

std::string CheckObject(const std::string& name, const std::string& field, const std::string& value) {
  int32_t index = Object_Find(name.c_str());
  if (index < 0) return "no object named " + name;
  ObjectRecord* o = Object_Data(index);
  if (!o) return "object " + name + " has no record";
  // The record stores its own index, which must agree with the position where the name was found;
  // this is checked before any field.
  if (o->index != index) return "object " + name + " found at " + std::to_string(index) + " holds index " + std::to_string(o->index);
  if (field == "index") return CompareNumber(value, index);
  if (field == "depth") return CompareNumber(value, o->depth);
  // References are compared by name, so a fact about a sprite, mask or parent does not depend on
  // the numbering of the table it points into.
  if (field == "sprite") return CompareText(value, SpriteNameOf(o->spriteIndex));
  if (field == "mask") return CompareText(value, SpriteNameOf(o->maskIndex));
  // The parent is held twice, as an index and as a pointer. The index is checked by name first,
  // then the pointer must be the record at that index, or null when the index is negative.
  if (field == "parent") {
    if (std::string e = CompareText(value, ObjectNameOf(o->parentIndex)); !e.empty()) return e;
    CObject* linked = o->parentIndex >= 0 ? Object_Data(o->parentIndex) : nullptr;
    if (o->parent != linked) return "parent index " + std::to_string(o->parentIndex) + " is not the linked parent";
    return "";
  }
  if (field == "visible") return CompareNumber(value, (o->flags & OBJECT_VISIBLE) ? 1 : 0);
  if (field == "solid") return CompareNumber(value, (o->flags & OBJECT_SOLID) ? 1 : 0);
  if (field == "persistent") return CompareNumber(value, (o->flags & OBJECT_PERSISTENT) ? 1 : 0);
  return "unknown object field " + field;
}

std::string CheckSprite(const std::string& name, const std::string& field, const std::string& value) {
  int32_t index = Sprite_Find(name.c_str());
  if (index < 0) return "no sprite named " + name;
  CSprite* s = Sprite_Data(index);
  if (!s) return "sprite " + name + " has no record";
  if (field == "index") return CompareNumber(value, index);
  if (field == "width") return CompareNumber(value, s->width);
  if (field == "height") return CompareNumber(value, s->height);
  if (field == "frames") {
    if (std::string e = CompareNumber(value, s->frameCount); !e.empty()) return e;
    // The stated frame count alone is not enough: the sprite must also have one texture-page item
    // for each frame.
    if (s->entries.size() != size_t(s->frameCount)) return "frame count " + std::to_string(s->frameCount) + " but " + std::to_string(s->entries.size()) + " texture-page items";
    return "";
  }
  if (field == "xorigin") return CompareNumber(value, s->xOrigin);
  if (field == "yorigin") return CompareNumber(value, s->yOrigin);
  if (field == "bbox") {
    // Written as left,top,right,bottom without spaces, because the fact has to be one word, as in
    // 0,4,15,31.
    std::string got = std::to_string(s->bboxLeft) + "," + std::to_string(s->bboxTop) + "," + std::to_string(s->bboxRight) + "," + std::to_string(s->bboxBottom);
    return CompareText(value, got);
  }
  if (field == "mask") {
    // The record keeps one collision kind: 1 precise, 2 rotated rectangle, 0 a box (rect, ellipse and diamond alike).
    std::string got = s->precise ? "precise" : s->rotatedRect ? "rotrect" : "rect";
    // Refuses kinds such as ellipse outright. Comparing them would report a mismatch with "rect"
    // although the record cannot show whether the fact is right.
    if (value != "precise" && value != "rotrect" && value != "rect") return "mask kind " + value + " cannot be told from the loaded record";
    return CompareText(value, got);
  }
  return "unknown sprite field " + field;
}

std::string CheckBackground(const std::string& name, const std::string& field, const std::string& value) {
  int32_t index = Background_Find(name.c_str());
  if (index < 0) return "no background named " + name;
  CBackground* b = Background_Data(index);
  if (!b) return "background " + name + " has no record";
  if (field == "index") return CompareNumber(value, index);
  if (field == "width") return CompareNumber(value, b->GetWidth());
  if (field == "height") return CompareNumber(value, b->GetHeight());
  return "unknown background field " + field;
}

std::string CheckSound(const std::string& name, const std::string& field, const std::string& value) {
  const auto& records = SoundChunk_Records();
  int32_t index = -1;
  // The index is found by a linear search of the chunk records; entries without a name are passed
  // over, and the first match wins.
  for (size_t i = 0; i < records.size(); ++i)
    if (records[i].name && name == records[i].name) {
      index = int32_t(i);
      break;
    }
  if (index < 0) return "no sound named " + name;
  const SoundChunkRecord& s = records[size_t(index)];
  if (field == "index") return CompareNumber(value, index);
  if (field == "kind") {
    // 102: compressed and streamed (music); 103: decompressed on load (effects).
    std::string got = s.kind == 102 ? "music" : s.kind == 103 ? "sfx" : "kind " + std::to_string(s.kind);
    return CompareText(value, got);
  }
  return "unknown sound field " + field;
}

std::string CheckRoom(const std::string& name, const std::string& field, const std::string& value) {
  // A first word that is a number selects a position instead of a name, so a room named with
  // digits alone could not be looked up by name here.
  if (auto position = Number(name)) {
    // `room N name X`: room N of the table, and position N of the room order, is X.
    if (field != "name") return "unknown field " + field + " of a room position";
    int32_t n = int32_t(*position);
    if (!Room_Exists(n)) return "no room " + name + " in the table";
    if (std::string e = CompareText(value, Room_Name(n)); !e.empty()) return "room table: " + e;
    // The order list holds room indices, so the entry is checked against the table before its name
    // is read. Both lookups must give the same name for the fact to hold.
    int32_t ordered = Room_OrderAt(n);
    if (!Room_Exists(ordered)) return "room order has no valid room at position " + name;
    if (std::string e = CompareText(value, Room_Name(ordered)); !e.empty()) return "room order: " + e;
    return "";
  }
  int32_t index = Room_Find(name.c_str());
  if (index < 0) return "no room named " + name;
  CRoom* r = Room_Data(index);
  if (!r) return "room " + name + " has no record";
  if (field == "width") return CompareNumber(value, r->width);
  if (field == "height") return CompareNumber(value, r->height);
  if (field == "speed") return CompareNumber(value, r->speed);
  if (field == "colour") return CompareNumber(value, r->colour);
  if (field == "persistent") return CompareNumber(value, r->persistent ? 1 : 0);
  if (field == "instances") return CompareNumber(value, int64_t(r->instanceRecords.size()));
  return "unknown room field " + field;
}

// A path's points as the sources write them: x:y:speed joined by commas, whole numbers without a fraction.
std::string PointsText(const CPath& p) {
  std::string out;
  // %g drops a zero fraction, so 32.0 prints as "32" and 0.5 as "0.5". It keeps six significant
  // digits, which fits the buffer easily.
  auto num = [](float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", double(v));
    return std::string(b);
  };
  // The comma goes before each point except the first, so two points read 32:64:100,40:56:100 and
  // a path without points gives "".
  for (int32_t i = 0; i < p.GetNumber(); ++i) {
    PathPoint pt = p.GetPoint(i);
    // GCC 12 at -O2 reports an impossible overlap in std::string's inlined copy here: a false -Wrestrict.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
    out += (i ? "," : "") + num(pt.x) + ":" + num(pt.y) + ":" + num(pt.speed);
#pragma GCC diagnostic pop
  }
  return out;
}

std::string CheckPath(const std::string& name, const std::string& field, const std::string& value) {
  int32_t index = Path_Find(name.c_str());
  if (index < 0) return "no path named " + name;
  CPath* p = Path_Data(index);
  if (!p) return "path " + name + " has no record";
  if (field == "index") return CompareNumber(value, index);
  if (field == "kind") return CompareNumber(value, p->GetKind());
  if (field == "closed") return CompareNumber(value, p->GetClosed() ? 1 : 0);
  if (field == "precision") return CompareNumber(value, p->GetPrecision());
  // Compares the whole list as one text, so a missing, extra or reordered point fails as well as a
  // wrong coordinate.
  if (field == "points") return CompareText(value, PointsText(*p));
  return "unknown path field " + field;
}

// "" when the fact holds in the loaded tables, else why not.
std::string CheckFact(const Fact& f) {
  const auto& w = f.words;
  // The lengths are tested again because facts from Parse have not been through ReadFacts. The
  // list itself must hold at least one word, since w[0] is read first.
  if (w[0] == "count") return w.size() == 3 ? CheckCount(w[1], w[2]) : "a count takes three words";
  if (w.size() != 4) return "a fact takes four words";
  if (w[0] == "object") return CheckObject(w[1], w[2], w[3]);
  if (w[0] == "sprite") return CheckSprite(w[1], w[2], w[3]);
  if (w[0] == "background") return CheckBackground(w[1], w[2], w[3]);
  if (w[0] == "sound") return CheckSound(w[1], w[2], w[3]);
  if (w[0] == "room") return CheckRoom(w[1], w[2], w[3]);
  if (w[0] == "path") return CheckPath(w[1], w[2], w[3]);
  return "unknown kind " + w[0];
}

// Unlike ReadFacts it strips no comments and checks no length, so a test can hand CheckFact a fact
// that is too short.
Fact Parse(const std::string& text) {
  Fact f;
  f.text = text;
  std::istringstream in(text);
  for (std::string w; in >> w;) f.words.push_back(w);
  return f;
}

// One row of sprite_geometry.txt: NAME W H FRAMES XO YO BOX MASK, "-" where a value is not stated.
struct GeometryRow {
  // The line in the geometry file, counted from 1, for failure messages.
  int line = 0;
  std::vector<std::string> words;
};

bool ReadGeometry(const std::string& path, std::vector<GeometryRow>& rows, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = path + ": cannot be read";
    return false;
  }
  std::string raw;
  for (int line = 1; std::getline(in, raw); ++line) {
    std::istringstream words(raw.substr(0, raw.find('#')));
    GeometryRow r;
    r.line = line;
    for (std::string w; words >> w;) r.words.push_back(w);
    if (r.words.empty()) continue;
    // All eight columns must be present; a value that is not known is written "-" and not left
    // out, so the columns keep their places.
    if (r.words.size() != 8) {
      error = "sprite_geometry.txt:" + std::to_string(line) + ": expected NAME W H FRAMES XO YO BOX MASK: " + raw;
      return false;
    }
    rows.push_back(std::move(r));
  }
  return true;
}

// "" when a stated number holds: "-" is not stated, ">=N" a lower bound, else the exact value.
std::string CompareStated(const std::string& what, const std::string& want, long long got) {
  if (want == "-") return "";
  // rfind with position 0 can match only at the start, which makes this a prefix test. ">=3"
  // against 2 loaded frames then gives "expected at least 3, loaded 2".
  if (want.rfind(">=", 0) == 0) {
    auto n = Number(want.substr(2));
    if (!n) return what + ": value " + want + " is not a bound";
    return got >= *n ? "" : what + ": expected at least " + want.substr(2) + ", loaded " + std::to_string(got);
  }
  std::string e = CompareNumber(want, got);
  return e.empty() ? "" : what + ": " + e;
}

// "" when the stated sides of a box (left,top,right,bottom, "-" for a side not stated) hold.
std::string CompareBox(const std::string& want, const CSprite& s) {
  if (want == "-") return "";
  std::vector<std::string> sides;
  std::stringstream in(want);
  // Splits at the commas, so "0,1,15" gives three sides and is refused. A comma at the very end
  // adds no empty side.
  for (std::string side; std::getline(in, side, ',');) sides.push_back(side);
  if (sides.size() != 4) return "box " + want + " does not have four sides";
  const int32_t got[4] = {s.bboxLeft, s.bboxTop, s.bboxRight, s.bboxBottom};
  const char* names[4] = {"box left", "box top", "box right", "box bottom"};
  // Each side goes through CompareStated and may be "-" or a bound of its own: in "-,1,-,31" only
  // the top and bottom are compared. The first failing side ends the check.
  for (int i = 0; i < 4; ++i)
    if (std::string e = CompareStated(names[i], sides[size_t(i)], got[i]); !e.empty()) return e;
  return "";
}

// "" when every stated value of the row holds for the loaded sprite, else the first that does not.
std::string CheckGeometry(const std::vector<std::string>& w) {
  if (w.size() != 8) return "a row takes eight words";
  int32_t index = Sprite_Find(w[0].c_str());
  if (index < 0) return "no sprite named " + w[0];
  CSprite* s = Sprite_Data(index);
  if (!s) return "sprite " + w[0] + " has no record";
  // The columns are checked from left to right and the first mismatch is returned, so a row with
  // several wrong values reports one at a time.
  if (std::string e = CompareStated("width", w[1], s->width); !e.empty()) return e;
  if (std::string e = CompareStated("height", w[2], s->height); !e.empty()) return e;
  if (std::string e = CompareStated("frames", w[3], s->frameCount); !e.empty()) return e;
  // The items are compared with the loaded count, not the stated one, so this also works when the
  // row gives only a bound such as ">=2".
  if (w[3] != "-" && s->entries.size() != size_t(s->frameCount)) return "frames: the texture-page items do not match";
  if (std::string e = CompareStated("x origin", w[4], s->xOrigin); !e.empty()) return e;
  if (std::string e = CompareStated("y origin", w[5], s->yOrigin); !e.empty()) return e;
  if (std::string e = CompareBox(w[6], *s); !e.empty()) return e;
  // "precise" is the one mask kind a row can state. A sprite with a box mask is written "-", and
  // its kind is then not checked.
  if (w[7] == "precise" && !s->precise) return "mask: expected precise, loaded a box";
  if (w[7] != "-" && w[7] != "precise") return "mask kind " + w[7] + " is not a stated kind";
  return "";
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Error-console lines of the loader during the load.
std::vector<std::string> g_LoadErrors;
// Keeps lines sent to console 1 and drops the rest. SetUpTestSuite installs it as the loader's log
// before loading, and LoaderReportsNoErrors reads the result.
void KeepErrors(int console, const char* text) {
  if (console == 1) g_LoadErrors.push_back(text);
}

// All tests of this fixture share one load of the game data. The load result is kept in static
// members, since SetUpTestSuite runs once before the first test while SetUp runs before each.
class AssetFacts : public ::testing::Test {
 protected:
  // The game data is loaded once: the chunk walk alone, no link record, so no game code is bound.
  static void SetUpTestSuite() {
    g_LoaderLinkPresent = false;
    // Has to be set before the load, or the lines the loader writes meanwhile would not be
    // collected.
    g_AssetServices.loaderLog = KeepErrors;
    // LoadGameData runs only if the file was read; either failure leaves s_loaded false.
    s_loaded = GameData_LoadFile(ZB_FACTS_DATA_FILE) && LoadGameData();
    if (!s_loaded) s_error = GameData_LastError();
  }
  static void TearDownTestSuite() {
    UnloadGameData();
    g_AssetServices.loaderLog = nullptr;
  }
  // A fatal failure in SetUp skips the test body, so no test looks into tables that were not
  // loaded.
  void SetUp() override { ASSERT_TRUE(s_loaded) << "the runner's loader refused " << ZB_FACTS_DATA_FILE << ": " << s_error; }

  static inline bool s_loaded = false;
  static inline std::string s_error;
};

TEST_F(AssetFacts, LoaderReportsNoErrors) {
  // Joins the collected lines so that one failure message shows them all.
  std::string all;
  for (const auto& e : g_LoadErrors) all += e;
  EXPECT_TRUE(g_LoadErrors.empty()) << "loader error lines:\n" << all;
  EXPECT_TRUE(g_Header.headerRead);
}

TEST_F(AssetFacts, EveryFactHolds) {
  std::vector<Fact> facts;
  std::string error;
  ASSERT_TRUE(ReadFacts(ZB_FACTS_FILE, facts, error)) << error;
  // An empty list would otherwise let the loop below pass without checking anything.
  ASSERT_FALSE(facts.empty());
  int failed = 0;
  for (const Fact& f : facts) {
    std::string why = CheckFact(f);
    if (!why.empty()) {
      ++failed;
      // A non-fatal failure, so one run lists every fact that does not hold.
      ADD_FAILURE() << "facts.txt:" << f.line << ": " << f.text << ": " << why;
    }
  }
  EXPECT_EQ(failed, 0) << failed << " of " << facts.size() << " facts do not hold";
}

// Beyond the facts: every reference the loaded tables hold points inside its table.
TEST_F(AssetFacts, EveryReferenceResolves) {
  for (int32_t i = 0; i < Object_Number(); ++i) {
    ObjectRecord* o = Object_Data(i);
    // Fatal because the record is dereferenced on the next lines; the reference checks after it
    // are not, so each bad reference is reported.
    ASSERT_NE(o, nullptr) << "object " << i;
    // Only -1 stands for no reference here. Any other value, negative ones included, has to pass
    // the table lookup.
    EXPECT_TRUE(o->spriteIndex == -1 || Sprite_Exists(o->spriteIndex)) << o->name << " sprite " << o->spriteIndex;
    EXPECT_TRUE(o->maskIndex == -1 || Sprite_Exists(o->maskIndex)) << o->name << " mask " << o->maskIndex;
    EXPECT_TRUE(o->parentIndex == -1 || Object_Data(o->parentIndex)) << o->name << " parent " << o->parentIndex;
  }
  for (int32_t i = 0; i < Sprite_Number(); ++i) {
    CSprite* s = Sprite_Data(i);
    ASSERT_NE(s, nullptr) << "sprite " << i;
    ASSERT_EQ(s->entries.size(), size_t(s->frameCount)) << s->name;
    // Each frame's page entry must exist and give the sprite's own width and height in oWidth and
    // oHeight.
    for (TPageEntry* e : s->entries) {
      ASSERT_NE(e, nullptr) << s->name;
      EXPECT_EQ(e->oWidth, s->width) << s->name;
      EXPECT_EQ(e->oHeight, s->height) << s->name;
    }
  }
  for (int32_t i = 0; i < Background_Number(); ++i)
    EXPECT_NE(Background_Data(i)->entry, nullptr) << Background_Name(i);
  // Sounds carry their encoded audio.
  const auto& audio = AudioDataChunk_Records();
  for (const SoundChunkRecord& s : SoundChunk_Records()) {
    ASSERT_NE(s.name, nullptr);
    // The range test is fatal because the index is used directly on the next line.
    ASSERT_TRUE(s.audioIndex >= 0 && size_t(s.audioIndex) < audio.size()) << s.name << " audio " << s.audioIndex;
    const AudioDataRecord& a = audio[size_t(s.audioIndex)];
    // The length is tested before the four bytes are read, and the string is built with an
    // explicit length because the data is not text with a terminator. "OggS" is the mark that
    // begins every Ogg page.
    EXPECT_TRUE(a.data && a.length > 4 && std::string(reinterpret_cast<const char*>(a.data), 4) == "OggS") << s.name;
  }
  // Room instances name loaded objects; instance ids count up from 100001 over the rooms in order.
  int32_t nextId = 100001;
  for (int32_t r = 0; r < Room_Number(); ++r) {
    CRoom* room = Room_Data(r);
    ASSERT_NE(room, nullptr) << "room " << r;
    for (const RoomInstanceRecord* in : room->instanceRecords) {
      EXPECT_NE(Object_Data(in->objectIndex), nullptr) << room->name << " instance " << in->id;
      // The counter runs on from room to room and is not reset. One missing or repeated id
      // therefore also fails the instances that follow it.
      EXPECT_EQ(in->id, nextId++) << room->name;
    }
    for (const RoomTileRecord* t : room->tileRecords) EXPECT_TRUE(Background_Exists(t->background)) << room->name << " tile " << t->id;
  }
}

// The checker itself: unknown kinds and fields, missing names and wrong values all fail; true facts pass.
TEST_F(AssetFacts, CheckerRefusesWhatItCannotConfirm) {
  struct Case {
    const char* text;
    const char* why;  // expected start of the reason, "" when the fact holds
  };
  // The expected values come from the built game data, for instance one path and five rooms, so a
  // change to those assets can require a change here.
  const Case cases[] = {
      {"widget obj_zazev index 0", "unknown kind widget"},
      {"object obj_zazev colour 0", "unknown object field colour"},
      {"sprite spr_goomba speed 1", "unknown sprite field speed"},
      {"background bg_tiles depth 0", "unknown background field depth"},
      {"sound snd_coin volume 1", "unknown sound field volume"},
      {"room rm_logo layers 1", "unknown room field layers"},
      {"room 0 width 768", "unknown field width of a room position"},
      {"count widgets 0", "unknown count widgets"},
      {"count paths 2", "expected 2, loaded 1"},
      {"path pth_bubbles speed 1", "unknown path field speed"},
      {"path pth_nosuchthing kind 1", "no path named pth_nosuchthing"},
      {"path pth_bubbles points 32:64:100", "expected 32:64:100, loaded 32:64:100,40:56:100,24:40:100,32:32:100"},
      {"object obj_nosuchthing index 0", "no object named obj_nosuchthing"},
      {"sprite spr_nosuchthing index 0", "no sprite named spr_nosuchthing"},
      {"room 9 name rm_logo", "no room 9 in the table"},
      {"object obj_zazev index 1", "expected 1, loaded 0"},
      {"object obj_zazev depth x", "value x is not a whole number"},
      {"object obj_solid parent obj_zazev", "expected obj_zazev, loaded obj_solidtop"},
      {"object obj_zazev parent -", ""},
      {"object obj_zazev mask -", ""},
      {"sprite spr_slope_r mask ellipse", "mask kind ellipse cannot be told"},
      {"sprite spr_drybones mask rect", ""},
      {"sprite spr_drybones bbox 0,4,15,30", "expected 0,4,15,30, loaded 0,4,15,31"},
      {"sound snd_coin kind music", "expected music, loaded sfx"},
      {"room 1 name rm_logo", "room table: expected rm_logo, loaded rm_title"},
      {"count rooms 6", "room table: expected 6, loaded 5"},
      {"object obj_zazev index", "a fact takes four words"},
  };
  for (const Case& c : cases) {
    std::string why = CheckFact(Parse(c.text));
    // An empty reason needs its own branch: every string starts with "", so the prefix test would
    // accept any failure message.
    if (*c.why == 0) EXPECT_EQ(why, "") << c.text;
    else EXPECT_EQ(why.rfind(c.why, 0), 0u) << c.text << " gave: " << why;
  }
}

// Works like EveryFactHolds, but with one row for each sprite: CheckGeometry gives the first
// mismatch of a row, and the loop goes on to the next row.
TEST_F(AssetFacts, EverySpriteShapeHolds) {
  std::vector<GeometryRow> rows;
  std::string error;
  ASSERT_TRUE(ReadGeometry(ZB_GEOMETRY_FILE, rows, error)) << error;
  ASSERT_FALSE(rows.empty());
  int failed = 0;
  for (const GeometryRow& r : rows) {
    std::string why = CheckGeometry(r.words);
    if (!why.empty()) {
      ++failed;
      ADD_FAILURE() << "sprite_geometry.txt:" << r.line << ": " << r.words[0] << ": " << why;
    }
  }
  EXPECT_EQ(failed, 0) << failed << " of " << rows.size() << " sprite rows do not hold";
}

// The row checker: wrong values, bounds and partly stated boxes are told apart; unstated values are not checked.
TEST_F(AssetFacts, GeometryCheckerRefusesWhatDoesNotHold) {
  struct Case {
    const char* row;
    const char* why;  // expected start of the reason, "" when the row holds
  };
  // The rows for spr_goomba differ from a true row in one column at a time, so each expected
  // reason belongs to a single check. The row of dashes holds because only the sprite's existence
  // is tested.
  const Case cases[] = {
      {"spr_goomba 16 16 2 0 0 - -", ""},
      {"spr_goomba - - - - - - -", ""},
      {"spr_goomba 32 16 2 0 0 - -", "width: expected 32, loaded 16"},
      {"spr_goomba 16 16 >=2 0 0 - -", ""},
      {"spr_goomba 16 16 >=3 0 0 - -", "frames: expected at least 3, loaded 2"},
      {"spr_goomba 16 16 2 8 0 - -", "x origin: expected 8, loaded 0"},
      {"spr_lakitu 16 32 2 0 0 -,1,-,31 -", ""},
      {"spr_lakitu 16 32 2 0 0 -,0,-,31 -", "box top: expected 0, loaded 1"},
      {"spr_lakitu 16 32 2 0 0 0,1,15 -", "box 0,1,15 does not have four sides"},
      {"spr_slope_r 32 16 1 0 0 - precise", ""},
      {"spr_goomba 16 16 2 0 0 - precise", "mask: expected precise, loaded a box"},
      {"spr_goomba 16 16 2 0 0 - ellipse", "mask kind ellipse is not a stated kind"},
      {"spr_nosuchthing 16 16 2 0 0 - -", "no sprite named spr_nosuchthing"},
      {"spr_goomba x 16 2 0 0 - -", "width: value x is not a whole number"},
  };
  for (const Case& c : cases) {
    std::string why = CheckGeometry(Words(c.row));
    if (*c.why == 0) EXPECT_EQ(why, "") << c.row;
    else EXPECT_EQ(why.rfind(c.why, 0), 0u) << c.row << " gave: " << why;
  }
}

// The collision shapes the game's movers rely on, pixel for pixel: the mask bit of (x, y) against the stated shape.
TEST_F(AssetFacts, PreciseMasksHaveTheirShapes) {
  struct Shape {
    const char* sprite;
    // A plain function pointer is enough because the lambdas below capture nothing.
    bool (*solid)(int x, int y);
  };
  // Each formula tells whether pixel (x, y) is solid, with y counted downwards from the top row.
  // For spr_slope_r, 32 by 16 pixels, row 0 needs x >= 30 and has two solid pixels, while row 15
  // needs x >= 0 and is solid throughout. In spr_trianglemask rows 0 to 2 give y / 3 + 1 = 1, so
  // columns 31 and 32 are solid.
  const Shape shapes[] = {
      {"spr_square", [](int, int) { return true; }},
      {"spr_square_b", [](int, int y) { return y <= 4; }},
      {"spr_square_e", [](int, int y) { return y <= 4; }},
      {"spr_linemask", [](int, int y) { return y == 15; }},
      {"spr_stopblock", [](int, int) { return true; }},
      {"spr_slope_r", [](int x, int y) { return x >= 30 - 2 * y; }},
      {"spr_slope_l", [](int x, int y) { return x <= 1 + 2 * y; }},
      {"spr_slope_sr", [](int x, int y) { return x >= 15 - y; }},
      {"spr_slope_sl", [](int x, int y) { return x <= y; }},
      {"spr_islope_r", [](int x, int y) { return x >= 2 * y; }},
      {"spr_islope_l", [](int x, int y) { return x <= 31 - 2 * y; }},
      {"spr_islope_sr", [](int x, int y) { return x >= y; }},
      {"spr_islope_sl", [](int x, int y) { return x <= 15 - y; }},
      // the security sight: row r is 2 * (r / 3 + 1) pixels wide, centred on column 32
      {"spr_trianglemask", [](int x, int y) { return x >= 32 - (y / 3 + 1) && x < 32 + (y / 3 + 1); }},
  };
  for (const Shape& sh : shapes) {
    CSprite* s = Sprite_Data(Sprite_Find(sh.sprite));
    ASSERT_NE(s, nullptr) << sh.sprite;
    ASSERT_TRUE(s->precise) << sh.sprite;
    // The masks are unpacked before they are read, and the next line makes sure that masks[0]
    // exists.
    s->UnpackMasks();
    ASSERT_FALSE(s->masks.empty()) << sh.sprite;
    // Only the first mask is compared, one element per pixel at y * width + x. The increment of
    // wrong stands last in the condition, so it counts every differing pixel, while the branch is
    // entered for the first one alone and records its place.
    int wrong = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < s->height; ++y)
      for (int x = 0; x < s->width; ++x)
        if ((s->masks[0][size_t(y) * size_t(s->width) + size_t(x)] != 0) != sh.solid(x, y) && wrong++ == 0) {
          firstX = x;
          firstY = y;
        }
    EXPECT_EQ(wrong, 0) << sh.sprite << ": " << wrong << " pixels differ, the first at (" << firstX << ", " << firstY << ")";
  }
}

// A malformed line of the facts file is an error, not a skipped line.
TEST(AssetFactsFile, MalformedLinesAreRefused) {
  const std::string path = ::testing::TempDir() + "facts_malformed.txt";
  // One fact is a word short, one count has a word too many, and one sprite fact has five words.
  const char* bad[] = {"object obj_zazev index\n", "count objects 434 extra\n", "sprite a b c d\n"};
  for (const char* line : bad) {
    {
      // The inner block closes the stream, so the text is written out before ReadFacts opens the
      // same path.
      std::ofstream out(path);
      // A comment and a blank line come first, which puts the bad line third. The expected
      // "facts.txt:3:" thus also shows that skipped lines are counted.
      out << "# comment\n\n" << line;
    }
    std::vector<Fact> facts;
    std::string error;
    EXPECT_FALSE(ReadFacts(path, facts, error)) << line;
    EXPECT_EQ(error.rfind("facts.txt:3:", 0), 0u) << error;
  }
  std::remove(path.c_str());
}

TEST(AssetFactsFile, MalformedGeometryRowsAreRefused) {
  const std::string path = ::testing::TempDir() + "geometry_malformed.txt";
  // One row has seven words and the other nine, either side of the required eight.
  const char* bad[] = {"spr_goomba 16 16 2 0 0 -\n", "spr_goomba 16 16 2 0 0 - - extra\n"};
  for (const char* line : bad) {
    {
      std::ofstream out(path);
      out << "# comment\nspr_goomba 16 16 2 0 0 - -\n" << line;
    }
    std::vector<GeometryRow> rows;
    std::string error;
    EXPECT_FALSE(ReadGeometry(path, rows, error)) << line;
    EXPECT_EQ(error.rfind("sprite_geometry.txt:3:", 0), 0u) << error;
  }
  std::remove(path.c_str());
}

}  // namespace
