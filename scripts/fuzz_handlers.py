#!/usr/bin/env python3
"""The game layer's message handlers a corpus reaches, from the fuzz target's handler report
(FUZZ_HANDLER_REPORT=FILE, lines "0xID messages whole-reads"): a Markdown table of every id that
has a handler, with the messages delivered to it and those it read to the end without running
short. With --require-all the exit status is 1 when a handler read no message to the end (the
network seeds must start inside every handler); those are named on stderr.
Usage: fuzz_handlers.py [--require-all] REPORT [MessageIds.def]"""
import re
import sys

args = [a for a in sys.argv[1:] if a != '--require-all']
require_all = len(args) != len(sys.argv) - 1
if not args:
    sys.exit(__doc__)
report = args[0]
ids_def = args[1] if len(args) > 1 else 'src/app/net/MessageIds.def'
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

missed = [f'0x{mid:04X} {names.get(mid, "?")}' for mid, _, whole in rows if whole == 0]
if require_all and (missed or not rows):
    print('fuzz_handlers: no input read these handlers to the end: ' + (', '.join(missed) or 'no handlers reported'),
          file=sys.stderr)
    sys.exit(1)
