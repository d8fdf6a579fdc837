#!/usr/bin/env python3
"""Tests of the layer check (scripts/layers.py): the real tree passes, and each kind of fault,
planted in a copy of the tree or in a small fixture tree, fails with a line that names it."""
import io
import json
import os
import shutil
import sys
import tempfile
import unittest
from contextlib import redirect_stderr, redirect_stdout

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.environ.get('CLIENT_SOURCE_DIR', os.path.dirname(HERE))
sys.path.insert(0, HERE)
import layers  # noqa: E402


def run(*args):
    out, err = io.StringIO(), io.StringIO()
    with redirect_stdout(out), redirect_stderr(err):
        try:
            code = layers.main(list(args))
        except SystemExit as e:  # a bad table ends the run with its reason
            code, err = 2, io.StringIO(str(e))
    return code, out.getvalue() + err.getvalue()


def write(root, rel, text):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)


class RealTree(unittest.TestCase):
    """A copy of the checkout's src/ and layer table: the check passes on it as it is, and one
    include planted against the layers fails it."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix='layers_')
        shutil.copytree(os.path.join(ROOT, 'src'), os.path.join(cls.tmp, 'src'))
        os.makedirs(os.path.join(cls.tmp, 'scripts'))
        for f in ('layers.table', 'layers-allow.txt'):
            shutil.copy(os.path.join(HERE, f), os.path.join(cls.tmp, 'scripts', f))
        cls.table = os.path.join(cls.tmp, 'scripts', 'layers.table')
        cls.edges, _, _ = layers.read_table(cls.table)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def check(self):
        return run('check', '--root', self.tmp, '--table', self.table)

    def a_file_of(self, layer):
        top = os.path.join(self.tmp, 'src', layer)
        for dirpath, _, names in sorted(os.walk(top)):
            rel_dir = os.path.relpath(dirpath, os.path.join(self.tmp, 'src')).replace(os.sep, '/')
            if layers.layer_of(rel_dir + '/x', layers.read_table(self.table)[0]) != layer:
                continue
            for n in sorted(names):
                if n.endswith(('.cpp', '.h')):
                    return os.path.join(dirpath, n)
        self.fail(f'no source in {layer}')

    def a_header_of(self, layer):
        top = os.path.join(self.tmp, 'src', layer)
        for dirpath, _, names in sorted(os.walk(top)):
            for n in sorted(names):
                if n.endswith('.h'):
                    return os.path.relpath(os.path.join(dirpath, n), os.path.join(self.tmp, 'src'))
        self.fail(f'no header in {layer}')

    def planted(self, path, include):
        """Runs the check with one include line added at the top of path."""
        with open(path, encoding='utf-8') as f:
            original = f.read()
        try:
            with open(path, 'w', encoding='utf-8') as f:
                f.write(f'#include "{include}"\n' + original)
            return self.check()
        finally:
            with open(path, 'w', encoding='utf-8') as f:
                f.write(original)

    def test_the_tree_follows_the_table(self):
        code, out = self.check()
        self.assertEqual(code, 0, out)

    def test_every_direction_of_the_table_reversed_fails(self):
        # For each "UPPER: LOWER" of the folders of app, a file of LOWER including a header of UPPER.
        pairs = [(upper, lower) for upper, below in self.edges.items() for lower in below
                 if upper.startswith('app/') and lower.startswith('app/')]
        self.assertGreater(len(pairs), 10)
        for upper, lower in pairs:
            with self.subTest(lower=lower, upper=upper):
                src = self.a_file_of(lower)
                code, out = self.planted(src, self.a_header_of(upper))
                self.assertEqual(code, 1, out)
                self.assertIn(f'is in layer {upper}, which {lower} may not include', out)

    def test_a_layer_below_app_including_app_fails(self):
        cases = [('engine', 'app'), ('platform', 'engine'), ('native', 'app'), ('app/core', 'app/panels')]
        for lower, upper in cases:
            with self.subTest(lower=lower, upper=upper):
                code, out = self.planted(self.a_file_of(lower), self.a_header_of(upper))
                self.assertEqual(code, 1, out)
                self.assertIn(f'which {lower} may not include', out)

    def test_a_planted_cycle_names_its_includes(self):
        # The screens include the core records, so a core file including a screen closes a cycle.
        src = self.a_file_of('app/core')
        code, out = self.planted(src, self.a_header_of('app/panels'))
        self.assertEqual(code, 1, out)
        self.assertRegex(out, r'folder cycle app/core -> .*app/panels -> .*app/core')
        self.assertIn(os.path.relpath(src, os.path.join(self.tmp, 'src')).replace(os.sep, '/') + ':1 includes', out)

    def test_a_screen_including_the_network_client_or_the_session_fails(self):
        screens = os.path.join(self.tmp, 'src', 'app', 'panels')
        allowed = layers.read_allow(os.path.join(self.tmp, 'scripts', 'layers-allow.txt'))
        for header in ('NetClient.h', 'Session.h'):
            target = next(f for f in layers.scan(os.path.join(self.tmp, 'src'))
                          if os.path.basename(f) == header)
            # A screen that is not on the allow-list.
            for dirpath, _, names in sorted(os.walk(screens)):
                cpp = [n for n in sorted(names) if n.endswith('.cpp')
                       and 'src/' + os.path.relpath(os.path.join(dirpath, n), os.path.join(self.tmp, 'src')) not in allowed]
                if cpp:
                    path = os.path.join(dirpath, cpp[0])
                    break
            with self.subTest(header=header):
                code, out = self.planted(path, target)
                self.assertEqual(code, 1, out)
                self.assertIn('a screen reaches the game through its screen context', out)


class Fixture(unittest.TestCase):
    """Small trees with a table of their own."""

    TABLE = '''platform:
engine: platform
app: engine
app/top: app/mid
app/mid: app/low
app/low: engine
forbid app/top: Client.h
forbidcall app: seekWidgetByName except app/mid/Kit.cpp -- a control is found through the widget kit (kit::find), which reports a missing one
forbidcall app: Session::current except app/low/Session.cpp app/top/App.cpp -- handed by its owner
allowlist allow.txt
'''

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix='layers_fx_')
        self.table = os.path.join(self.tmp, 'layers.table')
        write(self.tmp, 'layers.table', self.TABLE)
        write(self.tmp, 'allow.txt', '')
        write(self.tmp, 'src/platform/Log.h', '#pragma once\n')
        write(self.tmp, 'src/engine/Node.h', '#include "platform/Log.h"\n')
        write(self.tmp, 'src/app/low/Client.h', '#include "engine/Node.h"\n')
        write(self.tmp, 'src/app/mid/Kit.h', '#include "app/low/Client.h"\n')
        write(self.tmp, 'src/app/top/Screen.cpp', '#include "app/mid/Kit.h"\n#include <vector>\n')
        write(self.tmp, 'src/app/low/Session.cpp', 'Session* Session::current() { return live; }\n')
        write(self.tmp, 'src/app/top/App.cpp', 'void run() { Session::current()->requireAll(); }\n')

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def check(self, *extra):
        return run('check', '--root', self.tmp, '--table', self.table, *extra)

    def test_faults_and_their_messages(self):
        cases = [
            # (file, text, expected message)
            ('src/app/low/Up.cpp', '#include "app/top/Screen.h"\n', 'src/app/low/Up.cpp:1: "app/top/Screen.h" is in layer app/top'),
            ('src/engine/Up.cpp', '#include "app/low/Client.h"\n', 'which engine may not include'),
            ('src/platform/Up.cpp', '#include "engine/Node.h"\n', 'which platform may not include'),
            ('src/app/Loose.cpp', '#include "engine/Node.h"\n', 'src/app/Loose.cpp: in no folder of the layer table'),
            ('src/app/extra/Thing.cpp', '#include "engine/Node.h"\n', 'src/app/extra/Thing.cpp: in no folder of the layer table'),
            ('src/app/top/Other.cpp', '#include "app/low/Client.h"\n', 'src/app/top/Other.cpp:1: "app/low/Client.h" under app/top/'),
        ]
        for rel, text, message in cases:
            with self.subTest(rel=rel):
                if rel.endswith('Up.cpp') and 'app/top/Screen.h' in text:
                    write(self.tmp, 'src/app/top/Screen.h', '#pragma once\n')
                write(self.tmp, rel, text)
                code, out = self.check()
                self.assertEqual(code, 1, out)
                self.assertIn(message, out)
                os.remove(os.path.join(self.tmp, rel))
                self.assertEqual(self.check()[0], 0)

    def test_a_forbidden_call_outside_its_home(self):
        find = 'Widget* w = Widget::seekWidgetByName(root, "btn");\n'
        cases = [
            # (file, text, fails)
            ('src/app/top/Screen2.cpp', find, True),
            ('src/app/low/Deep.cpp', '  auto* w =seekWidgetByName (root, "x");\n', True),
            ('src/app/mid/Kit.cpp', find, False),  # the kit itself
            ('src/app/top/Note.cpp', '// not seekWidgetByName(root, "x") any more\n', False),
            ('src/engine/Widget.cpp', find, False),  # outside the folder
        ]
        self.planted_one_by_one(cases, 'seekWidgetByName under app/: a control is found through the widget kit')

    def planted_one_by_one(self, cases, message):
        """Plants each (file, text, fails) alone; a failing one names its line and the message."""
        for rel, text, fails in cases:
            with self.subTest(rel=rel):
                write(self.tmp, rel, text)
                code, out = self.check()
                self.assertEqual(code, 1 if fails else 0, out)
                if fails:
                    self.assertIn(f'{rel}:1: {message}', out)
                os.remove(os.path.join(self.tmp, rel))

    def test_a_call_outside_a_home_of_several_files(self):
        reach = 'Session* s = Session::current();\n'
        cases = [
            # (file, text, fails)
            ('src/app/mid/Scene.cpp', reach, True),
            ('src/app/top/Panel.cpp', '  if (::Session::current ()) run();\n', True),
            ('src/app/low/Module.h', 'inline bool live() { return Session::current() != nullptr; }\n', True),
            ('src/app/mid/Note.cpp', '// once Session::current() here\n', False),
            ('src/app/mid/Own.cpp', 'Session* s = session();  // current() of its own\n', False),
            ('src/engine/Loop.cpp', reach, False),  # outside the folder
        ]
        self.assertEqual(self.check()[0], 0, 'both homes call it')
        self.planted_one_by_one(cases, 'Session::current under app/: handed by its owner')

    def test_a_downward_include_two_layers_down_and_a_missing_header_pass(self):
        write(self.tmp, 'src/app/top/Deep.cpp', '#include "app/low/Other.h"\n#include "platform/Log.h"\n#include "nowhere/x.h"\n')
        write(self.tmp, 'src/app/low/Other.h', '#pragma once\n')
        code, out = self.check()
        self.assertEqual(code, 0, out)

    def test_the_allow_list(self):
        write(self.tmp, 'src/app/top/Old.cpp', '#include "app/low/Client.h"\n')
        self.assertEqual(self.check()[0], 1)
        write(self.tmp, 'allow.txt', '# still to move to the screen context\nsrc/app/top/Old.cpp\n')
        code, out = self.check()
        self.assertEqual(code, 0, out)
        # Once the screen no longer includes it, its line must go.
        write(self.tmp, 'src/app/top/Old.cpp', '#include "app/mid/Kit.h"\n')
        code, out = self.check()
        self.assertEqual(code, 1, out)
        self.assertIn('src/app/top/Old.cpp: on the allow-list but includes no forbidden header', out)

    def test_a_folder_cycle_outside_the_table_fails(self):
        # Two folders the table does not split: the cycle between them is named with its includes.
        table = self.TABLE.replace('app/top: app/mid\napp/mid: app/low\napp/low: engine\n', 'app/x: engine\n')
        table = table.replace('forbid app/top: Client.h\n', '')
        write(self.tmp, 'layers.table', table)
        shutil.rmtree(os.path.join(self.tmp, 'src/app'))
        write(self.tmp, 'src/app/x/a/A.h', '#include "app/x/b/B.h"\n')
        write(self.tmp, 'src/app/x/b/B.cpp', '#include "app/x/a/A.h"\n')
        write(self.tmp, 'src/app/x/b/B.h', '#pragma once\n')
        self.assertEqual(self.check()[0], 0, 'one layer holds both folders')
        # The same cycle across two layers of the table that name each other is a table error.
        write(self.tmp, 'layers.table', table.replace('app/x: engine\n', 'app/x/a: app/x/b\napp/x/b: app/x/a\n'))
        code, out = self.check()
        self.assertEqual(code, 2, out)
        self.assertIn('the layer table has a cycle', out)

    def test_folder_cycles_are_found_and_shown(self):
        graph = {'a': {'b'}, 'b': {'c'}, 'c': {'a'}, 'd': {'a'}, 'e': {'e'}}
        comps = layers.sccs(graph)
        self.assertEqual(comps[0], ['a', 'b', 'c'])
        self.assertIn(['e'], comps)
        self.assertNotIn(['d'], comps)
        self.assertEqual(layers.short_cycle(graph, ['a', 'b', 'c']), ['a', 'b', 'c', 'a'])
        why = {('a', 'b'): 'a.h:1', ('b', 'c'): 'b.h:2', ('c', 'a'): 'c.h:3'}
        errors = layers.check_cycles({k: v for k, v in graph.items() if k in 'abc'}, why)
        self.assertEqual(len(errors), 1)
        self.assertIn('folder cycle a -> b -> c -> a', errors[0])
        self.assertIn('c.h:3', errors[0])

    def test_bad_tables(self):
        cases = [
            ('engine: platform\n', 'names "platform", which has no line of its own'),
            ('platform:\nplatform:\n', 'layer "platform" is listed twice'),
            ('platform\n', 'expected "NAME: BELOW..."'),
            ('a: b\nb: a\n', 'the layer table has a cycle'),
        ]
        for text, message in cases:
            with self.subTest(text=text):
                write(self.tmp, 'layers.table', text)
                code, out = self.check()
                self.assertEqual(code, 2, out)
                self.assertIn(message, out)

    def test_include_paths_of_the_compile_database(self):
        src = os.path.join(self.tmp, 'src')
        inc = os.path.join(self.tmp, 'build', 'include')
        for layer in ('platform', 'engine', 'app'):
            os.makedirs(os.path.join(inc, layer))
            os.symlink(os.path.join(src, layer), os.path.join(inc, layer, layer))

        def db(entries):
            path = os.path.join(self.tmp, 'build', 'compile_commands.json')
            with open(path, 'w', encoding='utf-8') as f:
                json.dump([{'directory': os.path.join(self.tmp, 'build'), 'file': os.path.join(src, rel),
                            'command': 'c++ ' + ' '.join('-I' + d for d in dirs) + ' -c ' + rel}
                           for rel, dirs in entries], f)
            return path

        own = {l: os.path.join(inc, l) for l in ('platform', 'engine', 'app')}
        good = db([('engine/Node.cpp', [own['engine'], own['platform']]),
                   ('app/top/Screen.cpp', [own['app'], own['engine'], own['platform'], '/usr/include'])])
        code, out = self.check('--compile-db', good)
        self.assertEqual(code, 0, out)
        cases = [
            ([('engine/Node.cpp', [own['engine'], own['app']])], 'src/engine/Node.cpp: layer engine has layer app on its include path'),
            ([('platform/Log.cpp', [src])], 'src/platform/Log.cpp: its include path holds all of src/'),
            ([('app/top/Screen.cpp', [src])], 'its include path holds all of src/'),
        ]
        for entries, message in cases:
            with self.subTest(message=message):
                code, out = self.check('--compile-db', db(entries))
                self.assertEqual(code, 1, out)
                self.assertIn(message, out)


if __name__ == '__main__':
    unittest.main()
