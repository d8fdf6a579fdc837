#!/usr/bin/env python3
"""Edge coverage per source file from libFuzzer's -print_coverage=1 output (stdin), as a
Markdown table of the client's own sources (src/), largest first."""
import re
import sys
from collections import defaultdict

line_re = re.compile(r'^(UN)?COVERED_FUNC: hits: \d+ edges: (\d+)/(\d+) .* (\S+):\d+$')
files = defaultdict(lambda: [0, 0, 0, 0])  # covered edges, edges, covered functions, functions
for line in sys.stdin:
    m = line_re.match(line.rstrip('\n'))
    if not m:
        continue
    path = m.group(4)
    at = path.rfind('/src/')
    if at < 0:
        continue
    f = files[path[at + 1:]]
    f[0] += int(m.group(2))
    f[1] += int(m.group(3))
    f[2] += 0 if m.group(1) else 1
    f[3] += 1

areas = defaultdict(lambda: [0, 0])
for name, (c, t, _, _) in files.items():
    area = name.rsplit('/', 1)[0]
    areas[area][0] += c
    areas[area][1] += t

def pct(c, t):
    return f'{100.0 * c / t:.1f} %' if t else '-'

total = [sum(v[0] for v in files.values()), sum(v[1] for v in files.values())]
print(f'All client sources: {total[0]} of {total[1]} edges ({pct(*total)}).\n')
print('| Area | Edges covered | Edges | Coverage |')
print('|---|---:|---:|---:|')
for area, (c, t) in sorted(areas.items()):
    print(f'| {area} | {c} | {t} | {pct(c, t)} |')
print()
print('| Source file | Edges covered | Edges | Coverage | Functions reached |')
print('|---|---:|---:|---:|---:|')
for name, (c, t, fc, ft) in sorted(files.items()):
    if t == 0:
        continue
    print(f'| {name} | {c} | {t} | {pct(c, t)} | {fc}/{ft} |')
