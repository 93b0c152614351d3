#!/usr/bin/env python3
"""Writes a C++ source naming every field of every services and hook record of the runner.

It reads every header under the given folders and finds the records:
  - every struct whose name ends in Services, Hooks, Host or Env;
  - every struct that has a global (`extern T g_x;`) or an accessor (`T& Name();`) and a function
    pointer or std::function member;
  - every struct that is the type of a member of a record (nested records);
and the roots that hold them: those globals and accessors, and every global that is itself a function
pointer or std::function (`extern SomeFn g_x;`).

Inside a record every line must be a member it understands: a function pointer, a std::function, a
nested record, or a plain data member, each with an optional default. Anything else (a method, an #if,
an array, a bit-field, a base class, an access specifier) stops it with the file, the line and the
text, so a field is never skipped silently. A record named like one that no root reaches stops it too.

usage: hook_fields.py SOURCE_ROOT OUTPUT.cpp FOLDER...
"""
import os
import re
import sys

RECORD_NAME = re.compile(r"\w*(Services|Hooks|Host|Env)$")
QUALIFIERS = ("const ", "volatile ")
FORBIDDEN_WORDS = {"static", "virtual", "friend", "using", "typedef", "enum", "struct", "class", "union",
                   "mutable", "constexpr", "inline", "operator", "template", "public", "private", "protected"}


class ParseError(Exception):
    pass


def fail(path, line, text, why):
    raise ParseError(f"{path}:{line}: {why}\n    {' '.join(text.split())}")


def strip_comments(text):
    """Comments become blanks (line breaks kept); string and character literals are kept as they are."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("".join(ch if ch == "\n" else " " for ch in text[i:j]))
            i = j
        elif c in "\"'" and not (c == "'" and i > 0 and text[i - 1].isalnum()):
            if c == '"' and i > 0 and text[i - 1] == "R":
                m = re.match(r'"([^(\s]*)\(', text[i:])
                end = text.find(")" + m.group(1) + '"', i) if m else -1
                j = n if end < 0 else end + len(m.group(1)) + 2
            else:
                j = i + 1
                while j < n and text[j] != c:
                    j += 2 if text[j] == "\\" else 1
                j += 1
            out.append(text[i:j])
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def line_of(text, pos):
    return text.count("\n", 0, pos) + 1


class Struct:
    def __init__(self, name, path, line, body, body_start, text, has_base):
        self.name, self.path, self.line = name, path, line
        self.body, self.body_start, self.text, self.has_base = body, body_start, text, has_base
        self.members = None  # parsed on demand: [(name, type, line, nested struct name or None)]


def first_line(text, start, end):
    """The line of the first character that is not blank in text[start:end]."""
    piece = text[start:end]
    return line_of(text, start + len(piece) - len(piece.lstrip()))


def scan_header(path, text, structs, statements):
    """Walks the namespace level of one header: its struct definitions, and its statements and function
    heads at namespace level as (path, line, namespace, text, has body)."""
    scopes = []  # one entry per open brace: (kind, name, start)
    stmt_start = 0
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c == "#" and not text[text.rfind("\n", 0, i) + 1:i].strip():
            j = text.find("\n", i)
            while j > 0 and text[j - 1] == "\\":
                j = text.find("\n", j + 1)
            i = n if j < 0 else j
            stmt_start = i
            continue
        if c in "\"'" and not (c == "'" and i > 0 and text[i - 1].isalnum()):
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            i = j + 1
            continue
        at_top = all(kind == "ns" for kind, _, _ in scopes)
        if c == "{":
            head = text[stmt_start:i]
            head_flat = " ".join(head.split())
            m_ns = re.fullmatch(r"(?:inline\s+)?namespace(?:\s+([\w:]+))?\s*", head_flat)
            m_ext = re.fullmatch(r'extern\s+"C(?:\+\+)?"\s*', head_flat)
            m_struct = re.match(r"(?:template\s*<.*>\s*)?(struct|class)\s+(?:\[\[[^\]]*\]\]\s*)?(\w+)\s*(final\s*)?(:.*)?$",
                                head_flat)
            if at_top and (m_ns or m_ext):
                scopes.append(("ns", (m_ns.group(1) or "") if m_ns else "", i))
            elif at_top and head_flat.endswith(")"):
                ns = "::".join(x for k, x, _ in scopes if x)
                statements.append((path, first_line(text, stmt_start, i), ns, head_flat, True))
                scopes.append(("block", None, i))
            elif at_top and m_struct and not head_flat.startswith("enum"):
                scopes.append(("struct", (m_struct.group(2), m_struct.group(4) is not None, stmt_start), i))
            else:
                scopes.append(("block", None, i))
            stmt_start = i + 1
        elif c == "}":
            if not scopes:
                fail(path, line_of(text, i), text[max(0, i - 40):i + 1], "unbalanced closing brace")
            kind, name, start = scopes.pop()
            if kind == "struct" and all(k == "ns" for k, _, _ in scopes):
                sname, has_base, head_start = name
                ns = "::".join(x for k, x, _ in scopes if x)
                full = f"{ns}::{sname}" if ns else sname
                s = Struct(full, path, first_line(text, head_start, start), text[start + 1:i], start + 1, text, has_base)
                structs.setdefault(sname, []).append(s)
            stmt_start = i + 1
        elif c == ";":
            if at_top:
                ns = "::".join(x for k, x, _ in scopes if x)
                statements.append((path, first_line(text, stmt_start, i), ns, " ".join(text[stmt_start:i].split()),
                                   False))
            stmt_start = i + 1
        i += 1
    if scopes:
        fail(path, line_of(text, scopes[-1][2]), "", "unclosed brace")


def qualified(ns, name):
    return f"{ns}::{name}" if ns else name


def alias_of(statement):
    """The name a statement gives to a function pointer or std::function type, or None."""
    m = re.fullmatch(r"using\s+(\w+)\s*=\s*(.+)", statement)
    if m and ("(*)" in m.group(2).replace(" ", "") or m.group(2).startswith("std::function<")):
        return m.group(1)
    m = re.fullmatch(r"typedef\s+.*\(\s*\*\s*(\w+)\s*\)\s*\(.*\)", statement)
    return m.group(1) if m else None


def roots_of(path, line, ns, stmt, has_body, fn_aliases):
    """The globals and accessors one namespace-level statement declares: (kind, name, type, path, line).
    An extern that names a hook type in a form it cannot read stops it."""
    accessor = re.fullmatch(r"(?:\[\[\w+\]\]\s*)?(?:(?:inline|static)\s+)*([\w:]+)\s*&\s*(\w+)\s*\(\s*\)", stmt)
    if accessor:
        return [("accessor", qualified(ns, accessor.group(2)) + "()", accessor.group(1), path, line)]
    if has_body or not stmt.startswith("extern "):
        return []
    m = re.fullmatch(r"extern\s+(?:const\s+)?[\w:<>,\s*]*?\(\s*\*\s*(\w+)\s*\)\s*\(.*\)", stmt)
    if m:
        return [("fnglobal", qualified(ns, m.group(1)), None, path, line)]
    m = re.fullmatch(r"extern\s+(std::function<.*>|[\w:]+)\s+(\w+(?:\s*,\s*\w+)*)", stmt)
    if m:
        return [("global", qualified(ns, name.strip()), m.group(1), path, line) for name in m.group(2).split(",")]
    words = set(re.findall(r"\w+", stmt))
    if "(*" in stmt.replace(" ", "") or "std::function" in stmt or words & fn_aliases:
        fail(path, line, stmt, "a hook global in a form this guard cannot name (an array of hooks?)")
    return []


def split_top(text, sep):
    """Splits at sep where no bracket is open; gives (piece, offset) pairs."""
    pieces, depth, start = [], 0, 0
    for i, c in enumerate(text):
        if c in "([{<":
            depth += 1
        elif c in ")]}>":
            depth -= 1
        elif c == sep and depth == 0:
            pieces.append((text[start:i], start))
            start = i + 1
    pieces.append((text[start:], start))
    return pieces


def split_statements(s):
    """The member statements of a record body: (statement, offset in the body). Lambdas and initialisers
    in braces stay whole; angle brackets are not counted (a statement ends at a ';' outside (), {})."""
    out, depth, start = [], 0, 0
    for i, c in enumerate(s.body):
        if c in "({":
            depth += 1
        elif c in ")}":
            depth -= 1
        elif c == ";" and depth == 0:
            out.append((s.body[start:i], start))
            start = i + 1
    if s.body[start:].strip():
        out.append((s.body[start:], start))
    return out


def read_type(text):
    """A member's type at the start of text: qualifiers, a qualified name, template arguments, then
    pointer and reference marks. Gives (type, rest) or None."""
    i, n = 0, len(text)
    prefix = ""
    while True:
        for q in QUALIFIERS:
            if text.startswith(q, i):
                prefix += q
                i += len(q)
                break
        else:
            break
    m = re.match(r"(?:(?:unsigned|signed|short|long)\s+)+(?:int|char|double|long)\b|[A-Za-z_][\w:]*", text[i:])
    if not m or m.group(0) in FORBIDDEN_WORDS:
        return None
    i += m.end()
    name = m.group(0)
    j = i
    while j < n and text[j] == " ":
        j += 1
    if j < n and text[j] == "<":
        depth = 0
        k = j
        while k < n:
            if text[k] in "<(":
                depth += 1
            elif text[k] in ">)":
                depth -= 1
                if depth == 0:
                    break
            k += 1
        if k >= n:
            return None
        name += text[j:k + 1]
        i = k + 1
    m3 = re.match(r"(\s*(?:const\s*)?[*&])*", text[i:])
    marks = m3.group(0) if m3 else ""
    i += len(marks)
    return (prefix + name + marks.replace(" ", "")).strip(), text[i:]


def parse_members(s, structs):
    """The members of one record, strictly; stops on anything it does not understand."""
    if s.has_base:
        fail(s.path, s.line, s.name, "a record with a base class: its fields cannot all be named here")
    for m in re.finditer(r"^[ \t]*#.*$", s.body, re.M):
        fail(s.path, line_of(s.text, s.body_start + m.start()), m.group(0),
             "a preprocessor line inside a record: a field that exists only in some builds cannot be checked")
    members = []
    for stmt, off in split_statements(s):
        flat = " ".join(stmt.split())
        if not flat:
            continue
        line = line_of(s.text, s.body_start + off + len(stmt) - len(stmt.lstrip()))
        m = re.fullmatch(r"(?P<ret>[^()]+?(?:<[^;]*>)?[\s*&]*)\(\s*\*\s*(?P<name>\w+)\s*\)\s*\((?P<params>.*)\)"
                         r"\s*(?:=\s*[^=].*|\{.*\})?", flat)
        if m and m.group("ret").strip() and not (set(m.group("ret").split()) & FORBIDDEN_WORDS):
            members.append((m.group("name"), "function pointer", line, None))
            continue
        typed = read_type(flat)
        if not typed:
            fail(s.path, line, flat, "a line inside a record that is not a field this guard understands")
        mtype, rest = typed
        decls = split_top(rest, ",")
        if not rest.strip():
            fail(s.path, line, flat, "a line inside a record that is not a field this guard understands")
        for decl, _ in decls:
            d = decl.strip()
            md = re.fullmatch(r"(\w+)\s*(?:=\s*[^=].*|\{.*\})?", d, re.S)
            if not md or md.group(1) in FORBIDDEN_WORDS:
                fail(s.path, line, flat, "a line inside a record that is not a field this guard understands")
            members.append((md.group(1), mtype, line, nested_type(mtype, structs, s, line, flat)))
    return members


def nested_type(mtype, structs, s, line, flat):
    """The struct name when the member is a record held by value, else None."""
    if mtype.endswith(("*", "&")) or "<" in mtype:
        return None
    bare = mtype.replace("const ", "").split("::")[-1]
    found = structs.get(bare)
    if not found:
        return None
    if len(found) > 1:
        fail(s.path, line, flat, f"{bare} is defined more than once in the headers: " +
             ", ".join(f"{x.path}:{x.line}" for x in found))
    return bare


def has_hooks(s):
    return re.search(r"\(\s*\*\s*\w+\s*\)\s*\(|std::function<", s.body) is not None


class Emitter:
    def __init__(self, structs):
        self.structs = structs
        self.lines = []
        self.headers = set()
        self.reached = set()
        self.records = 0
        self.fields = 0

    def record(self, path, sname, expr, depth=0):
        if depth > 8:
            raise ParseError(f"{path}: records nested deeper than 8 levels (a cycle?)")
        s = self.structs[sname][0]
        if s.members is None:
            s.members = parse_members(s, self.structs)
        self.reached.add(sname)
        self.headers.add(s.path)
        self.records += 1
        where = f"{s.path}:{s.line}"
        self.lines.append(f"  {{  // {s.name}")
        self.lines.append(f"    auto& r = {expr};")
        self.lines.append(f'    RecordInfo rec = Record("{path}", "{s.name}", "{where}", r);')
        nested = []
        for name, mtype, line, sub in s.members:
            fwhere = f"{s.path}:{line}"
            if sub:
                self.lines.append(f'    rec.fields.push_back(Nested("{path}.{name}", "{s.name}::{name}", "{fwhere}", r, r.{name}));')
                nested.append((f"{path}.{name}", sub, f"{expr}.{name}"))
            else:
                self.fields += 1
                self.lines.append(f'    rec.fields.push_back(Leaf("{path}.{name}", "{s.name}::{name}", "{fwhere}", r, r.{name}));')
        self.lines.append("    out.push_back(std::move(rec));")
        self.lines.append("  }")
        for p, sub, e in nested:
            self.record(p, sub, e, depth + 1)

    def standalone(self, name, path, line):
        self.headers.add(path)
        self.fields += 1
        self.lines.append(f'  out.push_back(Standalone("{name}", "{path}:{line}", {name}));')


def main(argv):
    if len(argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    root, output, folders = argv[1], argv[2], argv[3:]
    structs, statements = {}, []
    for folder in folders:
        for base, dirs, files in os.walk(os.path.join(root, folder)):
            dirs.sort()
            for f in sorted(files):
                if not f.endswith(".h"):
                    continue
                full = os.path.join(base, f)
                rel = os.path.relpath(full, root).replace(os.sep, "/")
                with open(full, encoding="utf-8") as fh:
                    scan_header(rel, strip_comments(fh.read()), structs, statements)
    fn_aliases = {a for a in (alias_of(st[3]) for st in statements if not st[4]) if a}
    roots = [r for st in statements for r in roots_of(*st, fn_aliases)]

    em = Emitter(structs)
    record_roots, standalone_roots = [], []
    for kind, name, type_, path, line in roots:
        if kind == "fnglobal" or (kind == "global" and (type_.split("::")[-1] in fn_aliases or
                                                        type_.startswith("std::function<"))):
            standalone_roots.append((name, path, line))
            continue
        bare = (type_ or "").split("::")[-1]
        found = structs.get(bare)
        if not found or len(found) != 1:
            continue
        if RECORD_NAME.match(bare) or has_hooks(found[0]):
            record_roots.append((name, bare))
    for name, bare in sorted(record_roots):
        em.record(name, bare, name)
    for name, path, line in sorted(standalone_roots):
        em.standalone(name, path, line)

    if not em.records:
        raise ParseError("no services or hook record found under " + ", ".join(folders))
    unreached = sorted(f"{s.path}:{s.line}: {s.name}" for lst in structs.values() for s in lst
                       if RECORD_NAME.match(s.name.split("::")[-1]) and s.name.split("::")[-1] not in em.reached)
    if unreached:
        raise ParseError("records that no global, accessor or record member holds (give each a global, or\n"
                         "rename it if it is not a services or hook record):\n    " + "\n    ".join(unreached))

    out = ["// Every field of the runner's services and hook records, written by",
           "// tests/runner/shell/wiring/hook_fields.py from the headers at build time; do not edit.",
           f"// {em.records} records, {em.fields} fields, {len(standalone_roots)} of them standalone hooks."]
    out += [f'#include "{h}"' for h in sorted(em.headers)]
    out += ['#include "tests/runner/shell/wiring/HookFields.h"', "",
            "namespace hookguard {", "", "std::vector<RecordInfo> AllRecords() {",
            "  std::vector<RecordInfo> out;"]
    out += em.lines
    out += ["  return out;", "}", "", "}  // namespace hookguard", ""]
    text = "\n".join(out)
    try:
        with open(output, encoding="utf-8") as fh:
            if fh.read() == text:
                return 0
    except OSError:
        pass
    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    with open(output, "w", encoding="utf-8") as fh:
        fh.write(text)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except ParseError as e:
        print(f"hook_fields.py: {e}", file=sys.stderr)
        sys.exit(1)
