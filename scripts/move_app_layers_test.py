#!/usr/bin/env python3
"""Tests of scripts/move-app-layers.sh on small git checkouts: the moves, the rewritten paths
(whole names only, tracked and new files), and a second run that changes nothing."""
import os
import shutil
import subprocess
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, 'move-app-layers.sh')


def git(root, *args):
    subprocess.run(['git', '-c', 'user.name=t', '-c', 'user.email=t@t', *args], cwd=root, check=True,
                   stdout=subprocess.DEVNULL)


def write(root, rel, text):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)


def read(root, rel):
    with open(os.path.join(root, rel), encoding='utf-8') as f:
        return f.read()


class Moves(unittest.TestCase):
    FILES = {
        'src/app/Const.h': '#pragma once\n',
        'src/app/Session.cpp': '#include "app/Session.h"\n#include "app/Const.h"\n',
        'src/app/Session.h': '#include "app/net/records/ItemDef.h"\n',
        'src/app/net/records/ItemDef.h': '#pragma once\n',
        'src/app/net/NetClient.cpp': '#include "app/net/records/ItemDef.h"\n#include "app/ConstSet.h"\n',
        'src/app/ConstSet.h': '#pragma once\n',
        'tests/app/SessionTest.cpp': '#include "app/Session.h"\nconst char* kBanned = "#include\\"app/Session.h\\"";\n',
        'docs/session.md': 'The session (src/app/Session.h, src/app/Session.cpp) and app/Const.hpp.\n',
    }

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix='moves_')
        for rel, text in self.FILES.items():
            write(self.root, rel, text)
        git(self.root, 'init', '-q')
        git(self.root, 'add', '-A')
        git(self.root, 'commit', '-qm', 'base')

    def tearDown(self):
        shutil.rmtree(self.root)

    def run_script(self):
        out = subprocess.run(['bash', SCRIPT, self.root], capture_output=True, text=True)
        self.assertEqual(out.returncode, 0, out.stderr)
        return out.stdout

    def tracked(self):
        out = subprocess.run(['git', 'ls-files', 'src'], cwd=self.root, capture_output=True, text=True)
        return set(out.stdout.split())

    def test_files_move_and_every_spelling_follows(self):
        write(self.root, 'src/app/net/New.cpp', '#include "app/Session.h"\n')  # not yet added
        out = self.run_script()
        self.assertIn('moved 4 file(s)', out)
        files = self.tracked()
        for rel in ('src/app/core/Const.h', 'src/app/session/Session.h', 'src/app/session/Session.cpp',
                    'src/app/core/records/ItemDef.h', 'src/app/ConstSet.h'):
            self.assertIn(rel, files)
        self.assertFalse(os.path.exists(os.path.join(self.root, 'src/app/net/records')))
        cases = [
            ('src/app/session/Session.cpp', '#include "app/session/Session.h"\n#include "app/core/Const.h"\n'),
            ('src/app/session/Session.h', '#include "app/core/records/ItemDef.h"\n'),
            # A longer name that starts like a moved one stays.
            ('src/app/net/NetClient.cpp', '#include "app/core/records/ItemDef.h"\n#include "app/ConstSet.h"\n'),
            ('tests/app/SessionTest.cpp',
             '#include "app/session/Session.h"\nconst char* kBanned = "#include\\"app/session/Session.h\\"";\n'),
            ('docs/session.md',
             'The session (src/app/session/Session.h, src/app/session/Session.cpp) and app/Const.hpp.\n'),
            ('src/app/net/New.cpp', '#include "app/session/Session.h"\n'),
        ]
        for rel, want in cases:
            with self.subTest(file=rel):
                self.assertEqual(read(self.root, rel), want)

    def test_a_second_run_changes_nothing_and_mends_old_spellings(self):
        self.run_script()
        git(self.root, 'add', '-A')
        git(self.root, 'commit', '-qm', 'moved')
        stamp = os.path.join(self.root, 'src/app/net/NetClient.cpp')
        os.utime(stamp, (1_000_000_000, 1_000_000_000))
        # A file of a branch made before the moves, merged in: it spells the old paths.
        write(self.root, 'src/app/net/Merged.cpp', '#include "app/Const.h"\n')
        out = self.run_script()
        self.assertIn('moved 0 file(s)', out)
        self.assertEqual(read(self.root, 'src/app/net/Merged.cpp'), '#include "app/core/Const.h"\n')
        self.assertEqual(os.stat(stamp).st_mtime, 1_000_000_000)
        status = subprocess.run(['git', 'status', '--porcelain'], cwd=self.root, capture_output=True,
                                text=True).stdout
        self.assertEqual(status.strip(), '?? src/app/net/Merged.cpp')

    def test_a_file_already_at_its_target_is_left_for_a_hand_merge(self):
        write(self.root, 'src/app/core/Const.h', '#pragma once // new\n')
        git(self.root, 'add', '-A')
        git(self.root, 'commit', '-qm', 'both')
        out = subprocess.run(['bash', SCRIPT, self.root], capture_output=True, text=True)
        self.assertEqual(out.returncode, 0, out.stderr)
        self.assertIn('skip: src/app/core/Const.h exists beside src/app/Const.h', out.stderr)
        self.assertEqual(read(self.root, 'src/app/Const.h'), '#pragma once\n')
        self.assertEqual(read(self.root, 'src/app/core/Const.h'), '#pragma once // new\n')


if __name__ == '__main__':
    unittest.main()
