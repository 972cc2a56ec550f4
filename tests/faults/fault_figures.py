"""The figures each fault test prints (trials, kills, leftovers, times), also
kept one file per test in ZORVANE_FAULT_FIGURES, so that a test run that shows
only failures' output can still show what ran.
"""
import os
import unittest


def report(test, line):
    print(line, flush=True)
    folder = os.environ.get("ZORVANE_FAULT_FIGURES")
    if folder:
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, test.id() + ".txt"), "a") as f:
            f.write(line + "\n")


def start(test):
    """Forgets what an earlier run of this test reported."""
    folder = os.environ.get("ZORVANE_FAULT_FIGURES")
    if folder:
        path = os.path.join(folder, test.id() + ".txt")
        if os.path.exists(path):
            os.remove(path)


def skip(test, reason):
    report(test, "%s: skipped, %s" % (test.id(), reason))
    raise unittest.SkipTest(reason)
