#!/usr/bin/env python3
"""The layer check itself: on small trees it must pass what keeps the order
and name each include that breaks it."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_includes.py")


def run_check(files, *options):
    with tempfile.TemporaryDirectory() as src:
        for name, text in files.items():
            path = os.path.join(src, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as out:
                out.write(text)
        done = subprocess.run([sys.executable, CHECK, src, *options], capture_output=True, text=True)
        return done.returncode, done.stdout


class LayerCheck(unittest.TestCase):
    BASE = {
        "picture/picture.h": "#pragma once\n",
        "platform/clock.h": '#include "picture/picture.h"\n',
        "platform/platform.h": '#include "clock.h"\n',
        "platform/posix/clock_posix.cpp": '#include "platform/clock.h"\n',
        "platform/win32/clock_win32.cpp": '#include "platform/clock.h"\n',
        "platform/posix/desktop/x11.cpp": '#include "platform/posix/clock_posix.cpp"\n#include <picture/picture.h>\n',
        "picture/posix/file_posix.cpp": '#include "picture/picture.h"\n',
        "picture/win32/file_win32.cpp": '#include "../picture.h"\n#include <windows.h>\n',
        "core/rotation.h": '#include "platform/platform.h"\n',
        "controls/form.h": '#include "core/rotation.h"\n',
        "app/program.h": '#include "controls/form.h"\n#include <vector>\n',
        "ui/qt/main.cpp": '#include "app/program.h"\n#include "platform/posix/clock_posix.cpp"\n',
        "ui/win32/main.cpp": '#include "app/program.h"\n#include "resources/icon.xpm"\n'
                             '#include "picture/win32/file_win32.cpp"\n',
    }

    def test_a_tree_in_order_passes(self):
        code, output = run_check(self.BASE)
        self.assertEqual(code, 0, output)

    def test_each_break_is_named(self):
        cases = [
            ("core/rotation.h", '#include "controls/form.h"\n', "the layer controls lies above core"),
            ("picture/picture.h", '#include "platform/clock.h"\n', "the layer platform lies above picture"),
            ("platform/posix/clock_posix.cpp", '#include "platform/win32/clock_win32.cpp"\n',
             "a posix folder includes a win32 one"),
            ("ui/win32/main.cpp", '#include "platform/posix/clock_posix.cpp"\n',
             "a win32 folder includes a posix one"),
            ("core/rotation.h", '#include "platform/posix/clock_posix.cpp"\n',
             "portable code includes the posix folder"),
            ("platform/clock.h", '#include "posix/clock_posix.cpp"\n', "portable code includes the posix folder"),
            ("ui/qt/main.cpp", '#include "ui/win32/main.cpp"\n', "a posix folder includes a win32 one"),
            ("ui/win32/main.cpp", '#include "ui/qt/main.cpp"\n', "a win32 folder includes a posix one"),
            ("ui/qt/main.cpp", '#include "platform/win32/clock_win32.cpp"\n', "a posix folder includes a win32 one"),
            ("platform/posix/desktop/x11.cpp", '#include "platform/win32/clock_win32.cpp"\n',
             "a posix folder includes a win32 one"),
            ("platform/posix/desktop/x11.cpp", '#include "picture/win32/file_win32.cpp"\n',
             "a posix folder includes a win32 one"),
            ("picture/posix/file_posix.cpp", '#include "../win32/file_win32.cpp"\n',
             "a posix folder includes a win32 one"),
            ("picture/posix/file_posix.cpp", '#include "platform/win32/clock_win32.cpp"\n',
             "the layer platform lies above picture"),
            # The build puts src/ on the include path, so angle brackets reach it too.
            ("core/rotation.h", '#include <controls/form.h>\n', "the layer controls lies above core"),
            ("platform/posix/clock_posix.cpp", '#  include <platform/win32/clock_win32.cpp>\n',
             "a posix folder includes a win32 one"),
        ]
        for file_name, text, reason in cases:
            with self.subTest(file=file_name, include=text.strip()):
                files = dict(self.BASE)
                files[file_name] = files[file_name] + text
                code, output = run_check(files)
                self.assertEqual(code, 1, output)
                self.assertIn("src/%s:" % file_name.replace("src/", ""), output.replace(os.sep, "/"))
                self.assertIn(reason, output)

    def test_the_graph_names_a_base_that_includes_what_is_built_on_it(self):
        files = dict(self.BASE)
        files["ui/qt/view.h"] = '#include "controls/form.h"\n'
        files["ui/qt/view.cpp"] = '#include "ui/qt/view.h"\n#include "ui/qt/label_view.h"\n'
        files["ui/qt/label_view.h"] = '#include "ui/qt/view.h"\n'
        code, output = run_check(files, "--graph")
        self.assertEqual(code, 0, output)
        self.assertIn("edges from a lower layer up (0):", output)
        self.assertIn("cycles between files (1):\n  ui/qt/label_view, ui/qt/view\n", output)
        del files["ui/qt/view.cpp"]
        code, output = run_check(files, "--graph")
        self.assertIn("cycles between files (0):", output)


if __name__ == "__main__":
    unittest.main()
