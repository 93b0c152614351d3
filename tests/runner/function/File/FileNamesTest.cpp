// File names taken apart, programs started, the environment and the command-line parameters.
#include <string>
#include <vector>

#include "runner/function/Function_Services.h"
#include "tests/runner/function/File/FileFixture.h"

namespace {

using filetest::FileTest;
using filetest::Num;

// Checks the built-ins that split and change file names, read the environment and the recorded
// command line, and start programs. Most tests pass script values through Call or Real and compare
// the text or number that comes back; table cases carry the inputs in their failure messages. Bare
// names are looked up in the save area and the bundle, so those results depend on files the test
// puts there first. Error text and console text pile up between calls, so tests clear them before
// checking the next message.
class FileNamesTest : public FileTest {};

// Both slash kinds separate folders, and a kept trailing separator comes back as a backslash:
// "Level/a.json" gives "Level\". The extension starts at the last dot even when that dot is in a
// folder name, so "docs.old\readme" gives ".old\readme".
TEST_F(FileNamesTest, NamesAreTakenApart) {
  struct Case {
    const char* function;
    const char* name;
    const char* result;
  } cases[] = {
      {"filename_path", "C:\\games\\save.dat", "C:\\games\\"},
      {"filename_dir", "C:\\games\\save.dat", "C:\\games"},
      {"filename_name", "C:\\games\\save.dat", "save.dat"},
      {"filename_ext", "C:\\games\\save.dat", ".dat"},
      {"filename_drive", "C:\\games\\save.dat", "C:"},
      {"filename_path", "Level/a.json", "Level\\"},
      {"filename_dir", "a//b", "a"},
      {"filename_dir", "/root.txt", ""},
      {"filename_name", "plain", "plain"},
      {"filename_name", "dir/", ""},
      {"filename_ext", "docs.old\\readme", ".old\\readme"},
      {"filename_ext", "noext", ""},
      {"filename_drive", "Level/a.json", ""},
      {"filename_path", "nowhere.txt", ""},
      {"filename_dir", "nowhere.txt", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(Call(c.function, {Str(c.name)})), c.result) << c.function << " " << c.name;
}

// A bare name has no folder of its own, so the answer is the folder where the file is found. In
// the table above "nowhere.txt" is in neither place and gives an empty text.
TEST_F(FileNamesTest, BareNamesTakeTheFolderOfTheirPlace) {
  PutSaved("saved.txt", "");
  PutBundled("shipped.txt", "");
  EXPECT_EQ(Text(Call("filename_dir", {Str("saved.txt")})), SaveArea());
  EXPECT_EQ(Text(Call("filename_path", {Str("saved.txt")})), SaveArea() + "\\");
  EXPECT_EQ(Text(Call("filename_dir", {Str("shipped.txt")})), game.path);
}

TEST_F(FileNamesTest, ExtensionsAreChanged) {
  struct Case {
    const char* name;
    const char* ext;
    const char* result;
  } cases[] = {
      {"data", ".bin", "data.bin"}, {"data", "bin", "data.bin"},   {"data.txt", ".bin", "data.bin"},
      {"data.txt", "bin", "databin"}, {"data", "", "data"},         {"a.b.c", ".d", "a.b.d"},
      {"dir.x/file", ".y", "dir.y"},
  };
  // The old extension is cut at the last dot, and the new one is then added as given: "data.txt"
  // with "bin" becomes "databin". Only a name without a dot gets one supplied, so "data" with
  // "bin" becomes "data.bin". The cut ignores separators, which turns "dir.x/file" into "dir.y".
  for (const Case& c : cases)
    EXPECT_EQ(Text(Call("filename_change_ext", {Str(c.name), Str(c.ext)})), c.result) << c.name << " " << c.ext;
}

// An undefined name gives empty text from filename_change_ext, while filename_path and
// filename_dir report an error that names the function. A number is first turned into text with
// two decimals, so 2.5 is read as "2.50" and its extension is ".50".
TEST_F(FileNamesTest, ANameThatGivesNoTextIsAnError) {
  EXPECT_EQ(Text(Call("filename_change_ext", {RValue_Undefined(), Str(".x")})), "");
  dstest::Errors().clear();
  Call("filename_path", {RValue_Undefined()});
  EXPECT_NE(dstest::Errors().find("null string passed to filename_path"), std::string::npos);
  dstest::Errors().clear();
  Call("filename_dir", {RValue_Undefined()});
  EXPECT_NE(dstest::Errors().find("null string passed to filename_dir"), std::string::npos);
  // A number is a name too.
  EXPECT_EQ(Text(Call("filename_ext", {Num(2.5)})), ".50");
}

TEST_F(FileNamesTest, EnvironmentVariablesAreRead) {
  ScopedEnv set("ZB_FILE_TEST_VALUE", "héllo");
  EXPECT_EQ(Text(Call("environment_get_variable", {Str("ZB_FILE_TEST_VALUE")})), "héllo");
  EXPECT_EQ(Text(Call("environment_get_variable", {Str("ZB_FILE_TEST_UNSET_VALUE")})), "");
  EXPECT_EQ(Text(Call("environment_get_variable", {Str("")})), "");
}

TEST_F(FileNamesTest, ParametersComeFromTheRecordedCommandLine) {
  // Static storage lets the two lambdas below use the tokens without capturing them.
  static const std::vector<std::string> tokens = {"morvel", "-game", "x.win"};
  FunctionServices saved = g_FunctionServices;
  g_FunctionServices.parameterCount = [] { return int32_t(tokens.size()); };
  g_FunctionServices.parameterString = [](int32_t i) { return tokens[size_t(i)].c_str(); };
  EXPECT_EQ(Real("parameter_count", {}), 3);
  struct Case {
    double index;
    const char* token;
  } cases[] = {{0, "morvel"}, {2, "x.win"}, {-1, ""}, {3, ""}};
  // The replaced parameterString indexes the tokens without a check, so -1 and 3 must be turned
  // away before it is called; both give empty text.
  for (const Case& c : cases) EXPECT_EQ(Text(Call("parameter_string", {Num(c.index)})), c.token) << c.index;
  // The services are global, so the saved copy has to go back or later tests would see these three
  // tokens.
  g_FunctionServices = saved;
  EXPECT_EQ(Real("parameter_count", {}), 0);
}

TEST_F(FileNamesTest, ProgramsRunWithTheirArgumentsAndNoShell) {
  std::string out = data / "out.txt";
  // Quotes group one argument; a ';' is only text, never a command separator.
  std::string args = "-c \"echo $# $1 > '" + out + "'\" zero \"a b;touch " + (data / "bad") + "\" c";
  // With -c the shell takes "zero" as $0, the quoted text as $1 and "c" as $2, so $# is 2. Had the
  // quoted text been split at its spaces, the count would be higher.
  EXPECT_EQ(Real("execute_program", {Str("/bin/sh"), Str(args.c_str()), Num(1)}), 0);
  EXPECT_EQ(ReadText(out), "2 a b;touch " + (data / "bad") + "\n");
  // The file would exist if the text after the semicolon had run as a command of its own.
  EXPECT_FALSE(zb::sys::FileExists(data / "bad"));
  EXPECT_EQ(Real("execute_program", {Str("/no/such/program"), Str(""), Num(1)}), -1);
  EXPECT_EQ(Console(), "Cannot execute /no/such/program\n");
  console.text.clear();
  EXPECT_EQ(Real("execute_shell", {Str("/no/such/file.txt"), Str("")}), -1);
  EXPECT_EQ(Console(), "Cannot execute /no/such/file.txt\n");
}

}  // namespace
