"""zorvane-file's progress line on a real terminal (tmux): one line that fits,
for filing and --verify, kept apart from a report on the same terminal.

Usage: test_progress.py ZORVANE_FILE [unittest arguments...], run through
tools/python.sh (see cli_support.py; ZORVANE_CLI_RUNNER runs the Windows
build under Wine).
"""
import json
import os
import re
import shutil
import subprocess
import time

import cli_support
from cli_support import UNDER_WINE, target_path, command_line, write, count_files, read_report, TempCase
import exif_jpeg


class ProgressTest(TempCase):
    """The progress line on a real terminal: tmux, 50 columns wide. While
    the run goes, the screen holds one line, never a wrapped or partial one;
    at the end the summary stands alone."""

    COLUMNS = 50
    COUNT = 3000

    def watch(self, args, stdout_to=None):
        """The pane's non-empty lines, captured every few hundredths of a
        second until the program's summary shows. self.history is then
        everything the pane showed, wrapped lines joined. STDOUT_TO, if
        given, is a file that takes the program's standard output."""
        if not shutil.which("tmux"):
            self.skipTest("needs tmux")
        session = "zorvane-progress-%d-%d" % (os.getpid(), len(os.listdir(self.dir)))
        done = self.path(session + ".done")
        command = " ".join("'%s'" % a.replace("'", "'\\''") for a in command_line(args))
        if stdout_to:
            command += " > '%s'" % stdout_to
        subprocess.run(["tmux", "new-session", "-d", "-s", session, "-x", str(self.COLUMNS), "-y", "20",
                        "%s; touch '%s'; sleep 600" % (command, done)], check=True, cwd=self.dir)
        self.addCleanup(subprocess.run, ["tmux", "kill-session", "-t", session], capture_output=True)
        screens = []
        deadline = time.monotonic() + 1200
        settled_since = None
        while time.monotonic() < deadline:
            finished = os.path.exists(done)
            pane = subprocess.run(["tmux", "capture-pane", "-p", "-t", session], capture_output=True,
                                  check=True, encoding="utf-8", errors="replace").stdout
            screen = [line for line in pane.splitlines() if line.strip()]
            # Wine's console host may still be writing the program's last
            # lines to the terminal after the program has ended: the end is
            # the screen once it has stood unchanged for a second.
            if not finished:
                settled_since = None
            elif settled_since is None or screen != screens[-1]:
                settled_since = time.monotonic()
            screens.append(screen)
            if finished and time.monotonic() - settled_since >= 1.0:
                self.history = subprocess.run(["tmux", "capture-pane", "-p", "-J", "-S", "-", "-t", session],
                                              capture_output=True, check=True, encoding="utf-8",
                                              errors="replace").stdout
                return screens
            time.sleep(0.03)
        raise AssertionError("the run did not end")

    def check(self, screens):
        # Wine's console may leave a blank in the first column.
        screens = [[line.strip() for line in screen] for screen in screens]
        running = [screen for screen in screens if screen and not screen[0].startswith("zorvane-file: ")]
        progress = [screen[0] for screen in running if "%" in screen[0]]
        self.assertTrue(progress, "no progress line seen in %r" % screens[:5])
        for screen in running:
            self.assertEqual(len(screen), 1, "more than one line while running: %r" % screen)
        # Wine's console redraws a changed line in parts, which a capture may
        # catch half done; the whole line shows in the others.
        whole = [line for line in progress if re.match(r"^[0-9,]+(?: of |/)[0-9,]+(?: files?)?, .*\d+%", line)]
        self.assertTrue(whole if UNDER_WINE else whole == progress, progress)
        self.assertTrue(screens[-1][0].startswith("zorvane-file: "), screens[-1])

    def test_filing_and_verify_show_one_line_that_fits_a_narrow_terminal(self):
        for i in range(self.COUNT):
            write(self.path("src", "%02d" % (i // 100), "IMG_%04d.JPG" % i),
                  exif_jpeg.photo("2014:%02d:%02d 09:%02d:%02d" % (i % 12 + 1, i % 28 + 1, i % 60, i // 60 % 60),
                                  b"%d" % i * 200))
        archive = target_path(self.path("archive"))
        self.check(self.watch(["--archive", archive, target_path(self.path("src"))]))
        self.assertEqual(count_files(self.path("archive")), self.COUNT)
        # The summaries' numbers are written as the progress line's, "3,000"
        # (Wine's console may break a line anywhere: blanks are left out).
        self.assertIn("3,000seen,3,000filed,", re.sub(r"\s", "", self.history))
        self.check(self.watch(["--verify", "--archive", archive]))
        self.assertIn("3,000filesin", re.sub(r"\s", "", self.history))
        quiet = self.watch(["-q", "--verify", "--archive", archive])
        self.assertEqual([screen for screen in quiet if screen and "%" in screen[0]], [])

    def test_report_on_the_terminal_keeps_its_lines_apart_from_the_progress_line(self):
        # The records and the progress line share the terminal: each record
        # stands on its own line, none written after a progress line's text.
        # Wine's console breaks a long line where tmux would wrap it: the
        # records are read from the text joined, each ending at its brace.
        for i in range(100):
            write(self.path("src", "IMG_%04d.JPG" % i), exif_jpeg.photo("2014:05:06 07:%02d:%02d" % (i // 60, i % 60)))
        self.watch(["--report", "-", "--archive", target_path(self.path("archive")), target_path(self.path("src"))])
        lines = [line.strip() for line in self.history.splitlines() if line.strip()]
        text = "".join(lines)
        text = text[:text.index("zorvane-file: ")]  # the summary follows the records
        records = [part + "}" for part in text.split("}")]
        self.assertEqual(records.pop(), "}", text[-200:])
        self.assertEqual(len(records), 100, lines[:3])
        for record in records:
            self.assertTrue(record.startswith('{"path":'), record)
            self.assertEqual(json.loads(record)["outcome"], "copied", record)

    def test_report_in_a_file_leaves_the_progress_line_standing(self):
        # Standard output is a file: the progress line is not cleared for
        # each record, but stands between its redraws.
        for i in range(self.COUNT):
            write(self.path("src", "%02d" % (i // 100), "IMG_%04d.JPG" % i),
                  exif_jpeg.photo("2014:%02d:%02d 09:%02d:%02d" % (i % 12 + 1, i % 28 + 1, i % 60, i // 60 % 60)))
        screens = self.watch(["--report", "-", "--archive", target_path(self.path("archive")),
                              target_path(self.path("src"))], stdout_to=self.path("records.jsonl"))
        self.check(screens)
        shown = ["%" in screen[0] if screen else False for screen in screens]
        end = next(i for i, screen in enumerate(screens) if screen and screen[0].strip().startswith("zorvane-file: "))
        during = shown[shown.index(True):end]
        self.assertGreater(sum(during), len(during) // 2, "the progress line blank most of the time: %r" % during)
        self.assertEqual(len(read_report(self.path("records.jsonl"))), self.COUNT)


if __name__ == "__main__":
    cli_support.main(__doc__)

    def test_the_counts_shown_follow_what_the_report_records(self):
        # The line counts files as their outcomes are reported: its counts
        # never go back, never pass the report's, and show the run going on
        # batch after batch, not all at its end.
        for i in range(self.COUNT):
            write(self.path("src", "%02d" % (i // 100), "IMG_%04d.JPG" % i),
                  exif_jpeg.photo("2015:%02d:%02d 10:%02d:%02d" % (i % 12 + 1, i % 28 + 1, i % 60, i // 60 % 60),
                                  b"%d" % i * 300))
        screens = self.watch(["--report", "-", "--archive", target_path(self.path("archive")),
                              target_path(self.path("src"))], stdout_to=self.path("records.jsonl"))
        self.check(screens)
        records = read_report(self.path("records.jsonl"))
        self.assertEqual(len(records), self.COUNT)
        shown = []
        for screen in screens:
            match = re.match(r"^\s*([0-9,]+)(?: of |/)([0-9,]+)", screen[0]) if screen else None
            if match and "%" in screen[0]:
                shown.append(int(match.group(1).replace(",", "")))
        # Wine's console may be caught halfway through redrawing the line.
        if not UNDER_WINE:
            self.assertEqual(shown, sorted(shown), "a count went back")
        self.assertLessEqual(max(shown), len(records))
        self.assertGreaterEqual(len(set(n for n in shown if 0 < n < self.COUNT)), 2,
                                "no count between the start and the end: %r" % sorted(set(shown)))
        summary = re.sub(r"\s", "", self.history)
        self.assertIn("%sseen,%sfiled," % ("{:,}".format(len(records)), "{:,}".format(
            sum(1 for r in records if r["outcome"] == "copied"))), summary)

