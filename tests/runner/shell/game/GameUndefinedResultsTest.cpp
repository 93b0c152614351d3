// Built-ins whose answer for a case is undefined give it to bytecode too, where the call starts its result as
// the number 0: game code testing is_undefined takes the right branch. Each row runs in one Create event.
#include "tests/runner/shell/game/BytecodeGameFixture.h"

#include <cstdio>
#include <map>

#include "runner/core/Code/Code_Error.h"
#include "tests/platform/sys/TempDir.h"

namespace {

// Bytecode that pushes a number, a text or an instance variable as a value.
std::string UndefNum(double d) {
  // Seventeen significant digits carry a double through text without loss. The longest result,
  // with a sign and a three-digit exponent, takes 41 characters and the terminator, so it fits.
  char text[64];
  std::snprintf(text, sizeof text, "push.d %.17g\nconv.d.v\n", d);
  return text;
}
// The text goes between the quotes unescaped, so callers pass plain text without quotes or line
// breaks.
std::string UndefStr(const std::string& s) { return "push.s \"" + s + "\"\nconv.s.v\n"; }
std::string UndefVar(const std::string& name) { return "push.v self." + name + "\n"; }

// A call of a built-in with its arguments (argument 0 ends on top of the stack); leaves its result pushed.
std::string UndefCall(const std::string& name, const std::vector<std::string>& args = {}) {
  // The arguments are pieces of code, not values, and are laid down from last to first: {l, 5}
  // pushes 5, then l, and then calls with a count of 2. An argument's code must therefore leave
  // exactly one value on the stack.
  std::string code;
  for (auto a = args.rbegin(); a != args.rend(); ++a) code += *a;
  return code + "call.i " + name + " " + std::to_string(args.size()) + "\n";
}
// A call leaves a result even when the answer is of no interest, so a statement has to drop it or
// the stack would grow from row to row.
std::string UndefDrop(const std::string& call) { return call + "popz.v\n"; }
// The value goes into a variable of the probe instance, so code placed later in the same event,
// including later rows, can push it again.
std::string UndefKeep(const std::string& var, const std::string& call) { return call + "pop.v.v self." + var + "\n"; }

// RunRows cuts a shown line at its first equals sign and files it under the label, so a label must
// hold no equals sign and must be unique within its table. Rows run in table order and share the
// probe's variables, open files and other state.
struct UndefCase {
  const char* label;
  // A handle opened and kept here stays valid for the rows below, until one of them closes it.
  std::string before;  // run first, leaves the stack as it found it
  std::string call;    // leaves the built-in's result pushed
  const char* kind;    // typeof of the result
};

// Shows "label=typeof(r),is_undefined(r)" for the call's result r.
std::string UndefShow(const UndefCase& c) {
  // The call is made once and its result stored, because a second pop or read could answer
  // differently. The label text already waits on the stack while the call runs, so the call must
  // leave exactly one value above it. The pieces are then joined from left to right: a row "pop"
  // that gives undefined shows "pop=undefined,1", and one that gives a number shows
  // "pop=number,0".
  return c.before + UndefStr(std::string(c.label) + "=") + UndefKeep("undef_r", c.call) + UndefVar("undef_r") +
         "call.i typeof 1\nadd.v.v\n" + UndefStr(",") + "add.v.v\n" + UndefVar("undef_r") +
         "call.i is_undefined 1\ncall.i string 1\nadd.v.v\ncall.i show_debug_message 1\npopz.v\n";
}

class GameUndefinedResultsTest : public BytecodeGameFixture {
 protected:
  void TearDown() override {
    // The hook is a global that the file test sets to fill its own list. Clearing it here also
    // covers a test that ends early on a failed assertion, so the next test does not inherit it.
    g_CoreServices.runtimeErrorHook = nullptr;
    BytecodeGameFixture::TearDown();
  }
  // Runs the rows as one Create event; gives each label's shown "typeof,is_undefined".
  std::map<std::string, std::string> RunRows(const std::vector<UndefCase>& rows, const std::string& setup) {
    // Setup and rows become one piece of code, so whatever setup stores in the probe's variables
    // is there for all the rows, and a row sees what the rows above it did.
    std::string code = setup;
    for (const UndefCase& c : rows) code += UndefShow(c);
    zbb::Game game;
    std::string err;
    int32_t create = zbb::AssembleCode(game, "obj_probe_Create_0", code, err);
    EXPECT_GE(create, 0) << err;
    // Never run: it names an instance variable that the probe never sets.
    int32_t spare = zbb::AssembleCode(game, "scr_spare", "push.d 1\npop.v.d self.undef_spare\n", err, 0);
    EXPECT_GE(spare, 0) << err;
    // Putting the code in the game makes undef_spare a variable name the program uses, though no
    // instance has it set. The name undef_nowhere, by contrast, is only passed as text, so the two
    // rows that ask for them cover different ways of finding nothing.
    game.scripts.push_back({"scr_spare", spare});
    AddCreateRoom(game, "obj_probe", create);
    std::string out = RunForOutput(game);
    std::map<std::string, std::string> shown;
    // Output lines without an equals sign are passed over. Other output that does hold one merely
    // adds an entry that Check does not ask for.
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      size_t eq = line.find('=');
      // Only the first equals sign splits the line. Should a label be shown twice, the later line
      // replaces the earlier.
      if (eq != std::string::npos) shown[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return shown;
  }
  void Check(const std::vector<UndefCase>& rows, const std::map<std::string, std::string>& shown) {
    for (const UndefCase& c : rows) {
      auto it = shown.find(c.label);
      // The first missing label ends the check: an event that stopped at one row would lack the
      // rows after it as well, and the end iterator must not be read below.
      ASSERT_NE(it, shown.end()) << c.label << " was not shown";
      // Both answers have to agree: "undefined" expects "undefined,1", any other kind such as
      // "number" expects "number,0". A result that typeof and is_undefined see differently fails.
      std::string want = std::string(c.kind) + (std::string(c.kind) == "undefined" ? ",1" : ",0");
      EXPECT_EQ(it->second, want) << c.label;
    }
  }
};

// The data-structure look-ups, pops and reads that find nothing.
TEST_F(GameUndefinedResultsTest, DataStructureLookupsThatFindNothingGiveUndefined) {
  using V = std::vector<std::string>;
  // The contents put the look-ups right at an edge. Map m stays empty while m1 holds only k, and
  // list l holds only slot 0. List lc gets three values, is cleared and then has slot 2 set to 9,
  // so slot 0 is within the list again but holds no value. The grid is 3 wide and 2 high, so (2,
  // 1) is its last cell and (3, 0) is outside. The buffer has 4 bytes, so offsets -1 and 4 are the
  // nearest ones outside it.
  std::string setup =
      UndefKeep("m", UndefCall("ds_map_create")) + UndefKeep("m1", UndefCall("ds_map_create")) +
      UndefDrop(UndefCall("ds_map_add", {UndefVar("m1"), UndefStr("k"), UndefNum(1)})) +
      UndefKeep("l", UndefCall("ds_list_create")) + UndefDrop(UndefCall("ds_list_add", {UndefVar("l"), UndefNum(5)})) +
      UndefKeep("lc", UndefCall("ds_list_create")) +
      UndefDrop(UndefCall("ds_list_add", {UndefVar("lc"), UndefNum(1), UndefNum(2), UndefNum(3)})) +
      UndefDrop(UndefCall("ds_list_clear", {UndefVar("lc")})) +
      UndefDrop(UndefCall("ds_list_set", {UndefVar("lc"), UndefNum(2), UndefNum(9)})) +
      UndefKeep("s", UndefCall("ds_stack_create")) + UndefKeep("q", UndefCall("ds_queue_create")) +
      UndefKeep("p", UndefCall("ds_priority_create")) +
      UndefKeep("g", UndefCall("ds_grid_create", {UndefNum(3), UndefNum(2)})) +
      UndefKeep("b", UndefCall("buffer_create", {UndefNum(4), UndefNum(0), UndefNum(1)}));
  // Each string is code that pushes the stored handle afresh, so it can serve in several rows; no
  // handle exists yet while the table is being built.
  const std::string m = UndefVar("m"), m1 = UndefVar("m1"), l = UndefVar("l"), s = UndefVar("s"), q = UndefVar("q"),
                    p = UndefVar("p"), g = UndefVar("g"), b = UndefVar("b");
  // Most rows that expect a number are the counterpart of a failing look-up, so a built-in that
  // always answered undefined would not pass. ds_priority_delete_min differs from its neighbours:
  // it gives a number even for an empty queue. The release mode row switches the mode on before
  // its call and off again after it; the closing popz.v drops the result of the switch, which
  // leaves the grid's answer on top of the stack for UndefShow and the mode off for later rows.
  const std::vector<UndefCase> rows = {
      {"map value of an absent key", "", UndefCall("ds_map_find_value", {m1, UndefStr("absent")}), "undefined"},
      {"map value of a present key", "", UndefCall("ds_map_find_value", {m1, UndefStr("k")}), "number"},
      {"first key of an empty map", "", UndefCall("ds_map_find_first", V{m}), "undefined"},
      {"last key of an empty map", "", UndefCall("ds_map_find_last", V{m}), "undefined"},
      {"key after the last", "", UndefCall("ds_map_find_next", {m1, UndefStr("k")}), "undefined"},
      {"key after an absent key", "", UndefCall("ds_map_find_next", {m1, UndefStr("absent")}), "undefined"},
      {"key before the first", "", UndefCall("ds_map_find_previous", {m1, UndefStr("k")}), "undefined"},
      {"key before an absent key", "", UndefCall("ds_map_find_previous", {m1, UndefStr("absent")}), "undefined"},
      {"list value below the list", "", UndefCall("ds_list_find_value", {l, UndefNum(-1)}), "undefined"},
      {"list value past the list", "", UndefCall("ds_list_find_value", {l, UndefNum(1)}), "undefined"},
      {"list value in the list", "", UndefCall("ds_list_find_value", {l, UndefNum(0)}), "number"},
      {"list slot emptied by a clear", "", UndefCall("ds_list_find_value", {UndefVar("lc"), UndefNum(0)}), "undefined"},
      {"list mark past the list", "", UndefCall("ds_list_mark_as_list", {l, UndefNum(4)}), "undefined"},
      {"map mark below the list", "", UndefCall("ds_list_mark_as_map", {l, UndefNum(-1)}), "undefined"},
      {"pop of an empty stack", "", UndefCall("ds_stack_pop", V{s}), "undefined"},
      {"top of an empty stack", "", UndefCall("ds_stack_top", V{s}), "undefined"},
      {"pop past the last value", UndefDrop(UndefCall("ds_stack_push", {s, UndefNum(3)})) +
           UndefDrop(UndefCall("ds_stack_pop", V{s})),
       UndefCall("ds_stack_pop", V{s}), "undefined"},
      {"dequeue of an empty queue", "", UndefCall("ds_queue_dequeue", V{q}), "undefined"},
      {"head of an empty queue", "", UndefCall("ds_queue_head", V{q}), "undefined"},
      {"tail of an empty queue", "", UndefCall("ds_queue_tail", V{q}), "undefined"},
      {"priority of an absent value", "", UndefCall("ds_priority_find_priority", {p, UndefStr("absent")}), "undefined"},
      {"minimum of an empty queue", "", UndefCall("ds_priority_find_min", V{p}), "undefined"},
      {"maximum of an empty queue", "", UndefCall("ds_priority_find_max", V{p}), "undefined"},
      {"deleted minimum of an empty queue", "", UndefCall("ds_priority_delete_min", V{p}), "number"},
      {"grid cell right of the grid", "", UndefCall("ds_grid_get", {g, UndefNum(3), UndefNum(0)}), "undefined"},
      {"grid cell above the grid", "", UndefCall("ds_grid_get", {g, UndefNum(0), UndefNum(-1)}), "undefined"},
      {"grid cell in the grid", "", UndefCall("ds_grid_get", {g, UndefNum(2), UndefNum(1)}), "number"},
      // Release mode binds the grid accessor without its messages.
      {"unchecked grid cell outside", UndefDrop(UndefCall("zbl_release_mode", {UndefNum(1)})),
       UndefCall("ds_grid_get", {g, UndefNum(3), UndefNum(0)}) + UndefCall("zbl_release_mode", {UndefNum(0)}) +
           "popz.v\n",
       "undefined"},
      {"element of a number", "", UndefCall("array_get", {UndefNum(5), UndefNum(0)}), "undefined"},
      {"buffer peek before the start", "", UndefCall("buffer_peek", {b, UndefNum(-1), UndefNum(1)}), "undefined"},
      {"buffer peek past the end", "", UndefCall("buffer_peek", {b, UndefNum(4), UndefNum(1)}), "undefined"},
  };
  Check(rows, RunRows(rows, setup));
}

// Variables by name, the key map and clears, the device built-ins this platform lacks, a cancelled number prompt.
TEST_F(GameUndefinedResultsTest, VariableInputAndDialogBuiltinsWithoutAValueGiveUndefined) {
  using V = std::vector<std::string>;
  // The number has to be the probe's own instance id: the row for the instance built-in reads x
  // through it and expects a number. Zero is an object index, which variable_instance_get is
  // expected not to accept in place of an instance.
  const std::string self = UndefNum(100001), zero = UndefNum(0);
  // The two global rows for x and room show the line drawn between built-ins: x belongs to an
  // instance and gives undefined, room is global and gives its number. Setting the key map sends
  // key 65 to itself, so it changes nothing for the key rows after it. Reading the map gives a
  // number even for the code 300, and the wheel test gives one although nothing was scrolled.
  const std::vector<UndefCase> rows = {
      {"global of an instance built-in", "", UndefCall("variable_global_get", V{UndefStr("x")}), "undefined"},
      {"global without a variable", "", UndefCall("variable_global_get", V{UndefStr("undef_nowhere")}), "undefined"},
      {"global built-in", "", UndefCall("variable_global_get", V{UndefStr("room")}), "number"},
      {"variable of a missing instance", "", UndefCall("variable_instance_get", {UndefNum(999999), UndefStr("x")}),
       "undefined"},
      {"variable of an object index", "", UndefCall("variable_instance_get", {zero, UndefStr("x")}), "undefined"},
      {"variable the instance lacks", "", UndefCall("variable_instance_get", {self, UndefStr("undef_nowhere")}),
       "undefined"},
      {"variable the instance never set", "", UndefCall("variable_instance_get", {self, UndefStr("undef_spare")}),
       "undefined"},
      {"instance built-in", "", UndefCall("variable_instance_get", {self, UndefStr("x")}), "number"},
      {"key map set", "", UndefCall("keyboard_set_map", {UndefNum(65), UndefNum(65)}), "undefined"},
      {"key map read", "", UndefCall("keyboard_get_map", V{UndefNum(300)}), "number"},
      {"key map reset", "", UndefCall("keyboard_unset_map"), "undefined"},
      {"key clear", "", UndefCall("keyboard_clear", V{UndefNum(65)}), "undefined"},
      {"button clear", "", UndefCall("mouse_clear", V{UndefNum(1)}), "undefined"},
      {"input clear", "", UndefCall("io_clear"), "undefined"},
      {"input pump", "", UndefCall("io_handle"), "undefined"},
      {"double click setting", "", UndefCall("device_mouse_dbclick_enable", V{zero}), "undefined"},
      {"wheel up", "", UndefCall("mouse_wheel_up"), "number"},
      {"browser capture", "", UndefCall("browser_input_capture", V{zero}), "undefined"},
      {"pin set", "", UndefCall("gpio_set", {zero, zero}), "undefined"},
      {"pin clear", "", UndefCall("gpio_clear", V{zero}), "undefined"},
      {"pin read", "", UndefCall("gpio_get", V{zero}), "undefined"},
      {"pin mode", "", UndefCall("gpio_set_mode", {zero, zero}), "undefined"},
      {"pin function", "", UndefCall("F_GPIO_Set_Function", {zero, zero}), "undefined"},
      // Headless, with no answer waiting, the prompt is cancelled.
      {"cancelled number prompt", "", UndefCall("get_integer", {UndefStr("How many?"), UndefStr("")}), "undefined"},
  };
  Check(rows, RunRows(rows, ""));
}

// The file, binary file, file-system and ini built-ins without a value, and reads and writes refused for the
// handle's mode or a missing ini.
TEST_F(GameUndefinedResultsTest, FileAndIniBuiltinsWithoutAValueGiveUndefined) {
  using V = std::vector<std::string>;
  // Files the game saves under the user data folder go to a temporary one instead of the real one.
  // The folder is declared first, so it is destroyed last, after the environment variable has been
  // put back.
  TempDir data;
  ScopedEnv xdg("XDG_DATA_HOME", data.path);
  {
    // The inner braces close the stream, so the text is on disk before the game starts.
    std::ofstream bundled(dir / "bundled.txt");
    bundled << "ships with the game";
  }
  // The hook's lambda captures nothing and can reach the list only because it is static. A static
  // list outlives the test, so it is emptied here in case the test runs again in the same process.
  static std::vector<std::string> errors;
  errors.clear();
  g_CoreServices.runtimeErrorHook = [](const char* text) { errors.push_back(text); };
  // Unlike the handles of the data-structure test, these are not stored by the setup but by the
  // rows that open the files, so h, hr and bh may be used only from those rows on.
  const std::string h = UndefVar("h"), hr = UndefVar("hr"), bh = UndefVar("bh"), none = "";
  // The rows are one sequence and cannot be reordered freely. t.txt is written, refuses reads, is
  // closed, and is then opened for reading and refuses a write; s.txt does the same through the
  // built-ins without a handle. The saved t.txt is deleted only after its last use, and that
  // delete gives a number where the deletes that remove nothing give undefined. With no ini open,
  // reading a string gives undefined but reading a number still gives a number.
  const std::vector<UndefCase> rows = {
      {"text write", UndefKeep("h", UndefCall("file_text_open_write", V{UndefStr("t.txt")})),
       UndefCall("file_text_write_string", {h, UndefStr("a")}), "undefined"},
      {"text write number", none, UndefCall("file_text_write_real", {h, UndefNum(1)}), "undefined"},
      {"text line end", none, UndefCall("file_text_writeln", V{h}), "undefined"},
      {"text read of a written file", none, UndefCall("file_text_read_string", V{h}), "undefined"},
      {"text number of a written file", none, UndefCall("file_text_read_real", V{h}), "undefined"},
      {"text line of a written file", none, UndefCall("file_text_readln", V{h}), "undefined"},
      {"text end of a written file", none, UndefCall("file_text_eof", V{h}), "undefined"},
      {"text line end of a written file", none, UndefCall("file_text_eoln", V{h}), "undefined"},
      {"text close", none, UndefCall("file_text_close", V{h}), "undefined"},
      {"text read", UndefKeep("hr", UndefCall("file_text_open_read", V{UndefStr("t.txt")})),
       UndefCall("file_text_read_string", V{hr}), "string"},
      {"text write to a read file", none, UndefCall("file_text_write_string", {hr, UndefStr("b")}), "undefined"},
      {"text close of a read file", none, UndefCall("file_text_close", V{hr}), "undefined"},
      {"single open for writing", none, UndefCall("file_open_write", V{UndefStr("s.txt")}), "undefined"},
      {"single write", none, UndefCall("file_write_string", V{UndefStr("x")}), "undefined"},
      {"single write number", none, UndefCall("file_write_real", V{UndefNum(1)}), "undefined"},
      {"single line end", none, UndefCall("file_writeln"), "undefined"},
      {"single read of a written file", none, UndefCall("file_read_string"), "undefined"},
      {"single number of a written file", none, UndefCall("file_read_real"), "undefined"},
      {"single line of a written file", none, UndefCall("file_readln"), "undefined"},
      {"single end of a written file", none, UndefCall("file_eof"), "undefined"},
      {"single close", none, UndefCall("file_close"), "undefined"},
      {"single open for appending", none, UndefCall("file_open_append", V{UndefStr("s.txt")}), "undefined"},
      {"single open for reading", UndefDrop(UndefCall("file_close")),
       UndefCall("file_open_read", V{UndefStr("s.txt")}), "undefined"},
      {"single read", none, UndefCall("file_read_string"), "string"},
      {"single write to a read file", none, UndefCall("file_write_string", V{UndefStr("y")}),
       "undefined"},
      {"binary write", UndefKeep("bh", UndefCall("file_bin_open", {UndefStr("b.bin"), UndefNum(1)})),
       UndefCall("file_bin_write_byte", {bh, UndefNum(7)}), "undefined"},
      {"binary seek", none, UndefCall("file_bin_seek", {bh, UndefNum(0)}), "undefined"},
      {"binary position", none, UndefCall("file_bin_position", V{bh}), "number"},
      {"binary rewrite", none, UndefCall("file_bin_rewrite", V{bh}), "undefined"},
      {"binary close", none, UndefCall("file_bin_close", V{bh}), "undefined"},
      {"binary position of a closed file", none, UndefCall("file_bin_position", V{bh}), "undefined"},
      {"binary size of a closed file", none, UndefCall("file_bin_size", V{bh}), "undefined"},
      {"binary read of a closed file", none, UndefCall("file_bin_read_byte", V{bh}), "undefined"},
      {"binary close of a closed file", none, UndefCall("file_bin_close", V{bh}), "undefined"},
      {"search close", none, UndefCall("file_find_close"), "undefined"},
      {"delete of a file only the game ships", none, UndefCall("file_delete", V{UndefStr("bundled.txt")}),
       "undefined"},
      {"delete of a file held nowhere", none, UndefCall("file_delete", V{UndefStr("undef_nowhere.txt")}),
       "undefined"},
      {"delete of a saved file", none, UndefCall("file_delete", V{UndefStr("t.txt")}), "number"},
      {"rename of a file held nowhere", none,
       UndefCall("file_rename", {UndefStr("undef_nowhere.txt"), UndefStr("moved.txt")}), "undefined"},
      {"folder removal", none, UndefCall("directory_destroy", V{UndefStr("undef_nodir")}), "undefined"},
      {"ini open", none, UndefCall("ini_open", V{UndefStr("a.ini")}), "undefined"},
      {"ini write", none, UndefCall("ini_write_string", {UndefStr("s"), UndefStr("k"), UndefStr("v")}), "undefined"},
      {"ini write number", none, UndefCall("ini_write_real", {UndefStr("s"), UndefStr("n"), UndefNum(1)}),
       "undefined"},
      {"ini key removal", none, UndefCall("ini_key_delete", {UndefStr("s"), UndefStr("n")}), "undefined"},
      {"ini section removal", none, UndefCall("ini_section_delete", V{UndefStr("t")}), "undefined"},
      {"ini read", none, UndefCall("ini_read_string", {UndefStr("s"), UndefStr("k"), UndefStr("d")}), "string"},
      {"ini close", none, UndefCall("ini_close"), "string"},
      {"ini read with none open", none, UndefCall("ini_read_string", {UndefStr("s"), UndefStr("k"), UndefStr("d")}),
       "undefined"},
      {"ini number with none open", none, UndefCall("ini_read_real", {UndefStr("s"), UndefStr("k"), UndefNum(4)}),
       "number"},
      {"ini key test with none open", none, UndefCall("ini_key_exists", {UndefStr("s"), UndefStr("k")}), "undefined"},
      {"ini section test with none open", none, UndefCall("ini_section_exists", V{UndefStr("s")}), "undefined"},
      {"ini write with none open", none, UndefCall("ini_write_string", {UndefStr("s"), UndefStr("k"), UndefStr("v")}),
       "undefined"},
      {"ini write number with none open", none,
       UndefCall("ini_write_real", {UndefStr("s"), UndefStr("k"), UndefNum(1)}), "undefined"},
      {"ini key removal with none open", none, UndefCall("ini_key_delete", {UndefStr("s"), UndefStr("k")}),
       "undefined"},
      {"ini section removal with none open", none, UndefCall("ini_section_delete", V{UndefStr("s")}), "undefined"},
      {"ini open from text", none, UndefCall("ini_open_from_string", V{UndefStr("")}), "undefined"},
  };
  // The setup closes the single file and the ini before any row has opened one. The answers are
  // dropped, but a runtime error raised by either close would still reach the list checked below.
  Check(rows, RunRows(rows, UndefDrop(UndefCall("file_close")) + UndefDrop(UndefCall("ini_close"))));
  // Refused reads and writes have to answer undefined quietly, without a runtime error. The
  // message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(errors.empty()) << errors.front();
  // The row that deletes bundled.txt only shows the answer; this shows that the shipped file
  // itself was left in place.
  EXPECT_TRUE(std::filesystem::exists(dir / "bundled.txt"));
}

}  // namespace
