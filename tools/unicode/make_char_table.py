#!/usr/bin/env python3
"""Writes runner/core/Support/CharTableData.cpp: the character property records of every code
point assigned by Unicode 8.0, from the character database files in /usr/share/unicode
(Debian's unicode-data package). Properties are those of the installed database, limited to
characters whose age is 8.0 or lower; mappings to characters added later are dropped.

Usage: make_char_table.py [UNICODE_DIR] [OUTPUT]
"""
import os
import sys

MAX_AGE = (8, 0)

CATEGORIES = ["Cn", "Lu", "Ll", "Lt", "Lm", "Lo", "Mn", "Mc", "Me", "Nd", "Nl", "No", "Pc", "Pd",
              "Ps", "Pe", "Pi", "Pf", "Po", "Sm", "Sc", "Sk", "So", "Zs", "Zl", "Zp", "Cc", "Cf",
              "Cs", "Co"]
BIDI = ["", "L", "LRE", "LRO", "R", "AL", "RLE", "RLO", "PDF", "EN", "ES", "ET", "AN", "CS", "NSM",
        "BN", "B", "S", "WS", "ON", "LRI", "RLI", "FSI", "PDI"]
DECOMP = ["", "font", "noBreak", "initial", "medial", "final", "isolated", "circle", "super", "sub",
          "vertical", "wide", "narrow", "small", "square", "fraction", "compat"]
FLAG_MIRRORED = 1
FLAG_COMP_EXCLUSION = 2
FLAG_IGNORABLE = 4


def ranges(path, wanted=None):
    """(first, last, value) of each data line of a 'cp[..cp] ; value' file."""
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            fields = [x.strip() for x in line.split(";")]
            if wanted is not None and fields[1] != wanted:
                continue
            cps = fields[0].split("..")
            yield int(cps[0], 16), int(cps[-1], 16), fields[1]


def main():
    udir = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode"
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[2] if len(sys.argv) > 2 else os.path.normpath(os.path.join(
        here, "..", "..", "runner", "core", "Support", "CharTableData.cpp"))

    age = {}
    for a, b, v in ranges(os.path.join(udir, "DerivedAge.txt")):
        major, minor = (int(x) for x in v.split("."))
        for cp in range(a, b + 1):
            age[cp] = (major, minor)

    def assigned(cp):
        return cp in age and age[cp] <= MAX_AGE

    data = {}
    with open(os.path.join(udir, "UnicodeData.txt"), encoding="utf-8") as f:
        first = None
        for line in f:
            fields = line.rstrip("\n").split(";")
            cp = int(fields[0], 16)
            if fields[1].endswith(", First>"):
                first = cp
                continue
            if fields[1].endswith(", Last>"):
                for c in range(first, cp + 1):
                    data[c] = fields
                first = None
                continue
            data[cp] = fields

    folding = {}
    for line in open(os.path.join(udir, "CaseFolding.txt"), encoding="utf-8"):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        code, status, mapping = [x.strip() for x in line.split(";")[:3]]
        if status in ("C", "F"):
            folding[int(code, 16)] = [int(x, 16) for x in mapping.split()]

    exclusions = set()
    for a, b, _ in ranges(os.path.join(udir, "DerivedNormalizationProps.txt"), "Full_Composition_Exclusion"):
        exclusions.update(range(a, b + 1))
    ignorable = set()
    for a, b, _ in ranges(os.path.join(udir, "DerivedCoreProperties.txt"), "Default_Ignorable_Code_Point"):
        ignorable.update(range(a, b + 1))

    def seq_ok(seq):
        return all(assigned(c) for c in seq)

    # Primary composites: canonical pairs not excluded from composition.
    comps = []
    for cp, fields in data.items():
        if not assigned(cp) or not fields[5] or fields[5].startswith("<"):
            continue
        seq = [int(x, 16) for x in fields[5].split()]
        if len(seq) == 2 and cp not in exclusions and seq_ok(seq):
            comps.append((seq[0], seq[1], cp))
    firsts = sorted({a for a, _, _ in comps})
    seconds = sorted({b for _, b, _ in comps})
    first_index = {c: i for i, c in enumerate(firsts)}
    second_index = {c: i for i, c in enumerate(seconds)}

    sequences = []
    seq_offset = {}

    def seq_ref(seq):
        if seq is None:
            return -1
        key = tuple(seq)
        if key not in seq_offset:
            seq_offset[key] = len(sequences)
            sequences.extend(seq)
            sequences.append(-1)
        return seq_offset[key]

    def mapping(field):
        if not field:
            return -1
        c = int(field, 16)
        return c if assigned(c) else -1

    records = [(0, 0, 0, 0, -1, -1, -1, -1, -1, -1, -1, 0)]  # unassigned
    record_index = {records[0]: 0}
    cp_record = [0] * 0x110000
    for cp in range(0x110000):
        if not assigned(cp):
            continue
        fields = data.get(cp)
        if fields is None:
            continue  # noncharacters: no database entry, they stay unassigned
        category = CATEGORIES.index(fields[2])
        combining = int(fields[3])
        bidi = BIDI.index(fields[4])
        dtype, dseq = 0, None
        if fields[5]:
            parts = fields[5].split()
            if parts[0].startswith("<"):
                dtype = DECOMP.index(parts[0][1:-1])
                parts = parts[1:]
            seq = [int(x, 16) for x in parts]
            if seq_ok(seq):
                dseq = seq
            else:
                dtype = 0
        fseq = folding.get(cp)
        if fseq is not None and not seq_ok(fseq):
            fseq = None
        upper = mapping(fields[12])
        lower = mapping(fields[13])
        title = mapping(fields[14]) if fields[14] else upper
        flags = 0
        if fields[9] == "Y":
            flags |= FLAG_MIRRORED
        if cp in exclusions:
            flags |= FLAG_COMP_EXCLUSION
        if cp in ignorable:
            flags |= FLAG_IGNORABLE
        rec = (category, combining, bidi, dtype, seq_ref(dseq), seq_ref(fseq), upper, lower, title,
               first_index.get(cp, -1), second_index.get(cp, -1), flags)
        if rec not in record_index:
            record_index[rec] = len(records)
            records.append(rec)
        cp_record[cp] = record_index[rec]

    blocks = []
    block_start = {}
    stage1 = []
    for b in range(0x110000 // 256):
        block = tuple(cp_record[b * 256:(b + 1) * 256])
        if block not in block_start:
            block_start[block] = len(blocks) * 256
            blocks.append(block)
        stage1.append(block_start[block])

    def lines_of(values, per_line):
        vals = [str(v) for v in values]
        return ",\n".join(",".join(vals[i:i + per_line]) for i in range(0, len(vals), per_line))

    with open(out, "w", encoding="ascii") as f:
        f.write("// Character property data of Unicode 8.0 (generated by tools/unicode/make_char_table.py).\n")
        f.write('#include "runner/core/Support/CharTable.h"\n\n')
        f.write("namespace chartable {\n\n")
        f.write(f"extern const int32_t kSequences[{len(sequences)}];\n")
        f.write(f"const int32_t kSequences[{len(sequences)}] = {{\n{lines_of(sequences, 24)}}};\n\n")
        f.write("constexpr const int32_t* S = kSequences;\n")
        f.write(f"extern const int32_t kRecordCount;\nconst int32_t kRecordCount = {len(records)};\n")
        f.write(f"extern const UnicodeProperties kRecords[{len(records)}];\n")
        f.write(f"const UnicodeProperties kRecords[{len(records)}] = {{\n")
        for r in records:
            d = "nullptr" if r[4] < 0 else f"S+{r[4]}"
            c = "nullptr" if r[5] < 0 else f"S+{r[5]}"
            f.write(f"{{{r[0]},{r[1]},{r[2]},{r[3]},{d},{c},{r[6]},{r[7]},{r[8]},{r[9]},{r[10]},{r[11]}}},\n")
        f.write("};\n\n")
        f.write(f"extern const uint16_t kStage1[{len(stage1)}];\n")
        f.write(f"const uint16_t kStage1[{len(stage1)}] = {{\n{lines_of(stage1, 32)}}};\n\n")
        flat = [v for blk in blocks for v in blk]
        f.write(f"extern const uint16_t kStage2[{len(flat)}];\n")
        f.write(f"const uint16_t kStage2[{len(flat)}] = {{\n{lines_of(flat, 64)}}};\n\n")
        f.write("}  // namespace chartable\n")
    print(f"{len(records)} records, {len(blocks)} blocks, {len(sequences)} sequence words -> {out}")


if __name__ == "__main__":
    main()
