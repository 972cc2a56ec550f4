"""The main of a test script whose first argument names what it tests (a
program, a build folder): taken off the command line, the rest is unittest's."""

import os
import sys
import unittest


def run(doc, take_path):
    """Hands the first argument, made absolute, to take_path, then runs the
    tests of __main__; with no argument, prints doc and exits."""
    if len(sys.argv) < 2:
        sys.exit(doc)
    take_path(os.path.abspath(sys.argv.pop(1)))
    unittest.main(module="__main__")
