#!/usr/bin/env python3
"""Writes the C++ source of the characters allowed in player-typed names: the ten digits, the
Latin letters and every Chinese character of the GB 2312 code table (levels 1 and 2), in that
order, taken from the interpreter's own GB 2312 codec rather than typed by hand."""
import sys


def chinese():
    # Level 1 is rows 0xB0..0xD7, level 2 rows 0xD8..0xF7; cells 0xA1..0xFE. The five unused
    # cells at the end of row 0xD7 do not decode and are skipped.
    out = []
    for hi in range(0xB0, 0xF8):
        for lo in range(0xA1, 0xFF):
            try:
                out.append(bytes([hi, lo]).decode("gb2312"))
            except UnicodeDecodeError:
                pass
    return out


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: gb2312_chars.py OUTPUT.cpp")
    han = chinese()
    if len(han) != 6763:
        sys.exit(f"gb2312_chars.py: expected 6763 characters, the codec gave {len(han)}")
    chars = [chr(c) for c in range(ord("0"), ord("9") + 1)]
    chars += [chr(c) for c in range(ord("a"), ord("z") + 1)]
    chars += [chr(c) for c in range(ord("A"), ord("Z") + 1)]
    chars += han
    lines = ["// Generated at build time from the GB 2312 code table; do not edit.",
             "#include <cstddef>", "",
             "namespace CString::detail {", "",
             f"extern const char32_t kNameChars[{len(chars)}] = {{"]
    row = []
    for c in chars:
        row.append(f"0x{ord(c):04X}")
        if len(row) == 12:
            lines.append("    " + ", ".join(row) + ",")
            row = []
    if row:
        lines.append("    " + ", ".join(row) + ",")
    lines += ["};", f"extern const std::size_t kNameCharCount = {len(chars)};", "",
              "}  // namespace CString::detail", ""]
    text = "\n".join(lines)
    # Only touch the file when it changes, so rebuilds stay incremental.
    try:
        with open(sys.argv[1], encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(sys.argv[1], "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
