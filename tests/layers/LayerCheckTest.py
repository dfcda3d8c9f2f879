#!/usr/bin/env python3
"""The layer check against small trees: each wrong include is caught, each
allowed one passes."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECK = pathlib.Path(__file__).resolve().parents[2] / "tools" / "check-layers.py"


def run_check(files):
    with tempfile.TemporaryDirectory() as root:
        for name, text in files.items():
            path = pathlib.Path(root) / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
        for folder in ("common", "platform", "web", "album", "app", "cli"):
            (pathlib.Path(root) / folder).mkdir(exist_ok=True)
        done = subprocess.run([sys.executable, str(CHECK), root], capture_output=True, text=True)
        return done.returncode, done.stdout


class LayerCheckTest(unittest.TestCase):
    def test_wrong_includes_are_caught(self):
        cases = [
            ("album/Job.cpp", '#include "app/ArdelonApp.h"\n'),
            ("album/Job.cpp", '#include "cli/Terminal.h"\n'),
            ("album/Job.cpp", "#include <QString>\n"),
            ("app/Form.cpp", '#include "cli/AlbumRun.h"\n'),
            ("web/Page.cpp", '#include "album/AlbumPage.h"\n'),
            ("common/Text.h", '#include "platform/text/CodePage.h"\n'),
            ("web/Page.cpp", "#include <curl/curl.h>\n"),
            ("platform/http/X.cpp", "#include <QtCore/QObject>\n"),
            ("match/M.cpp", "#include <pcre2.h>\n"),
            ("elsewhere/X.cpp", "#include <string>\n"),
        ]
        for name, text in cases:
            with self.subTest(name=name, include=text.strip()):
                status, out = run_check({name: text})
                self.assertEqual(status, 1, out)
                self.assertIn(name, out)

    def test_allowed_includes_pass(self):
        files = {
            "album/Job.cpp": '#include "album/Job.h"\n#include "web/WebRequest.h"\n#include <vector>\n',
            "app/Form.cpp": '#include "album/Job.h"\n#include "platform/runtime/WindowRunTime.h"\n',
            "cli/Main.cpp": '#include "album/Job.h"\n#include <unistd.h>\n',
            "platform/qt/Window.cpp": "#include <QWidget>\n#include <QtCore/QObject>\n",
            "platform/http/Request.cpp": "#include <curl/curl.h>\n",
            "main.cpp": '#include <QApplication>\n#include "app/ArdelonApp.h"\n',
            "tests/app/FormTest.cpp": '#include "cli/Main.h"\n#include <QTest>\n',
        }
        status, out = run_check(files)
        self.assertEqual(status, 0, out)


if __name__ == "__main__":
    unittest.main()
