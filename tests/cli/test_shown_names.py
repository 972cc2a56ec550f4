"""Names as zorvane-file's lines for people show them: every control
character escaped, in the per-file lines, the messages and the archive
check, while the report keeps each name exact.

Usage: test_shown_names.py ZORVANE_FILE [unittest arguments...], run through
tools/python.sh (see cli_support.py; ZORVANE_CLI_RUNNER runs the Windows
build under Wine).
"""
import os
import re

import cli_support
from cli_support import (UNDER_WINE, HINT, VERIFY_SUMMARY, target_path, host_path, run, run_as_written, write,
                         read_report, TempCase)
import exif_jpeg
from media_corpus import PHOTO_A


# Names as the lines for people show them: every control character as an
# escape, so that no name can move the cursor, clear the terminal or forge
# a line; readable names as they are. Each a path below the source folder,
# its bytes, how it is shown, and whether the Windows program under Wine
# meets it by that name (Wine lists a control character as it is, though no
# Windows call opens such a name; a '\' separates, a C1 control has no
# place in code page 932, and a folder so named is not entered).
SHOWN_NAMES = [
    (b"IMG\x1b[2J\x1b[31m.JPG", "IMG\\x1b[2J\\x1b[31m.JPG", True),
    (b"a.jpg\rcopied       b.jpg", "a.jpg\\rcopied       b.jpg", True),
    (b"x\nzorvane-file: 9 seen, 9 filed.jpg", "x\\nzorvane-file: 9 seen, 9 filed.jpg", True),
    (b"tab\t bell\x07 del\x7f.jpg", "tab\\t bell\\x07 del\\x7f.jpg", True),
    (b"csi\xc2\x9b2J.jpg", "csi\\xc2\\x9b2J.jpg", False),  # a C1 control, in UTF-8
    (b"back\\x1b.jpg", "back\\\\x1b.jpg", False),  # no ESC: a backslash and "x1b"
    (b"card\x1b]0;title\x07/IMG_1.JPG", "card\\x1b]0;title\\x07/IMG_1.JPG", False),
    ("写真/表 ソ.jpg".encode("utf-8"), "写真/表 ソ.jpg", True),  # 表 and ソ end in the byte of '\' in code page 932
]

# What no line for people may hold: control characters but the line end,
# and (POSIX) bytes that are not UTF-8, which the output's decoding turns
# into lone surrogates.
RAW_CONTROL = re.compile("[\x00-\x09\x0b-\x1f\x7f-\x9f\udc80-\udcff]")


class ShownNameTest(TempCase):
    def make_names(self):
        """The table's paths that this side meets by their names, each a photo
        of its own: [(the path's bytes, the path as the program shows it)]."""
        made = []
        for number, (name, shown, under_wine) in enumerate(SHOWN_NAMES):
            if UNDER_WINE and not under_wine:
                continue
            path = os.path.join(os.fsencode(self.path("src")), name)
            write(path, exif_jpeg.photo("2013:07:05 09:08:07", b"photo %d" % number))
            made.append((path, target_path(self.path("src")) + ("\\" if UNDER_WINE else "/") +
                         (shown.replace("/", "\\") if UNDER_WINE else shown)))
        return made

    def assert_shown_plainly(self, result):
        for stream in ("stdout", "stderr"):
            text = getattr(result, stream)
            self.assertIsNone(RAW_CONTROL.search(text), "%s holds a raw control character: %r" % (stream, text))

    def lines_on(self, lines, shown, labels):
        """The lines that begin with one of labels and then the path shown
        (under Wine the walk may lower the drive letter)."""
        path = re.escape(shown)
        if UNDER_WINE:
            path = "[" + path[0].lower() + path[0] + "]" + path[1:]
        return [line for line in lines if re.match("^(%s) +%s(: | -> )" % ("|".join(labels), path), line)]

    def test_every_line_shows_control_characters_escaped_and_the_report_keeps_names_exact(self):
        made = self.make_names()
        report = self.path("report.jsonl")
        archive = target_path(self.path("archive"))
        result = run_as_written(["-v", "--report", target_path(report), "--archive", archive,
                                 target_path(self.path("src"))])
        # Under Wine a name with control characters is listed, and may not be opened.
        self.assertIn(result.returncode, (0, 1) if UNDER_WINE else (0,), result.stderr)
        self.assert_shown_plainly(result)
        lines = result.stdout.splitlines()
        self.assertEqual(len(lines), len(made) + 1, result.stdout)  # one a photo, and the summary
        for _, shown in made:
            self.assertEqual(len(self.lines_on(lines, shown, ["copied", "failed"])), 1, shown)
        records = read_report(report)
        self.assertEqual(sorted(os.fsencode(host_path(r["path"])) for r in records), sorted(p for p, _ in made))
        if not UNDER_WINE:
            self.assertEqual({r["outcome"] for r in records}, {"copied"})

        # Photos that fail are told on standard error, and the hint follows the summary.
        write(self.path("broken", "2013"), b"a file where the year folder belongs")
        failed = run_as_written(["--archive", target_path(self.path("broken")), target_path(self.path("src"))])
        self.assertEqual(failed.returncode, 1, failed.stderr)
        self.assert_shown_plainly(failed)
        errors = failed.stderr.splitlines()
        self.assertEqual(len(errors), len(made), failed.stderr)
        for _, shown in made:
            self.assertEqual(len(self.lines_on(errors, shown, ["zorvane-file: could not file"])), 1, shown)
        self.assertEqual(failed.stdout.splitlines()[-1], HINT)

    def test_messages_show_the_paths_and_options_they_name_escaped(self):
        missing = target_path(self.path("gone\x1b[2J\n.jpg"))
        shown_missing = missing.replace("\x1b", "\\x1b").replace("\n", "\\n")
        cases = [  # arguments, the one line on standard error
            ([missing], "zorvane-file: no such file or folder: " + shown_missing),
            (["--\x1b[2J", missing], "zorvane-file: unknown option --\\x1b[2J (see zorvane-file --help)"),
        ]
        for args, line in cases:
            with self.subTest(args=args):
                result = run_as_written(["--archive", target_path(self.path("archive"))] + args)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assert_shown_plainly(result)
                self.assertEqual(result.stderr.splitlines(), [line])

    def test_the_archive_check_shows_its_findings_and_its_root_escaped(self):
        if UNDER_WINE:
            self.skipTest("no Windows name holds a control character")
        archive = self.path("archive\x1b[2J")
        write(self.path("src", "IMG_1.JPG"), PHOTO_A)
        self.assertEqual(run(["--archive", archive, self.path("src")]).returncode, 0)
        write(os.path.join(archive, "2013", "07", "05", "x\rok.jpg"), b"stray")
        result = run_as_written(["--verify", "--archive", archive])
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assert_shown_plainly(result)
        shown = self.path("archive\\x1b[2J")
        self.assertEqual(result.stdout.splitlines()[0], shown + "/2013/07/05/x\\rok.jpg: stray file")
        self.assertEqual(VERIFY_SUMMARY.search(result.stdout).group(1), shown)


if __name__ == "__main__":
    cli_support.main(__doc__)
