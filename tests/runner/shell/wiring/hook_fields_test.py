#!/usr/bin/env python3
"""Cases of hook_fields.py on small headers: what it names, and the lines it must refuse."""
import os
import subprocess
import sys
import tempfile
import unittest

GENERATOR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "hook_fields.py")

# A header every case starts from: one record, held by a global.
BASE = """
struct ToolHooks {
  void (*draw)() = nullptr;
};
extern ToolHooks g_ToolHooks;
"""


def run(header):
    """Runs the generator on runner/Case.h holding the header; gives (exit code, output source, stderr)."""
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "runner"))
        with open(os.path.join(root, "runner", "Case.h"), "w", encoding="utf-8") as f:
            f.write(header)
        out = os.path.join(root, "out", "HookFields.cpp")
        p = subprocess.run([sys.executable, "-B", GENERATOR, root, out, "runner"], capture_output=True, text=True)
        text = ""
        if os.path.exists(out):
            with open(out, encoding="utf-8") as f:
                text = f.read()
        return p.returncode, text, p.stderr


class Names(unittest.TestCase):
    def test_every_member_form_is_named(self):
        header = BASE + """
// A comment with a brace { and a semicolon; in it.
#include <functional>
namespace zb {
struct Inner {                  // not named like a record: found as a member of one
  int (*count)(const char* text, int n) = nullptr;
};
struct MoreServices {
  std::vector<std::string> (*list)();
  std::function<void(int* w, int* h)> size;
  const char* (*name)(int index) = nullptr;
  int width = 0, height = 0;    /* two data fields */
  bool on{};
  Inner inner{};
  void* (*make)(const char* s, bool b) = nullptr;
};
extern MoreServices g_More;
MoreServices& More_Host();
using TapFn = void (*)(int kind);
extern TapFn g_Tap;
extern void (*g_Plain)(int a, int b);
inline const char* Text() { return "a ; b { c"; }
}  // namespace zb
struct Unnamed {                // no name pattern, but a global and a hook: a record
  void (*run)();
  int limit = 1'000;
  void (*stop)() = DefaultStop;
};
extern Unnamed g_Unnamed;
struct LocalHooks {
  void (*tick)();
};
inline LocalHooks& Local_Hooks() {
  static LocalHooks hooks;
  return hooks;
}
extern zb::TapFn g_TapA, g_TapB;
"""
        code, text, err = run(header)
        self.assertEqual(code, 0, err)
        for expected in ['Leaf("g_ToolHooks.draw"', 'Leaf("zb::g_More.list"', 'Leaf("zb::g_More.size"',
                         'Leaf("zb::g_More.name"', 'Leaf("zb::g_More.width"', 'Leaf("zb::g_More.height"',
                         'Leaf("zb::g_More.on"', 'Nested("zb::g_More.inner"', 'Leaf("zb::g_More.inner.count"',
                         'Leaf("zb::g_More.make"', 'Leaf("zb::More_Host().list"', 'Standalone("zb::g_Tap"',
                         'Standalone("zb::g_Plain"', 'Leaf("g_Unnamed.run"', 'Leaf("g_Unnamed.limit"',
                         'Leaf("g_Unnamed.stop"', 'Leaf("Local_Hooks().tick"', 'Standalone("g_TapA"',
                         'Standalone("g_TapB"', '#include "runner/Case.h"']:
            self.assertIn(expected, text)
        self.assertIn('"ToolHooks::draw", "runner/Case.h:3"', text)  # where each field is declared
        self.assertIn('"zb::MoreServices::height", "runner/Case.h:17"', text)


class Refuses(unittest.TestCase):
    CASES = [
        ("a method", "  void Reset();\n", "not a field this guard understands"),
        ("an array", "  int slots[4];\n", "not a field this guard understands"),
        ("a bit-field", "  unsigned flag : 1;\n", "not a field this guard understands"),
        ("a static member", "  static int count;\n", "not a field this guard understands"),
        ("an access specifier", " public:\n  int x;\n", "not a field this guard understands"),
        ("a nested definition", "  struct Part { int a; } part;\n", "not a field this guard understands"),
        ("an #if", "#ifdef ZB_X\n  void (*x)() = nullptr;\n#endif\n", "preprocessor line inside a record"),
    ]

    def test_lines_it_does_not_understand(self):
        for what, member, message in self.CASES:
            with self.subTest(what):
                code, _, err = run(BASE.replace("  void (*draw)() = nullptr;\n", "  void (*draw)() = nullptr;\n" + member))
                self.assertNotEqual(code, 0)
                self.assertIn(message, err)
                self.assertIn("runner/Case.h:", err)

    def test_a_record_with_a_base_class(self):
        code, _, err = run(BASE + "struct Base { int a; };\nstruct ToolServices : Base {\n  void (*x)();\n};\n"
                           "extern ToolServices g_Tool;\n")
        self.assertNotEqual(code, 0)
        self.assertIn("base class", err)

    def test_a_hook_global_it_cannot_name(self):
        code, _, err = run(BASE + "using DrawFn = void (*)();\nextern DrawFn g_Draws[4];\n")
        self.assertNotEqual(code, 0)
        self.assertIn("a hook global in a form this guard cannot name", err)

    def test_a_record_nothing_holds(self):
        code, _, err = run(BASE + "struct StrayHooks {\n  void (*x)() = nullptr;\n};\n")
        self.assertNotEqual(code, 0)
        self.assertIn("StrayHooks", err)

    def test_no_record_at_all(self):
        code, _, err = run("struct Plain { int a; };\n")
        self.assertNotEqual(code, 0)
        self.assertIn("no services or hook record", err)


if __name__ == "__main__":
    unittest.main()
