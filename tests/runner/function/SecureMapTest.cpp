// Secure map forms: machine tags, file and buffer round trips, and what another machine or a broken body gives.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <stdlib.h>

#include "platform/sys/LoadSave.h"
#include "platform/sys/MachineId.h"
#include "runner/core/Support/Encoding.h"
#include "runner/function/Buffer/Buffer_Manager.h"
#include "runner/function/Function_DS_Internal.h"
#include "tests/runner/function/DsFixture.h"

using namespace dstest;

namespace {

// Gives each test a temporary folder that is both the save area and the home of the machine
// identifier file. A test can thus read the saved bytes directly and change the machine between a
// save and a load.
class SecureMapTest : public DsTest {
 protected:
  static void SetUpTestSuite() {
    DsTest::SetUpTestSuite();
    int32_t index = -1;
    // The buffer functions are registered only if the lookup fails, so a suite that ran earlier in
    // the same process does not cause a second registration.
    if (!Function_Find("buffer_create", &index)) Function_Buffer_Init();
  }
  void SetUp() override {
    DsTest::SetUp();
    // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer to a
    // literal.
    char pattern[] = "/tmp/zb_secure_XXXXXX";
    folder = mkdtemp(pattern);
    LoadSave_Reset();
    LoadSave_SetSavePrefix(folder + "/");
    UseMachine("0123456789abcdef0123456789abcdef");
  }
  void TearDown() override {
    // The identifier paths point into the folder, so they are reset before it is deleted.
    Platform_SetMachineIdFiles("", "");
    Buffer_FreeAll();
    LoadSave_Reset();
    std::filesystem::remove_all(folder);
    DsTest::TearDown();
  }
  // Makes the machine identifier read `id` (empty: no identifier file at all).
  void UseMachine(const std::string& id) {
    std::string path = folder + "/machine-id";
    // Removing the old file first is what makes an empty id mean "no file" after an earlier call
    // has written one.
    std::filesystem::remove(path);
    if (!id.empty()) std::ofstream(path) << id << "\n";
    // The second path names a file that is never created, so only the first can supply an
    // identifier.
    Platform_SetMachineIdFiles(path, folder + "/no-second-file");
  }
  std::string FileText(const std::string& name) {
    // Read in binary and unchanged; a file that cannot be opened gives an empty string.
    std::ifstream in(folder + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void WriteFile(const std::string& name, const std::string& text) {
    std::ofstream(folder + "/" + name, std::ios::binary) << text;
  }
  // A map {"name": "Mario", "lives": 3} with a nested list [7] under "items".
  double Sample() {
    double map = Real("ds_map_create", {});
    Call("ds_map_add", {Num(map), Str("name"), Str("Mario")});
    Call("ds_map_add", {Num(map), Str("lives"), Num(3)});
    double list = Real("ds_list_create", {});
    Call("ds_list_add", {Num(list), Num(7)});
    // ds_map_add_list marks the number as a list, so the JSON carries the list's items and not its
    // index.
    Call("ds_map_add_list", {Num(map), Str("items"), Num(list)});
    return map;
  }
  void ExpectSample(double map) {
    // A fatal failure leaves only this helper; the calling test continues.
    ASSERT_GE(map, 0);
    EXPECT_EQ(Text(Call("ds_map_find_value", {Num(map), Str("name")})), "Mario");
    EXPECT_EQ(Real("ds_map_find_value", {Num(map), Str("lives")}), 3);
    // Loading builds a new list, so its index is taken from the loaded map and not from the
    // sample.
    double list = Real("ds_map_find_value", {Num(map), Str("items")});
    EXPECT_EQ(Real("ds_list_find_value", {Num(list), Num(0)}), 7);
  }
  static std::string Decoded(const std::string& base64) {
    // Decoded bytes take less room than their Base64 text, so the buffer is large enough. The
    // returned count cuts off the unused zeros at its end.
    std::vector<uint8_t> out(base64.size() + 2);
    uint32_t n = Base64Decode(base64.c_str(), uint32_t(out.size()), out.data(), false);
    return std::string(reinterpret_cast<char*>(out.data()), n);
  }
  std::string folder;
};

TEST_F(SecureMapTest, TheTagIsStablePerMachineAndNeverTheIdentifier) {
  std::string tag = DsSecure_MachineTag();
  ASSERT_EQ(tag.size(), 80u);
  EXPECT_EQ(tag.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(DsSecure_MachineTag(), tag);
  // The identifier set in SetUp is these 16 digits written twice, so finding them once would
  // already show part of it.
  EXPECT_EQ(tag.find("0123456789abcdef"), std::string::npos) << "the raw identifier shows through";
  UseMachine("fedcba9876543210fedcba9876543210");
  EXPECT_NE(DsSecure_MachineTag(), tag);
  UseMachine("");  // no identifier file: still a tag of 80 hex digits
  EXPECT_EQ(DsSecure_MachineTag().size(), 80u);
  EXPECT_NE(DsSecure_MachineTag(), tag);
}

TEST_F(SecureMapTest, AFileHoldsTheTagThenTheBase64OfTheJsonAndLoadsBack) {
  double map = Sample();
  EXPECT_EQ(Real("ds_map_secure_save", {Num(map), Str("save/secure.dat")}), 0);
  std::string file = FileText("save/secure.dat");
  ASSERT_GT(file.size(), 80u);
  EXPECT_EQ(file.substr(0, 80), DsSecure_MachineTag());
  // The tag has a fixed length of 80 characters with no separator after it, so the Base64 body
  // starts at offset 80.
  std::string json = Decoded(file.substr(80));
  EXPECT_NE(json.find("\"name\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"items\""), std::string::npos) << json;
  ExpectSample(Real("ds_map_secure_load", {Str("save/secure.dat")}));
  EXPECT_EQ(Errors(), "");
}

TEST_F(SecureMapTest, LoadsThatCannotGiveAMapGiveMinusOne) {
  // Saved while the first identifier is in force, so the file carries that machine's tag when it
  // is loaded below.
  Real("ds_map_secure_save", {Num(Sample()), Str("elsewhere.dat")});
  UseMachine("a different machine");
  // Taken after the switch, so the next two files carry the tag of the machine that loads them.
  // "notjson.dat" can then fail only for its body, and "short.dat" only for having 40 of the 80
  // digits.
  std::string tag = DsSecure_MachineTag();
  WriteFile("notjson.dat", tag + "bm90IGpzb24=");  // "not json"
  WriteFile("short.dat", tag.substr(0, 40));
  struct Case {
    const char* file;
    const char* why;
  } cases[] = {
      {"elsewhere.dat", "written on another machine"},
      {"notjson.dat", "the body is not JSON"},
      {"short.dat", "shorter than the tag"},
      {"missing.dat", "no such file"},
  };
  for (const Case& c : cases) EXPECT_EQ(Real("ds_map_secure_load", {Str(c.file)}), -1) << c.why;
  // Index 0 is the sample map, and its three keys are still in place after the failed loads.
  EXPECT_EQ(Real("ds_map_size", {Num(0)}), 3) << "only the sample map exists";
}

TEST_F(SecureMapTest, AMissingMapIsSavedAsAnEmptyObject) {
  // No map 25 was created, yet the save answers 0 and writes a file that loads as a map of size 0.
  EXPECT_EQ(Real("ds_map_secure_save", {Num(25), Str("empty.dat")}), 0);
  EXPECT_EQ(Decoded(FileText("empty.dat").substr(80)), "{ }");
  double loaded = Real("ds_map_secure_load", {Str("empty.dat")});
  ASSERT_GE(loaded, 0);
  EXPECT_EQ(Real("ds_map_size", {Num(loaded)}), 0);
}

TEST_F(SecureMapTest, BufferFormsWriteAtThePositionAndReadFromIt) {
  // The buffer starts at 16 bytes, far less than the 80 of the tag alone, so the save has to make
  // it grow.
  double buffer = Real("buffer_create", {Num(16), Num(1), Num(1)});  // grow
  Call("buffer_write", {Num(buffer), Num(1), Num(200)});           // one byte before the form
  EXPECT_EQ(Real("ds_map_secure_save_buffer", {Num(Sample()), Num(buffer)}), 0);
  // Back to offset 1, where the form begins after the single byte written above.
  Call("buffer_seek", {Num(buffer), Num(0), Num(1)});
  ExpectSample(Real("ds_map_secure_load_buffer", {Num(buffer)}));
  // From offset 0 the 80 characters read are the byte 200 and the first 79 digits of the tag, so
  // they do not match.
  Call("buffer_seek", {Num(buffer), Num(0), Num(0)});
  EXPECT_EQ(Real("ds_map_secure_load_buffer", {Num(buffer)}), -1) << "the byte before the tag is read as tag";

  // Eight fixed bytes can neither hold a tag to load nor take a saved one. Index 40 in the cases
  // is a buffer that was never created.
  double small = Real("buffer_create", {Num(8), Num(0), Num(1)});
  struct Case {
    const char* fn;
    std::vector<double> args;
  } cases[] = {
      {"ds_map_secure_load_buffer", {small}},
      {"ds_map_secure_load_buffer", {40}},
      {"ds_map_secure_save_buffer", {0, 40}},
      {"ds_map_secure_save_buffer", {0, small}},  // no room for the form in a fixed buffer
  };
  for (const Case& c : cases) {
    std::vector<RValue> args;
    for (double a : c.args) args.push_back(Num(a));
    // The cases ask only for a negative answer, not for a particular code.
    EXPECT_LT(Real(c.fn, args), 0) << c.fn;
  }
}

}  // namespace
