#!/usr/bin/env python3
"""The include graph of src/ against the layer table (scripts/layers.table).

  layers.py check [--root DIR]   every include follows the table, no folder cycle, no network
                                 client or session header under a screen folder outside the
                                 allow-list; the layers' include paths in compile_commands.json
                                 (--compile-db FILE) are their own and the layers below
  layers.py report [--root DIR]  the folder graph of src/app and its largest cycles

Includes are spelled from src/ ("app/net/NetClient.h"); one that names no file of src/ (a system
or library header) is not part of the graph.
"""
import argparse
import json
import os
import re
import shlex
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_EXT = ('.h', '.hpp', '.cpp', '.inl', '.def')


def read_table(path):
    """The table: `NAME: BELOW...` lines, `forbid FOLDER: HEADER...` lines, `forbidcall FOLDER:
    NAME... [except FILE...] [-- WHY]` lines (kept in FORBIDDEN_CALLS) and `allow FILE` lines of the
    allow-list it names with `allowlist PATH`. Returns (edges, forbids, allowlist path)."""
    edges, forbids, allow_path = {}, [], None
    calls = []
    with open(path, encoding='utf-8') as f:
        for n, raw in enumerate(f, 1):
            line = raw.split('#', 1)[0].strip()
            if not line:
                continue
            words = line.split()
            if words[0] == 'forbidcall':
                folder, _, rest = line[len('forbidcall'):].partition(':')
                rest, _, why = rest.partition(' -- ')
                names, _, home = rest.partition(' except ')
                calls.append((folder.strip(), names.split(), home.split(), why.strip()))
                continue
            if words[0] == 'forbid':
                folder, _, headers = line[len('forbid'):].partition(':')
                forbids.append((folder.strip(), headers.split()))
                continue
            if words[0] == 'allowlist':
                allow_path = os.path.join(os.path.dirname(path), words[1])
                continue
            name, sep, below = line.partition(':')
            if not sep:
                raise SystemExit(f'{path}:{n}: expected "NAME: BELOW..." but got "{raw.strip()}"')
            name = name.strip()
            if name in edges:
                raise SystemExit(f'{path}:{n}: layer "{name}" is listed twice')
            edges[name] = below.split()
    for name, below in edges.items():
        for b in below:
            if b not in edges:
                raise SystemExit(f'{path}: layer "{name}" names "{b}", which has no line of its own')
    FORBIDDEN_CALLS[path] = calls
    return edges, forbids, allow_path


# `forbidcall FOLDER: NAME... [except FILE...] [-- WHY]` lines of each table read, by the table's path.
FORBIDDEN_CALLS = {}


def check_calls(src, calls):
    """A call of a forbidden function below its folder (comments left out), outside the files
    that are its home."""
    errors = []
    for folder, names, home, why in calls:
        why = why or 'called only in ' + ', '.join(home)
        pattern = re.compile(r'\b(' + '|'.join(re.escape(n) for n in names) + r')\s*\(')
        for path, rel in sources(src, os.path.join(src, folder)):
            if rel in home:
                continue
            with open(path, encoding='utf-8', errors='replace') as f:
                for n, line in enumerate(f, 1):
                    m = pattern.search(line.split('//', 1)[0])
                    if m:
                        errors.append(f'src/{rel}:{n}: {m.group(1)} under {folder}/: {why}')
    return errors


def sources(src, top):
    """Every source file below `top` in a stable order: (path, path relative to src/)."""
    for dirpath, dirnames, filenames in os.walk(top):
        dirnames.sort()
        for fn in sorted(filenames):
            if fn.endswith(SOURCE_EXT):
                path = os.path.join(dirpath, fn)
                yield path, os.path.relpath(path, src).replace(os.sep, '/')


def closure(edges):
    """Every layer a layer may include: itself and all below it. A cycle in the table is an error."""
    done, state = {}, {}

    def visit(name, trail):
        if state.get(name) == 'open':
            raise SystemExit('the layer table has a cycle: ' + ' -> '.join(trail + [name]))
        if name in done:
            return done[name]
        state[name] = 'open'
        reach = {name}
        for b in edges[name]:
            reach |= visit(b, trail + [name])
        state[name] = 'done'
        done[name] = reach
        return reach

    for name in edges:
        visit(name, [])
    return done


def layer_of(rel, layers):
    """The longest layer name that is a folder prefix of the path below src/."""
    best = None
    for name in layers:
        if rel == name or rel.startswith(name + '/'):
            if best is None or len(name) > len(best):
                best = name
    return best


def scan(src):
    """Every source file below src/ (relative path) with its includes: (line, spelled, resolved)."""
    files = {}
    for path, rel in sources(src, src):
        incs = []
        with open(path, encoding='utf-8', errors='replace') as f:
            for n, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                spelled = m.group(1)
                here = os.path.normpath(os.path.join(os.path.dirname(rel), spelled)).replace(os.sep, '/')
                if os.path.isfile(os.path.join(src, here)) and not spelled.startswith(('app/', 'engine/', 'native/', 'platform/')):
                    target = here
                elif os.path.isfile(os.path.join(src, spelled)):
                    target = os.path.normpath(spelled).replace(os.sep, '/')
                else:
                    target = None
                incs.append((n, spelled, target))
        files[rel] = incs
    return files


def sccs(graph):
    """Strongly connected components (iterative Tarjan), largest first; singletons without a
    self-edge left out."""
    index, low, on, stack, out = {}, {}, set(), [], []
    counter = [0]
    for root in sorted(graph):
        if root in index:
            continue
        work = [(root, iter(sorted(graph[root])))]
        index[root] = low[root] = counter[0]
        counter[0] += 1
        stack.append(root)
        on.add(root)
        while work:
            node, it = work[-1]
            advanced = False
            for nxt in it:
                if nxt not in graph:
                    continue
                if nxt not in index:
                    index[nxt] = low[nxt] = counter[0]
                    counter[0] += 1
                    stack.append(nxt)
                    on.add(nxt)
                    work.append((nxt, iter(sorted(graph[nxt]))))
                    advanced = True
                    break
                if nxt in on:
                    low[node] = min(low[node], index[nxt])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                comp = []
                while True:
                    w = stack.pop()
                    on.discard(w)
                    comp.append(w)
                    if w == node:
                        break
                if len(comp) > 1 or node in graph[node]:
                    out.append(sorted(comp))
    out.sort(key=len, reverse=True)
    return out


def short_cycle(graph, comp, start=None):
    """One shortest cycle through start (the component's first node by default)."""
    members = set(comp)
    start = start or comp[0]
    prev, frontier = {start: None}, [start]
    while frontier:
        nxt_frontier = []
        for node in frontier:
            for nxt in sorted(graph[node]):
                if nxt == start:
                    path = [node]
                    while prev[path[-1]] is not None:
                        path.append(prev[path[-1]])
                    return list(reversed(path)) + [start]
                if nxt in members and nxt not in prev:
                    prev[nxt] = node
                    nxt_frontier.append(nxt)
        frontier = nxt_frontier
    return comp


def app_folder(rel):
    """The folder of src/app a file belongs to; the root folder's own files are "app"."""
    parts = rel.split('/')
    if parts[0] != 'app':
        return None
    return 'app' if len(parts) == 2 else 'app/' + parts[1]


def unit(rel):
    """A header and its source are one unit of the file graph: the path without its extension."""
    return os.path.splitext(rel)[0]


def graphs(files, layers=()):
    file_graph = {unit(f): set() for f in files if f.startswith('app/')}
    folder_graph, why = {}, {}
    def node(rel):
        return layer_of(rel, layers) if layers and layer_of(rel, layers) not in (None, 'app') else app_folder(rel)

    for f, incs in files.items():
        a = node(f)
        if a is None or not f.startswith('app/'):
            continue
        folder_graph.setdefault(a, set())
        for n, _, t in incs:
            if t is None or not t.startswith('app/'):
                continue
            if unit(t) != unit(f):
                file_graph[unit(f)].add(unit(t))
            b = node(t)
            if b != a:
                folder_graph[a].add(b)
                why.setdefault((a, b), f'{f}:{n} includes "{t}"')
    return file_graph, folder_graph, why


def check_includes(files, edges, reach):
    errors = []
    for f, incs in sorted(files.items()):
        a = layer_of(f, edges)
        if a is None:
            continue
        for n, spelled, t in incs:
            if t is None:
                continue
            b = layer_of(t, edges)
            if b is None or b in reach[a]:
                continue
            errors.append(f'src/{f}:{n}: "{spelled}" is in layer {b}, which {a} may not include '
                          f'(allowed: {", ".join(sorted(reach[a]))})')
    return errors


def read_allow(path):
    allow = set()
    if path and os.path.exists(path):
        with open(path, encoding='utf-8') as f:
            for line in f:
                line = line.split('#', 1)[0].strip()
                if line:
                    allow.add(line)
    return allow


def check_forbidden(files, forbids, allow):
    errors, used = [], set()
    for folder, headers in forbids:
        for f, incs in sorted(files.items()):
            if not f.startswith(folder + '/'):
                continue
            for n, spelled, t in incs:
                if t is None or os.path.basename(t) not in headers:
                    continue
                key = f'src/{f}'
                if key in allow:
                    used.add(key)
                    continue
                errors.append(f'src/{f}:{n}: "{spelled}" under {folder}/: a screen reaches the game '
                              'through its screen context')
    for stale in sorted(allow - used):
        errors.append(f'{stale}: on the allow-list but includes no forbidden header; take it off')
    return errors


def check_cycles(folder_graph, why, order=()):
    """Every folder cycle, shown through its lowest layer in the table (order: top down), whose
    include out of the cycle's bottom is the one against the layers."""
    errors = []
    rank = {name: i for i, name in enumerate(order)}
    for comp in sccs(folder_graph):
        cyc = short_cycle(folder_graph, comp, max(comp, key=lambda n: rank.get(n, -1)))
        steps = [why[(cyc[i], cyc[i + 1])] for i in range(len(cyc) - 1)]
        errors.append('folder cycle ' + ' -> '.join(cyc) + ':\n    ' + '\n    '.join(steps))
    return errors


def check_compile_db(db_path, src, edges, reach):
    """Each source of a layer sees on its include path only its own layer and the layers below:
    an -I folder of src/ itself, or of a layer's own include folder, must name an allowed layer."""
    errors = []
    with open(db_path, encoding='utf-8') as f:
        db = json.load(f)
    top_layers = [n for n in edges if '/' not in n]
    src = os.path.realpath(src)
    for entry in db:
        path = os.path.realpath(os.path.join(entry['directory'], entry['file']))
        if not path.startswith(src + os.sep):
            continue
        rel = os.path.relpath(path, src).replace(os.sep, '/')
        layer = layer_of(rel, top_layers)
        if layer is None:
            continue
        args = entry.get('arguments') or shlex.split(entry['command'])
        dirs = []
        for i, a in enumerate(args):
            if a in ('-I', '-isystem', '-iquote') and i + 1 < len(args):
                dirs.append(args[i + 1])
            elif a.startswith('-I') and len(a) > 2:
                dirs.append(a[2:])
        for d in dirs:
            d = os.path.realpath(os.path.join(entry['directory'], d))
            if d == src:
                errors.append(f'src/{rel}: its include path holds all of src/ ({d})')
                continue
            for top in top_layers:
                real = os.path.join(src, top)
                if os.path.realpath(os.path.join(d, top)) == real and top not in reach[layer]:
                    errors.append(f'src/{rel}: layer {layer} has layer {top} on its include path ({d})')
    return errors


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    p = argparse.ArgumentParser()
    p.add_argument('mode', choices=['check', 'report'])
    p.add_argument('--root', default=os.path.dirname(here), help='the checkout (holds src/)')
    p.add_argument('--table', default=os.path.join(here, 'layers.table'))
    p.add_argument('--compile-db', help='compile_commands.json of a build to check include paths')
    args = p.parse_args(argv)
    src = os.path.join(args.root, 'src')
    if not os.path.isdir(src):
        print(f'error: no src/ folder in {args.root}', file=sys.stderr)
        return 2
    files = scan(src)
    edges, forbids, allow_path = read_table(args.table)
    reach = closure(edges)
    file_graph, folder_graph, why = graphs(files, edges)
    if args.mode == 'report':
        comps = sccs(file_graph)
        print(f'units of src/app (a header with its source): {len(file_graph)}')
        big = comps[0] if comps else []
        count = sum(1 for f in files if unit(f) in set(big))
        print(f'largest file cycle: {len(big)} units, {count} files')
        for a in sorted(folder_graph):
            print(f'  {a} -> {" ".join(sorted(folder_graph[a]))}')
        for comp in sccs(folder_graph):
            print('folder cycle:', ' '.join(comp))
            cyc = short_cycle(folder_graph, comp, max(comp, key=lambda n: list(edges).index(n) if n in edges else -1))
            for i in range(len(cyc) - 1):
                print('   ', why[(cyc[i], cyc[i + 1])])
        return 0
    errors = check_includes(files, edges, reach)
    errors += check_forbidden(files, forbids, read_allow(allow_path))
    errors += check_cycles(folder_graph, why, list(edges))
    errors += check_calls(src, FORBIDDEN_CALLS.get(args.table, []))
    for f in sorted(files):
        if f.startswith('app/') and layer_of(f, edges) == 'app':
            errors.append(f'src/{f}: in no folder of the layer table')
    if args.compile_db:
        errors += check_compile_db(args.compile_db, src, edges, reach)
    for e in errors:
        print('error:', e, file=sys.stderr)
    if errors:
        print(f'{len(errors)} include(s) against the layers', file=sys.stderr)
        return 1
    print(f'layers: {len(files)} files follow {os.path.relpath(args.table, args.root)}')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
