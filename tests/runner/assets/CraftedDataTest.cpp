// Game data crafted to make the loader allocate, loop or patch without end is refused with a message.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "runner/assets/Extension_Main.h"
#include "runner/assets/Object_Main.h"
#include "runner/assets/Option_Main.h"
#include "runner/assets/Sprite_Main.h"
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Variable.h"
#include "tests/runner/assets/GameDataFixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
using fixture::PutWord;
using fixture::Word;

// A chunk appended to the file; offsets it hands out count from the start of the file.
struct ChunkWriter {
  Bytes& b;
  uint64_t data;
  ChunkWriter(Bytes& bytes, const char* tag) : b(bytes) {
    b.insert(b.end(), tag, tag + 4);
    W(0);
    data = b.size();
  }
  ~ChunkWriter() {
    PutWord(b, data - 4, uint32_t(b.size() - data));
    PutWord(b, 4, uint32_t(b.size() - 8));
  }
  uint32_t At() const { return uint32_t(b.size()); }
  uint32_t W(uint32_t v) {
    uint32_t at = At();
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
    return at;
  }
  // A string: its length, the characters and a NUL; the reference is its first character.
  uint32_t Str(const std::string& s) {
    W(uint32_t(s.size()));
    uint32_t at = At();
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
    while (b.size() % 4) b.push_back(0);
    return at;
  }
};

// Item i of the list that a chunk starts with.
uint64_t ItemAt(const Bytes& b, const char* tag, uint32_t i) {
  return fixture::FindChunk(b, tag) + 8 + 4 + 4 * uint64_t(i);
}
uint32_t Item(const Bytes& b, const char* tag, uint32_t i) { return Word(b, ItemAt(b, tag, i)); }

// The list of event lists of object i (records hold no physics vertices here).
uint64_t EventTypes(const Bytes& b, uint32_t object) { return Item(b, "OBJT", object) + 80; }
uint64_t EventListRef(const Bytes& b, uint32_t object, uint32_t type) { return EventTypes(b, object) + 4 + 4 * type; }

// One font record, named, without glyphs, listed twice.
void AppendSharedFont(Bytes& b) {
  ChunkWriter c(b, "FONT");
  c.W(2);
  uint32_t items = c.W(0);
  c.W(0);
  uint32_t record = c.W(0);
  for (int w = 1; w < 10; ++w) c.W(0);
  c.W(0);  // no glyphs
  PutWord(b, record, c.Str("fnt_main"));
  PutWord(b, items, record);
  PutWord(b, items + 4, record);
}

// One package with one file whose functions have the given ids; the chunk's list comes first.
void AppendExtension(Bytes& b, const std::vector<int32_t>& ids, bool sharePackage = false) {
  ChunkWriter c(b, "EXTN");
  c.W(sharePackage ? 2 : 1);
  uint32_t pkgItem = c.W(0);
  if (sharePackage) c.W(0);
  uint32_t pkg = c.W(0);
  c.W(0); c.W(0); c.W(1);
  uint32_t fileItem = c.W(0);
  uint32_t file = c.W(0);
  c.W(0); c.W(0); c.W(0); c.W(uint32_t(ids.size()));
  uint32_t fnItems = c.At();
  for (size_t i = 0; i < ids.size(); ++i) c.W(0);
  std::vector<uint32_t> fns;
  for (size_t i = 0; i < ids.size(); ++i) {
    fns.push_back(c.W(0));
    c.W(uint32_t(ids[i])); c.W(12); c.W(2); c.W(0); c.W(0);
  }
  PutWord(b, pkg, c.Str("ext_pkg"));
  PutWord(b, file, c.Str("ext_file.so"));
  for (size_t i = 0; i < ids.size(); ++i) {
    uint32_t name = c.Str("ext_fn" + std::to_string(i));
    PutWord(b, fns[i], name);
    PutWord(b, fns[i] + 16, name);  // the external name
    PutWord(b, fnItems + 4 * i, fns[i]);
  }
  PutWord(b, pkgItem, pkg);
  if (sharePackage) PutWord(b, pkgItem + 4, pkg);
  PutWord(b, fileItem, file);
}

// Room i's record and the list its word at `word` names (48 instances, 52 tiles).
uint32_t RoomList(const Bytes& b, uint32_t room, uint32_t word) { return Word(b, Item(b, "ROOM", room) + word); }

// A second ROOM chunk of n distinct room records without lists or code: the last chunk read wins.
void AppendEmptyRooms(Bytes& b, uint32_t n) {
  ChunkWriter c(b, "ROOM");
  c.W(n);
  uint32_t items = c.At();
  for (uint32_t i = 0; i < n; ++i) c.W(0);
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t r = c.W(0);
    for (int w = 1; w < 22; ++w) c.W(w == 8 ? 0xFFFFFFFFu : 0);  // word 8: no creation code
    PutWord(b, items + 4 * i, r);
  }
}

// A second TXTR chunk of two list items; `sameRecord` points both at one record, else two
// records name one image.
void AppendSharedTexture(Bytes& b, bool sameRecord) {
  ChunkWriter c(b, "TXTR");
  c.W(2);
  uint32_t items = c.W(0);
  c.W(0);
  uint32_t first = c.W(0);
  uint32_t firstImage = c.W(0);
  uint32_t second = c.W(0);
  uint32_t secondImage = c.W(0);
  uint32_t image = c.W(0x474E5089);
  c.W(0x0A1A0A0D);
  PutWord(b, items, first);
  PutWord(b, items + 4, sameRecord ? first : second);
  PutWord(b, firstImage, image);
  PutWord(b, secondImage, image);
}

struct Refusal {
  const char* what;
  std::function<zbb::Game()> game;
  std::function<void(Bytes&)> damage;
  const char* message;
};

zbb::Game Mini() { return fixture::MiniGame(); }

zbb::Game WithTwoPathsAndBackgrounds() {
  zbb::Game g = fixture::MiniGame();
  g.paths.push_back(g.paths[0]);
  g.paths.back().name = "pth_copy";
  g.backgrounds.push_back(g.backgrounds[0]);
  g.backgrounds.back().name = "bg_copy";
  return g;
}

// Objects whose handlers sit at the highest subtype the loader takes: 8 MB of slots each.
zbb::Game WithFarSubtypes() {
  zbb::Game g = fixture::MiniGame();
  zbb::Object o;
  o.name = "obj_far";
  for (int type : {2, 3, 5, 6, 7}) o.events.push_back({type, 1 << 20, 0});
  g.objects.push_back(o);
  return g;
}

// A smooth path of 10,000 points at the finest precision: 255 curve points per control point.
zbb::Game WithFinePath() {
  zbb::Game g = fixture::MiniGame();
  zbb::Path p;
  p.name = "pth_fine";
  p.kind = 1;
  p.precision = 8;
  for (int i = 0; i < 10000; ++i) p.points.push_back({float(i % 2) * 4000.0f, float(i) * 4000.0f, 100});
  g.paths.push_back(p);
  return g;
}

// Thousands of option constants that all name one long text.
zbb::Game WithSharedLongNames() {
  zbb::Game g = fixture::MiniGame();
  std::string name(16384, 'n');
  for (int i = 0; i < 3000; ++i) g.options.constants.push_back({name, "0"});
  return g;
}

const Refusal kRefusals[] = {
    {"objects share a record", Mini,
     [](Bytes& b) { PutWord(b, ItemAt(b, "OBJT", 1), Item(b, "OBJT", 0)); }, "an object record at offset"},
    {"event types share an event list", Mini,
     [](Bytes& b) { PutWord(b, EventListRef(b, 0, 3), Word(b, EventListRef(b, 0, 0))); }, "an event list at offset"},
    {"events share a record", Mini,
     [](Bytes& b) {
       uint32_t list = Word(b, EventListRef(b, 3, 7));  // obj_other: three Other events
       PutWord(b, list + 8, Word(b, list + 4));
     },
     "an event record at offset"},
    {"every object, event type and event one record with a far subtype", Mini,
     [](Bytes& b) {
       // The whole shape of the attack: one object, one event list, one event of subtype 2^20.
       uint32_t list = Word(b, EventListRef(b, 0, 0));
       PutWord(b, Word(b, list + 4), 1u << 20);
       for (uint32_t t = 0; t < 13; ++t) PutWord(b, EventListRef(b, 0, t), list);
       for (uint32_t i = 1; i < 5; ++i) PutWord(b, ItemAt(b, "OBJT", i), Item(b, "OBJT", 0));
     },
     "is reached twice"},
    {"time lines share a record", Mini,
     [](Bytes& b) { PutWord(b, ItemAt(b, "TMLN", 1), Item(b, "TMLN", 0)); }, "a time line record at offset"},
    {"paths share a record", WithTwoPathsAndBackgrounds,
     [](Bytes& b) { PutWord(b, ItemAt(b, "PATH", 1), Item(b, "PATH", 0)); }, "a path record at offset"},
    {"sprites share a record", Mini,
     [](Bytes& b) { PutWord(b, ItemAt(b, "SPRT", 1), Item(b, "SPRT", 0)); }, "a sprite record at offset"},
    {"backgrounds share a record", WithTwoPathsAndBackgrounds,
     [](Bytes& b) { PutWord(b, ItemAt(b, "BGND", 1), Item(b, "BGND", 0)); }, "a background record at offset"},
    {"scripts share a record", Mini,
     [](Bytes& b) { PutWord(b, ItemAt(b, "SCPT", 1), Item(b, "SCPT", 0)); }, "a script record at offset"},
    {"fonts share a record", Mini, AppendSharedFont, "a font record at offset"},
    {"extension packages share a record", Mini, [](Bytes& b) { AppendExtension(b, {0}, true); },
     "an extension package at offset"},
    {"extension function id beyond the functions", Mini, [](Bytes& b) { AppendExtension(b, {0, 0x7FFFFFFE}); },
     "extension function ext_fn1 has id 2147483646, beyond the 2 functions of the file"},
    {"handler slots beyond the allowance", WithFarSubtypes, [](Bytes&) {},
     "the event handler slots need more memory than a file of"},
    {"path polylines beyond the allowance", WithFinePath, [](Bytes&) {},
     "the path polylines need more memory than a file of"},
    {"one long text named thousands of times", WithSharedLongNames, [](Bytes&) {},
     "the strings the records name need more memory than a file of"},
    {"rooms share a record", Mini,
     [](Bytes& b) { PutWord(b, ItemAt(b, "ROOM", 1), Item(b, "ROOM", 0)); }, "a room record at offset"},
    {"rooms share an instance list", Mini,
     [](Bytes& b) { PutWord(b, Item(b, "ROOM", 1) + 48, RoomList(b, 0, 48)); }, "a room instance list at offset"},
    {"room instances share a record", Mini,
     [](Bytes& b) {
       uint32_t list = RoomList(b, 0, 48);
       PutWord(b, list + 8, Word(b, list + 4));
     },
     "a room instance at offset"},
    {"room tiles share a record", Mini,
     [](Bytes& b) {
       uint32_t list = RoomList(b, 0, 52);
       PutWord(b, list + 8, Word(b, list + 4));
     },
     "a room tile at offset"},
    {"rooms share a view list", Mini,
     [](Bytes& b) { PutWord(b, Item(b, "ROOM", 1) + 44, RoomList(b, 0, 44)); }, "a room view list at offset"},
    {"empty rooms beyond the allowance", Mini, [](Bytes& b) { AppendEmptyRooms(b, 40000); },
     "the rooms need more memory than a file of"},
    {"texture-page items share an entry", Mini,
     [](Bytes& b) { PutWord(b, ItemAt(b, "TPAG", 1), Item(b, "TPAG", 0)); }, "a texture-page item at offset"},
    {"texture entries share a record", Mini, [](Bytes& b) { AppendSharedTexture(b, true); },
     "a texture record at offset"},
    {"texture records share an image", Mini, [](Bytes& b) { AppendSharedTexture(b, false); },
     "a texture image at offset"},
    {"empty masks counted in billions", Mini,
     [](Bytes& b) {
       uint32_t r = Item(b, "SPRT", 0);
       PutWord(b, r + 4, 0);                 // width 0: a mask of no bytes
       PutWord(b, r + 60 + 8, 0x7FFFFFFF);  // mask count after the two frames
     },
     "the sprite masks need more memory than a file of"},
    {"mask size past 64 bits", Mini,
     [](Bytes& b) {
       // 64 masks of 2^30 rows of 2^28 bytes: the product wraps to 0.
       uint32_t r = Item(b, "SPRT", 0);
       PutWord(b, r + 4, 0x7FFFFFFF);
       PutWord(b, r + 8, 1u << 30);
       PutWord(b, r + 60 + 8, 64);
     },
     "sprite masks are larger than the file"},
};

class CraftedDataTest : public ::testing::TestWithParam<Refusal> {
 protected:
  void TearDown() override { UnloadGameData(); }
};

TEST_P(CraftedDataTest, RefusedWithAMessage) {
  Bytes b = fixture::Build(GetParam().game());
  ASSERT_FALSE(b.empty());
  GetParam().damage(b);
  fixture::FreshRun();
  GameData_SetSource(b.data(), b.size(), "crafted.win");
  EXPECT_FALSE(LoadGameData()) << GetParam().what;
  const std::string& err = GameData_LastError();
  EXPECT_EQ(err.rfind("crafted.win: ", 0), 0u) << err;
  EXPECT_NE(err.find(GetParam().message), std::string::npos) << err;
  EXPECT_EQ(Object_Number(), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CraftedDataTest, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& i) {
                           std::string n;
                           for (const char* p = i.param.what; *p; ++p) n += std::isalnum(uint8_t(*p)) ? *p : '_';
                           return n;
                         });

// The same games without the damage load: the refusals above come from the damage alone.
TEST(CraftedDataControl, UndamagedGamesLoad) {
  for (auto make : {Mini, WithTwoPathsAndBackgrounds}) {
    Bytes b = fixture::Build(make());
    ASSERT_TRUE(fixture::Load(b)) << GameData_LastError();
    UnloadGameData();
  }
}

// The handle a call by id reached: each function's handle is its number in its external name.
int32_t g_CalledHandle = -1;

TEST(CraftedDataControl, ExtensionIdsUpToTheCountAreBound) {
  Bytes b = fixture::Build(fixture::MiniGame());
  AppendExtension(b, {1, 0});
  ASSERT_TRUE(fixture::Load(b)) << GameData_LastError();
  NativeCallLayer saved = g_AssetServices.nativeCalls;
  g_AssetServices.nativeCalls.define = [](const char*, const char* function, int32_t, bool, int32_t, const bool*) {
    return int32_t(std::string(function) == "ext_fn0" ? 10 : 11);
  };
  g_AssetServices.nativeCalls.call = [](int32_t handle, int32_t, RValue*, RValue*) { g_CalledHandle = handle; };
  ASSERT_TRUE(Extension_Prepare());
  EXPECT_EQ(Extension_TableSize(), 2);
  RValue result = RValue_Real(0);
  EXPECT_TRUE(Extension_CallFunction(1, 0, nullptr, &result));
  EXPECT_EQ(g_CalledHandle, 10);  // id 1 is ext_fn0
  EXPECT_TRUE(Extension_CallFunction(0, 0, nullptr, &result));
  EXPECT_EQ(g_CalledHandle, 11);
  EXPECT_FALSE(Extension_CallFunction(2, 0, nullptr, &result));
  g_AssetServices.nativeCalls = saved;
  UnloadGameData();
}

}  // namespace

namespace {

// Appends a CODE chunk of four instructions with 4-byte operands, and a FUNC chunk whose one
// record names scr_one with a chain of count references starting at first.
struct ChainFile {
  Bytes b;
  uint32_t code = 0;  // offset of the first instruction
  explicit ChainFile(Bytes base) : b(std::move(base)) {
    ChunkWriter c(b, "CODE");
    c.W(1);
    c.W(c.At() + 4);
    c.W(0); c.W(32); c.W(0); c.W(8); c.W(0);  // word 3: the bytecode starts 8 bytes after it
    code = c.At();
    // Calls (even) and breaks that do nothing (odd), each with a 4-byte operand: code the load's
    // check accepts once the chains are patched (it ends with a call's value on top).
    for (int i = 0; i < 4; ++i) { c.W(i % 2 ? 0xFF020001u : 0xD9020000u); c.W(0); }
  }
  void Operand(int instruction, int32_t distance) { PutWord(b, code + 8 * instruction + 4, uint32_t(distance)); }
  void Func(uint32_t first, uint32_t count) {
    ChunkWriter c(b, "FUNC");
    c.W(1);
    uint32_t rec = c.W(0);
    c.W(count);
    c.W(first);
    c.W(0);  // no code locals
    PutWord(b, rec, c.Str("scr_one"));
  }
  void Vari(uint32_t first, uint32_t count) {
    ChunkWriter c(b, "VARI");
    c.W(1); c.W(1); c.W(0);
    uint32_t rec = c.W(0);
    c.W(uint32_t(-1)); c.W(0); c.W(count); c.W(first);
    for (int i = 0; i < 5; ++i) c.W(0);
    PutWord(b, rec, c.Str("hp"));
  }
};

class ChainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Variable_FreeNameTables();
    g_CoreServices.runtimeErrorHook = [](const char*) {};
  }
  void TearDown() override {
    g_CoreServices.runtimeErrorHook = nullptr;
    g_ErrorFlag = false;
    UnloadGameData();
  }
  bool Load(ChainFile& f) {
    fixture::UseGameDataServices();
    GameData_SetSource(f.b.data(), f.b.size(), "chain.win");
    return LoadGameData();
  }
};

TEST_F(ChainTest, EveryReferenceOfAChainIsPatched) {
  ChainFile f(fixture::Build(fixture::MiniGame()));
  f.Operand(0, 16);  // instruction 0 leads to instruction 2
  f.Func(f.code, 2);
  ASSERT_TRUE(Load(f)) << GameData_LastError();
  auto operand = [&](int i) {
    uint32_t v;
    std::memcpy(&v, g_Form.base + f.code + 8 * i + 4, 4);
    return v;
  };
  EXPECT_EQ(operand(0), 100000u);  // script 0
  EXPECT_EQ(operand(2), 100000u);
  EXPECT_EQ(operand(1), 0u);  // not on the chain
}

struct BadChain {
  const char* what;
  std::function<void(ChainFile&)> make;
  const char* message;
};

const BadChain kBadChains[] = {
    {"function chain standing still", [](ChainFile& f) { f.Func(f.code, 0xFFFFFFFFu); }, "does not advance"},
    {"variable chain standing still", [](ChainFile& f) { f.Vari(f.code, 0xFFFFFFFFu); }, "does not advance"},
    {"chain running in a circle",
     [](ChainFile& f) {
       f.Operand(0, 8);
       f.Operand(1, -8);
       f.Func(f.code, 3);
     },
     "a bytecode reference at offset"},
    {"chain leaving the code",
     [](ChainFile& f) {
       f.Operand(0, 64);
       f.Func(f.code, 2);
     },
     "runs past the CODE chunk"},
    {"chain starting outside the code", [](ChainFile& f) { f.Func(8, 1); }, "runs past the CODE chunk"},
    {"chain of a huge count leaving the code at its end",
     [](ChainFile& f) {
       for (int i = 0; i < 4; ++i) f.Operand(i, 8);
       f.Func(f.code, 0xFFFFFFFFu);
     },
     "runs past the CODE chunk"},
};

class BadChainTest : public ChainTest, public ::testing::WithParamInterface<BadChain> {};

TEST_P(BadChainTest, RefusedAtOnce) {
  ChainFile f(fixture::Build(fixture::MiniGame()));
  GetParam().make(f);
  EXPECT_FALSE(Load(f));
  EXPECT_NE(GameData_LastError().find(GetParam().message), std::string::npos) << GameData_LastError();
}

INSTANTIATE_TEST_SUITE_P(Kinds, BadChainTest, ::testing::ValuesIn(kBadChains),
                         [](const ::testing::TestParamInfo<BadChain>& i) {
                           std::string n;
                           for (const char* p = i.param.what; *p; ++p) n += std::isalnum(uint8_t(*p)) ? *p : '_';
                           return n;
                         });

}  // namespace

namespace {

TEST(CraftedSprite, ExtremeOriginsGiveTheLargestRadius) {
  struct Case {
    int32_t width, xOrigin, yOrigin, radius;
  };
  const Case cases[] = {
      {32, 16, 0, 36},
      {0x7FFFFFFF, INT32_MIN, 0, INT32_MAX},
      {32, INT32_MAX, INT32_MIN, INT32_MAX},
  };
  for (const Case& c : cases) {
    Bytes b = fixture::Build(fixture::MiniGame());
    uint32_t r = Item(b, "SPRT", 1);  // one frame
    PutWord(b, r + 4, uint32_t(c.width));
    PutWord(b, r + 48, uint32_t(c.xOrigin));
    PutWord(b, r + 52, uint32_t(c.yOrigin));
    PutWord(b, r + 60 + 4, 0);  // no masks: the width no longer matches them
    ASSERT_TRUE(fixture::Load(b)) << GameData_LastError();
    EXPECT_EQ(Sprite_Data(1)->radius, c.radius) << c.width << " " << c.xOrigin << " " << c.yOrigin;
    UnloadGameData();
  }
}

}  // namespace
