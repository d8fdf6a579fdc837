#!/usr/bin/env python3
"""Edge coverage per source file from libFuzzer's -print_coverage=1 output (stdin), as a
Markdown table of the client's own sources (src/), largest first.

The output of several runs may be given together (several targets, or one corpus replayed in
parts side by side). A function reported by more than one run counts the edges that all of them
left uncovered, line by line (libFuzzer names an uncovered edge by its source line, so edges that
share a line count as left by all if one run left as many): the union of their coverage is at
least what is printed. With --layers only the table by layer (platform, engine, native, app/net,
app/panels, the rest of app) is printed."""
import re
import sys
from collections import Counter, defaultdict

func_re = re.compile(r'^(UN)?COVERED_FUNC: hits: \d+ edges: (\d+)/(\d+) (.*) (\S+):\d+$')
pc_re = re.compile(r'^\s+UNCOVERED_PC: (\S+)$')
# (function, file) -> [edges, uncovered lines left by every run so far (None: no run reached it)]
funcs = {}
current = None  # the uncovered lines of the function being read, or None outside a covered one
key = None


def close():
    global current
    if current is not None:
        got = funcs[key]
        got[1] = current if got[1] is None else got[1] & current
    current = None


for line in sys.stdin:
    line = line.rstrip('\n')
    m = func_re.match(line)
    if m:
        close()
        path = m.group(5)
        at = path.rfind('/src/')
        if at < 0:
            key = None
            continue
        key = (m.group(4), path[at + 1:])
        funcs.setdefault(key, [int(m.group(3)), None])
        covered = int(m.group(2))
        if covered > 0 and key is not None:
            current = Counter()
            # A run that reached every edge leaves none.
            if covered == int(m.group(3)):
                close()
        continue
    p = pc_re.match(line)
    if p and current is not None:
        current[p.group(1)] += 1
close()

files = defaultdict(lambda: [0, 0, 0, 0])  # covered edges, edges, covered functions, functions
for (_, name), (t, left) in funcs.items():
    c = 0 if left is None else max(0, t - sum(left.values()))
    f = files[name]
    f[0] += c
    f[1] += t
    f[2] += 1 if c else 0
    f[3] += 1


def pct(c, t):
    return f'{100.0 * c / t:.1f} %' if t else '-'


if '--layers' in sys.argv:
    def layer(name):
        for prefix in ('src/app/net', 'src/app/panels', 'src/engine/richtext', 'src/platform', 'src/engine',
                       'src/native', 'src/app'):
            if name.startswith(prefix + '/'):
                return prefix
        return 'other'
    layers = defaultdict(lambda: [0, 0])
    for name, (c, t, _, _) in files.items():
        layers[layer(name)][0] += c
        layers[layer(name)][1] += t
    print('| Layer | Edges covered | Edges | Coverage |')
    print('|---|---:|---:|---:|')
    for name, (c, t) in sorted(layers.items()):
        print(f'| {name} | {c} | {t} | {pct(c, t)} |')
    sys.exit(0)

areas = defaultdict(lambda: [0, 0])
for name, (c, t, _, _) in files.items():
    area = name.rsplit('/', 1)[0]
    areas[area][0] += c
    areas[area][1] += t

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
