#!/usr/bin/python3
"""The program's window under Wine, driven with real keys and clicks: what the
user sees right after start, the About box, and every way out.

Needs ZORVANE_EXE, ZORVANE_WINDOW_PROBE and an X display (tools/display/with-display.sh);
screenshots go to ZORVANE_ARTIFACTS.
"""
import os
import sys
import tempfile
import unittest
from pathlib import Path

from wine_session import (WS_CAPTION, WS_CHILD, WS_EX_CLIENTEDGE, WS_MAXIMIZE,
                          RunningProgram, centre, click, close_box_centre, press, screenshot,
                          wait_for, windows_path)

FRAME_TITLE = "無題 - Zorvane"
ABOUT_TITLE = "バージョン情報 Zorvane"
VIEW_ID = 59648  # the frame's first pane
POPUP_CLASS = "#32768"


class WindowTest(unittest.TestCase):
    def start(self, *args):
        program = RunningProgram(args)
        self.addCleanup(program.stop)
        return program

    def open_about(self, program, frame):
        press("alt+h", "a")
        about = wait_for(lambda: program.windows(title=ABOUT_TITLE), "About box")[0]
        self.assertEqual(about["owner"], frame["hwnd"])
        self.assertFalse(program.frame()["enabled"], "the About box is modal")
        return about

    def test_start_shows_a_maximized_untitled_frame_with_two_menus_and_the_form(self):
        program = self.start()
        frame = program.wait_for_frame()
        screenshot("window-start")

        self.assertTrue(frame["style"] & WS_MAXIMIZE, hex(frame["style"]))
        self.assertEqual(frame["title"], FRAME_TITLE)
        # The form is the frame's only child: no tool bar, no status bar.
        self.assertEqual([(c["class"], c["id"]) for c in frame["children"]],
                         [("#32770", VIEW_ID)])
        view = frame["children"][0]
        self.assertTrue(view["style"] & WS_CHILD and view["visible"])
        self.assertFalse(view["style"] & WS_CAPTION)
        self.assertTrue(view["exstyle"] & WS_EX_CLIENTEDGE)
        frame = program.settled_frame()
        view = frame["children"][0]
        view_size = (view["rect"][2] - view["rect"][0], view["rect"][3] - view["rect"][1])
        self.assertEqual(view_size, tuple(frame["client"][2:]), "the form fills the client area")

        # Menus: Alt+F opens the first popup and Right walks on: the second
        # popup, then the window's system menu, then the first popup again,
        # so the bar holds two popups; each is one item high.
        item_height = program.probe()["menu_item_height"]
        popups = []
        for keys in ("alt+f", "Right", "Right", "Right"):
            press(keys)
            popups.append(wait_for(
                lambda: [w["rect"] for w in program.windows(**{"class": POPUP_CLASS})
                         if w["rect"] not in popups[-1:]],
                f"menu popup after {keys}")[0])
            if len(popups) == 2:
                screenshot("window-help-menu")
        press("Escape", "Escape")
        heights = [bottom - top for _, top, _, bottom in popups]
        self.assertLess(max(heights[0], heights[1]), 2 * item_height, "popups of one item")
        self.assertGreaterEqual(heights[2], 2 * item_height, "the system menu")
        self.assertNotEqual(popups[1], popups[0])
        self.assertEqual(popups[3], popups[0])
        wait_for(lambda: not program.windows(**{"class": POPUP_CLASS}), "menus closed")
        self.assertTrue(program.running())

    def test_about_box_closes_by_ok_esc_or_close_box_and_the_program_goes_on(self):
        program = self.start()
        frame = program.wait_for_frame()
        closers = {
            "OK button": lambda about, probe: click(*centre(
                next(c for c in about["children"] if c["id"] == 1)["rect"])),
            "Esc": lambda about, probe: press("Escape"),
            "close box": lambda about, probe: click(*close_box_centre(about, probe)),
        }
        for name, close in closers.items():
            with self.subTest(closed_by=name):
                about = self.open_about(program, frame)
                if name == "OK button":
                    screenshot("window-about")
                close(about, program.probe())
                wait_for(lambda: not program.windows(title=ABOUT_TITLE), "About box closed")
                wait_for(lambda: program.frame() and program.frame()["enabled"],
                         "frame enabled again")
                self.assertTrue(program.running())

    def test_file_exit_close_box_and_alt_f4_end_the_program_with_code_0(self):
        ways_out = {
            "File > Exit": lambda frame, probe: press("alt+f", "x"),
            "close box": lambda frame, probe: click(*close_box_centre(frame, probe)),
            "Alt+F4": lambda frame, probe: press("alt+F4"),
        }
        for name, leave in ways_out.items():
            with self.subTest(way_out=name):
                program = self.start()
                program.wait_for_frame()
                leave(program.settled_frame(), program.probe())
                self.assertEqual(program.wait_for_exit(), 0, program.log())

    def test_dde_switch_makes_no_window_and_ends_cleanly(self):
        program = self.start("/dde")
        self.assertEqual(program.wait_for_exit(), 0, program.log())
        self.assertNotIn("Unhandled", program.log())

    def test_file_named_on_the_command_line_titles_the_frame_and_is_not_changed(self):
        folder = tempfile.TemporaryDirectory(prefix="zorvane-doc-")
        self.addCleanup(folder.cleanup)
        named = Path(folder.name) / "写真の一覧.txt"
        named.write_bytes(b"left as it was\r\n")

        program = self.start(windows_path(named))
        # The program reads its argument in the ANSI code page (932 here).
        frame = program.wait_for_frame()
        self.assertEqual(frame["title"], "写真の一覧.txt - Zorvane")
        # Keys go to the frame only once it has settled where the program
        # puts it; a key pressed while it moves may be lost.
        program.settled_frame()
        press("alt+f", "x")
        self.assertEqual(program.wait_for_exit(), 0, program.log())
        self.assertEqual(named.read_bytes(), b"left as it was\r\n")


if __name__ == "__main__":
    if not os.environ.get("DISPLAY"):
        sys.exit("the window tests need an X display (run them through tools/display/with-display.sh)")
    unittest.main(verbosity=2)
