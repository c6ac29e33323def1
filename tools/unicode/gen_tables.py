#!/usr/bin/env python3
"""Writes jorp's Unicode range tables (text/unicode_tables.cpp) from the
Unicode Character Database that Debian's unicode-data package installs.

    python3 tools/unicode/gen_tables.py [UCD_DIR] > text/unicode_tables.cpp

UCD_DIR defaults to /usr/share/unicode. See README.md for the rules.
"""
import re
import sys

UCD = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode"
MAX_CP = 0x10FFFF

# Format characters that are drawn: the soft hyphen and the prepended
# concatenation marks, which carry a visible glyph.
CF_SHOWN = {0x00AD, 0x0600, 0x0601, 0x0602, 0x0603, 0x0604, 0x0605, 0x06DD,
            0x070F, 0x0890, 0x0891, 0x08E2, 0x110BD, 0x110CD}
# Control characters that jorp handles itself: BS, TAB, LF, CR, ESC.
CC_HANDLED = {0x08, 0x09, 0x0A, 0x0D, 0x1B}
UNPRINTABLE_CATEGORIES = {"Cc", "Cn", "Cs", "Co", "Zl", "Zp", "Cf"}


def read_categories():
    """General category of every code point; unlisted ones are Cn."""
    cat = ["Cn"] * (MAX_CP + 1)
    first = None
    with open(f"{UCD}/UnicodeData.txt", encoding="utf-8") as f:
        for line in f:
            fields = line.split(";")
            cp, name, gc = int(fields[0], 16), fields[1], fields[2]
            if name.endswith(", First>"):
                first = cp
                continue
            if name.endswith(", Last>"):
                for c in range(first, cp + 1):
                    cat[c] = gc
                first = None
                continue
            cat[cp] = gc
    return cat


def read_east_asian_width():
    """East Asian Width of every code point, with the file's defaults."""
    eaw = ["N"] * (MAX_CP + 1)
    # Unlisted code points of these blocks default to W (stated in the file).
    for lo, hi in ((0x3400, 0x4DBF), (0x4E00, 0x9FFF), (0xF900, 0xFAFF),
                   (0x20000, 0x2FFFD), (0x30000, 0x3FFFD)):
        for c in range(lo, hi + 1):
            eaw[c] = "W"
    pattern = re.compile(r"^([0-9A-F]+)(?:\.\.([0-9A-F]+))?\s*;\s*(\w+)")
    with open(f"{UCD}/EastAsianWidth.txt", encoding="utf-8") as f:
        for line in f:
            m = pattern.match(line)
            if not m:
                continue
            lo = int(m.group(1), 16)
            hi = int(m.group(2), 16) if m.group(2) else lo
            for c in range(lo, hi + 1):
                eaw[c] = m.group(3)
    return eaw


def ranges_of(pred):
    """Sorted, disjoint, merged (first, last) runs where pred holds."""
    out = []
    start = None
    for c in range(MAX_CP + 2):
        inside = c <= MAX_CP and pred(c)
        if inside and start is None:
            start = c
        elif not inside and start is not None:
            out.append((start, c - 1))
            start = None
    return out


def version():
    with open(f"{UCD}/EastAsianWidth.txt", encoding="utf-8") as f:
        m = re.search(r"EastAsianWidth-([\d.]+)\.txt", f.readline())
    return m.group(1) if m else "unknown"


def emit(name, ranges):
    print(f"const CodeRange {name}[] = {{")
    for i in range(0, len(ranges), 3):
        row = ", ".join(f"{{0x{a:04X}, 0x{b:04X}}}" for a, b in ranges[i:i + 3])
        print(f"    {row},")
    print("};")
    print(f"const int {name[:-7]}_RANGE_COUNT = {len(ranges)};\n")


def main():
    cat = read_categories()
    eaw = read_east_asian_width()

    def unprintable(c):
        gc = cat[c]
        if gc not in UNPRINTABLE_CATEGORIES:
            return False
        if gc == "Cc":
            return c not in CC_HANDLED
        if gc == "Cf":
            return c not in CF_SHOWN
        return True

    wide = ranges_of(lambda c: eaw[c] in ("W", "F"))
    composing = ranges_of(lambda c: cat[c] in ("Mn", "Me"))
    unprint = ranges_of(unprintable)
    # Values past Unicode (up to the largest that old UTF-8 can carry) are
    # unprintable too; join them to the last run when it touches.
    if unprint and unprint[-1][1] == MAX_CP:
        unprint[-1] = (unprint[-1][0], 0x7FFFFFFF)
    else:
        unprint.append((MAX_CP + 1, 0x7FFFFFFF))

    print(f"// Unicode range tables, generated from the Unicode {version()} "
          "character database")
    print("// by tools/unicode/gen_tables.py; do not edit, rerun the "
          "generator.")
    print("// wide: East Asian Width W or F; composing: Mn and Me; "
          "unprintable: Cc (but BS,")
    print("// TAB, LF, CR, ESC), Cn, Cs, Co, Zl, Zp, Cf (but the soft hyphen "
          "and the")
    print("// prepended concatenation marks) and everything past U+10FFFF.")
    print('#include "text/charset.h"\n')
    emit("WIDE_RANGES", wide)
    emit("COMPOSING_RANGES", composing)
    emit("UNPRINTABLE_RANGES", unprint)


if __name__ == "__main__":
    main()
