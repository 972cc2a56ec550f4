"""zorvane-file's command line: usage errors, --help (and the README and man
page beside it), --version, and the usual forms of options.

Usage: test_usage.py ZORVANE_FILE [unittest arguments...], run through
tools/python.sh (see cli_support.py; ZORVANE_CLI_RUNNER runs the Windows
build under Wine).
"""
import os
import re

import cli_support
from cli_support import UNDER_WINE, HINT, target_path, run, write, archive_files, TempCase
from media_corpus import PHOTO_A, PHOTO_B

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


class UsageTest(TempCase):
    def test_usage_errors_exit_2_with_one_line_that_says_what_is_wrong(self):
        write(self.path("src", "IMG_1.JPG"), PHOTO_A)
        write(self.path("a-file"), b"x")
        src = target_path(self.path("src"))
        archive = target_path(self.path("archive"))
        cases = [
            ([], "no PATH given"),
            (["--archive", archive], "no PATH given"),
            (["--frobnicate", src], "unknown option --frobnicate"),
            ([src, "--archive"], "--archive needs a folder"),
            (["--archive=", src], "--archive needs a folder"),
            (["--archive", archive, "--archive=" + archive, src], "--archive given twice"),
            (["--archive", archive, target_path(self.path("no-such.jpg"))], "no such file or folder"),
            (["--archive", archive, src, target_path(self.path("gone"))], "no such file or folder"),
            (["--archive", target_path(self.path("a-file")), src], "cannot make archive folder"),
            (["--archive", target_path(self.path("missing", "parent", "archive")), src],
             "cannot make archive folder"),
            (["-n", "--archive", target_path(self.path("missing", "parent", "archive")), src],
             "cannot make archive folder"),
            (["--frob=1", src], "unknown option --frob"),
            (["-x", src], "unknown option -x"),
            (["-nx", src], "unknown option -x"),
            (["--ver", src], "option --ver is ambiguous (--verify, --verbose, --version)"),
            (["--dry-run=yes", src], "option --dry-run takes no value"),
            (["--report"], "option --report needs a file"),
            (["--report", target_path(self.path("src")), src], "cannot write report"),
            (["--verify", src], "--verify checks the archive and takes no PATH"),
            (["--verify", "-n", "--archive", archive], "cannot be combined"),
            (["--verify", "--report", target_path(self.path("r.jsonl"))], "--report is for filing"),
            (["--verify", "--archive", archive], "no archive folder at"),
            (["--safe-to-wipe"], "no PATH given: name the card"),
            (["--safe-to-wipe", "--verify", src], "--verify the archive alone"),
            (["--safe-to-wipe", "--window-rules", src], "--window-rules files JPEGs alone"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                result = run(args)
                self.assertEqual(result.returncode, 2)
                lines = result.stderr.splitlines()
                self.assertEqual(len(lines), 1, result.stderr)
                self.assertTrue(lines[0].startswith("zorvane-file: "), lines[0])
                self.assertIn(message, lines[0])
                self.assertEqual(result.stdout, "")
                self.assertFalse(os.path.exists(self.path("archive")), "nothing is filed on a usage error")

    def test_help_names_every_option_and_the_readme_and_man_page_describe_them(self):
        result = run(["--help"])
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stderr, "")
        options = set(re.findall(r"--[a-z][a-z-]+", result.stdout))
        self.assertEqual(options, {"--archive", "--dry-run", "--report", "--verify", "--quiet", "--verbose", "--window-rules",
                                   "--date-from-name", "--safe-to-wipe", "--date-from-file-times", "--keep-undated", "--zone",
                                   "--clock-offset", "--clock-camera", "--clock-reference",
                                   "--seal", "--recheck-after", "--time-limit",
                                   "--help", "--version"})
        for short in ("-n, --dry-run", "-q, --quiet", "-v, --verbose", "-h, --help"):
            self.assertIn(short, result.stdout)
        # Where the archive is by default differs between the two builds.
        self.assertIn("beside this program" if UNDER_WINE else "in the current folder", result.stdout)
        with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
            readme = f.read()
        with open(os.path.join(ROOT, "cli", "zorvane-file.1"), encoding="utf-8") as f:
            man = f.read().replace("\\-", "-")
        for option in sorted(options):
            with self.subTest(option=option):
                self.assertTrue(option in readme, "README.md does not describe " + option)
                self.assertTrue(option in man, "the man page does not describe " + option)

    def test_version_is_the_version_records_number(self):
        with open(os.path.join(ROOT, "res", "version.h"), encoding="utf-8") as f:
            numbers = dict(re.findall(r"^#define ZORVANE_VERSION_(MAJOR|MINOR|PATCH|BUILD) (\d+)$", f.read(), re.M))
        version = ".".join(numbers[part] for part in ("MAJOR", "MINOR", "PATCH", "BUILD"))
        result = run(["--version"])
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, "zorvane-file %s\n" % version, ""))


class OptionFormsTest(TempCase):
    def test_the_usual_gnu_forms_file_alike_and_set_how_much_is_printed(self):
        write(self.path("work", "src", "IMG_1.JPG"), PHOTO_A)
        write(self.path("work", "src", "notes.txt"), b"x")
        write(self.path("work", "-dash", "IMG_2.JPG"), PHOTO_B)
        seen = 2
        cases = [  # arguments after the archive's; per-file lines printed (-1: none, but the hint)
            (["--archive=%s", "src"], -1),
            (["--arch", "%s", "src"], -1),           # an unambiguous abbreviation
            (["src", "--archive", "%s"], -1),        # options among the PATHs
            (["-v", "--archive", "%s", "src"], seen),
            (["--verb", "--archive", "%s", "src"], seen),
            (["-q", "--archive", "%s", "src"], 0),
            (["-qv", "--archive", "%s", "src"], seen),  # bundled; the last one counts
            (["-vq", "--archive", "%s", "src"], 0),
            (["-nv", "--archive", "%s", "src"], seen),
            (["-n", "--archive", "%s", "src"], seen),   # a dry run prints each decision...
            (["-nq", "--archive", "%s", "src"], 0),     # ...unless told to be quiet
            (["--archive", "%s", "--", "-dash"], 0),    # "--" ends the options
            (["--report", "%s.jsonl", "--archive", "%s", "src"], 0),  # the report names the files
        ]
        for number, (template, lines) in enumerate(cases):
            archive = self.path("work", "archive-%d" % number)
            args = [target_path(archive) if a == "%s" else a.replace("%s", target_path(archive)) for a in template]
            with self.subTest(args=args):
                result = run(args, cwd=self.path("work"))
                self.assertEqual(result.returncode, 0, result.stderr)
                out = result.stdout.splitlines()
                if lines < 0:
                    # A file was passed over: how to see which is said below the summary.
                    self.assertEqual(out.pop(), HINT)
                    lines = 0
                else:
                    self.assertNotIn(HINT, result.stdout + result.stderr)
                self.assertEqual(len(out), lines + 1, result.stdout)
                self.assertTrue(out[-1].startswith("zorvane-file: "), out[-1])
                dry = args[0].startswith("-n")  # not "in": a temporary folder's name may hold "-n"
                if dry:
                    self.assertFalse(os.path.exists(archive))
                else:
                    self.assertEqual(len(archive_files(archive)), 1)
                if lines:
                    labels = sorted(line.split(" ", 1)[0] for line in out[:-1])
                    self.assertEqual(labels, sorted(["passed", "would" if dry else "copied"]))


if __name__ == "__main__":
    cli_support.main(__doc__)
