"""Shell completion of zorvane-file, driven for real: bash's completion
function as bash-completion calls it, a real interactive bash in tmux, and a
real interactive zsh on a pseudo-terminal (zsh_complete.zsh), for a table of
partial command lines in a small folder. The options offered are checked
against `zorvane-file --help`, so that the scripts cannot drift from the
program.

Usage: test_completion.py ZORVANE_FILE [unittest arguments...]
"""

import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

import path_argument_main

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
COMPLETION = os.path.join(ROOT, "packaging", "completion")
BASH_SCRIPT = os.path.join(COMPLETION, "zorvane-file.bash")
BASH_COMPLETION = "/usr/share/bash-completion/bash_completion"

PROGRAM = None  # set from the command line

# The folder completed in: folders, files, and a file whose name starts
# with "-", offered where a path is and an option is not being typed.
FOLDERS = ["albums", "card"]
FILES = ["a.jpg", "notes.txt", "-odd.jpg", "albums/x.jpg", "card/IMG_1.JPG"]
TOP = {"albums", "card", "a.jpg", "notes.txt", "-odd.jpg"}

# (line typed before Tab, what both shells offer)
CASES = [
    ("zorvane-file --ar", {"--archive"}),
    ("zorvane-file --re", {"--report", "--recheck-after"}),
    ("zorvane-file --d", {"--dry-run", "--date-from-name", "--date-from-file-times"}),
    ("zorvane-file --archive ", {"albums", "card"}),
    ("zorvane-file --archive=", {"albums", "card"}),
    ("zorvane-file --archive a", {"albums"}),
    ("zorvane-file -n --archive c", {"card"}),
    ("zorvane-file --report ", TOP | {"-"}),
    ("zorvane-file --report -", {"-", "-odd.jpg"}),
    ("zorvane-file --report=", TOP | {"-"}),
    ("zorvane-file --report n", {"notes.txt"}),
    ("zorvane-file ", TOP),
    ("zorvane-file a", {"a.jpg", "albums"}),
    ("zorvane-file -q no", {"notes.txt"}),
    ("zorvane-file -- -", {"-odd.jpg"}),
    ("zorvane-file --verify --archive ", {"albums", "card"}),
]


def help_options():
    """The options `zorvane-file --help` lists: {name: value name or None}."""
    text = subprocess.run([PROGRAM, "--help"], capture_output=True, text=True, check=True).stdout
    options = {}
    for short, long, value in re.findall(r"(?m)^ {2,6}(?:(-\w), )?(--[\w-]+)(?: ([A-Z]+))?", text):
        options[long] = value or None
        if short:
            options[short] = None
    return options


def make_folder():
    folder = tempfile.mkdtemp(prefix="zorvane-completion-")
    for name in FOLDERS:
        os.mkdir(os.path.join(folder, name))
    for name in FILES:
        open(os.path.join(folder, name), "wb").close()
    return folder


def readline_words(line):
    """COMP_WORDS and COMP_CWORD as readline makes them: words split at
    blanks, and "=" (in COMP_WORDBREAKS) a word of its own."""
    words = re.findall(r"=+|[^\s=]+", line)
    if not words or line[-1].isspace():
        words.append("")
    return words, len(words) - 1


def bash_offers(folder, line):
    """What the function that `complete -p zorvane-file` names puts in
    COMPREPLY, called as bash calls it at the end of LINE."""
    words, cword = readline_words(line)
    script = r"""
        source "$1" && source "$2" || exit 2
        registered=$(complete -p zorvane-file) || exit 3
        function=${registered#*-F }; function=${function%% *}
        COMP_LINE=$3 COMP_POINT=${#3} COMP_CWORD=$4 COMP_TYPE=9 COMP_KEY=9
        shift 4
        COMP_WORDS=("$@")
        "$function" zorvane-file "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
        printf '%s\n' "${COMPREPLY[@]}"
    """
    result = subprocess.run(["bash", "--norc", "--noprofile", "-c", script, "bash", BASH_COMPLETION,
                             BASH_SCRIPT, line, str(cword)] + words,
                            cwd=folder, capture_output=True, text=True, timeout=60)
    if result.returncode != 0:
        raise AssertionError("bash completion failed (%d): %s" % (result.returncode, result.stderr))
    return set(result.stdout.split("\n")) - {""}


def zsh_offers(folder, line):
    dump = folder + ".zcompdump"  # beside the folder, not in what is completed
    result = subprocess.run(["zsh", "-f", os.path.join(HERE, "zsh_complete.zsh"), COMPLETION, line, dump],
                            cwd=folder, capture_output=True, text=True, timeout=60)
    if result.returncode != 0:
        raise AssertionError("zsh completion failed (%d): %s" % (result.returncode, result.stderr))
    return set(result.stdout.split("\n")) - {""}


class CompletionTable:
    """The table and the options, for one shell's offers()."""

    offers = None

    @classmethod
    def setUpClass(cls):
        cls.folder = make_folder()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, True)
        if os.path.exists(cls.folder + ".zcompdump"):
            os.remove(cls.folder + ".zcompdump")

    def test_the_table_of_partial_lines(self):
        for line, expected in CASES:
            with self.subTest(line=line):
                self.assertEqual(self.offers(self.folder, line), expected)

    def test_every_option_of_the_help_and_no_other(self):
        options = help_options()
        self.assertIn("--archive", options)
        # zsh offers the paths that start with "-" as well.
        self.assertEqual(self.offers(self.folder, "zorvane-file -") - TOP, set(options))
        self.assertEqual(self.offers(self.folder, "zorvane-file --"), {o for o in options if o.startswith("--")})

    def test_each_option_value_is_completed_as_the_help_names_it(self):
        # A folder (DIR) gets folders only; a file (FILE) files, folders to
        # go into, and "-" for standard output; a zone's name (ZONE) or a length
        # of time nothing.
        kinds = {"DIR": {"albums", "card"}, "FILE": TOP | {"-"}, "ZONE": set(), "AGE": set(), "DURATION": set()}
        for option, value in help_options().items():
            if value:
                with self.subTest(option=option):
                    self.assertIn(value, kinds)
                    self.assertEqual(self.offers(self.folder, "zorvane-file %s " % option), kinds[value])


@unittest.skipUnless(os.path.exists(BASH_COMPLETION), "bash-completion is not installed (tools/setup.sh --tests)")
class BashCompletionTest(CompletionTable, unittest.TestCase):
    offers = staticmethod(bash_offers)

    def test_nested_paths_complete_inside_their_folder(self):
        self.assertEqual(self.offers(self.folder, "zorvane-file albums/"), {"albums/x.jpg"})
        self.assertEqual(self.offers(self.folder, "zorvane-file --archive albums/"), set())


@unittest.skipUnless(shutil.which("zsh"), "zsh is not installed (tools/setup.sh --tests)")
class ZshCompletionTest(CompletionTable, unittest.TestCase):
    offers = staticmethod(zsh_offers)


@unittest.skipUnless(shutil.which("tmux") and os.path.exists(BASH_COMPLETION),
                     "tmux or bash-completion is not installed (tools/setup.sh --tests)")
class InteractiveBashTest(unittest.TestCase):
    """Tab in a real interactive bash: bash-completion finds the script where
    it is installed (share/bash-completion/completions of a prefix in
    XDG_DATA_DIRS, as /usr/share is), and readline inserts what it offers."""

    def setUp(self):
        self.folder = make_folder()
        self.addCleanup(shutil.rmtree, self.folder, True)
        prefix = tempfile.mkdtemp(prefix="zorvane-completion-prefix-")
        self.addCleanup(shutil.rmtree, prefix, True)
        os.makedirs(os.path.join(prefix, "bin"))
        os.symlink(os.path.abspath(PROGRAM), os.path.join(prefix, "bin", "zorvane-file"))
        completions = os.path.join(prefix, "share", "bash-completion", "completions")
        os.makedirs(completions)
        shutil.copy(BASH_SCRIPT, os.path.join(completions, "zorvane-file"))
        self.session = "zorvane-completion-%d" % os.getpid()
        env = dict(os.environ, PATH=os.path.join(prefix, "bin") + ":" + os.environ["PATH"],
                   PS1="$ ", XDG_DATA_DIRS=os.path.join(prefix, "share"), HOME=self.folder, XDG_DATA_HOME=self.folder, INPUTRC="/dev/null")
        subprocess.run(["tmux", "-L", self.session, "new-session", "-d", "-s", self.session, "-x", "200", "-y", "20", "-c",
                        self.folder, "bash", "--norc", "--noprofile", "-i"], env=env, check=True)
        self.addCleanup(subprocess.run, ["tmux", "-L", self.session, "kill-server"])
        self.type("source %s; echo ready\n" % BASH_COMPLETION)
        self.wait_for(lambda screen: "\nready" in screen)

    def type(self, text):
        for part in re.split(r"(\t|\n)", text):
            key = {"\t": "Tab", "\n": "Enter"}.get(part)
            if part:
                subprocess.run(["tmux", "-L", self.session, "send-keys", "-t", self.session] +
                               ([key] if key else ["-l", part]), check=True)

    def screen(self):
        return subprocess.run(["tmux", "-L", self.session, "capture-pane", "-p", "-t", self.session],
                              capture_output=True, text=True, check=True).stdout

    def wait_for(self, ready, what=""):
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            screen = self.screen()
            if ready(screen):
                return screen
            time.sleep(0.2)
        self.fail("the shell did not show %s:\n%s" % (what, self.screen()))

    def last_line(self, screen):
        return screen.rstrip("\n").split("\n")[-1]

    def test_tab_completes_an_option_and_then_a_folder(self):
        self.type("zorvane-file --ar\t")
        self.wait_for(lambda s: self.last_line(s) == "$ zorvane-file --archive", "--archive completed")
        self.type("al\t")
        self.wait_for(lambda s: self.last_line(s) == "$ zorvane-file --archive albums/", "albums/ completed")

    def test_tab_after_an_equals_sign_completes_the_value(self):
        self.type("zorvane-file --archive=c\t")
        self.wait_for(lambda s: self.last_line(s) == "$ zorvane-file --archive=card/", "card/ completed")


if __name__ == "__main__":
    path_argument_main.run(__doc__, lambda path: globals().update(PROGRAM=path))
