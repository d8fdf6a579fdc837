#!/usr/bin/env python3
"""The game layer's message handlers a corpus reaches, from the fuzz target's handler report
(FUZZ_HANDLER_REPORT=FILE, lines "0xID messages whole-reads"): a Markdown table of every id that
has a handler, with the messages delivered to it and those it read to the end without running
short. Usage: fuzz_handlers.py REPORT [MessageIds.def]"""
import re
import sys

report = sys.argv[1]
ids_def = sys.argv[2] if len(sys.argv) > 2 else 'src/app/net/MessageIds.def'
names = {}
for line in open(ids_def, encoding='utf-8'):
    m = re.match(r'^NET_MSG\((\w+),\s*0x([0-9A-Fa-f]{4})\)', line)
    if m:
        names.setdefault(int(m.group(2), 16), m.group(1))

rows = []
for line in open(report, encoding='utf-8'):
    parts = line.split()
    if len(parts) != 3:
        continue
    rows.append((int(parts[0], 16), int(parts[1]), int(parts[2])))

reached = sum(1 for _, _, whole in rows if whole > 0)
print(f'Handlers read to the end by at least one input: {reached} of {len(rows)}.\n')
print('| Id | Message | Messages | Read whole |')
print('|---|---|---:|---:|')
for mid, got, whole in sorted(rows, key=lambda r: (r[2] > 0, r[0])):
    print(f'| 0x{mid:04X} | {names.get(mid, "?")} | {got} | {whole} |')
