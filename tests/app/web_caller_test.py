"""Callers from a web browser: the shipped page in a real headless Chromium,
through websockify, plays the door on listen:, behind the systemd pair
(the door on descriptor 3) and behind the inetd line (descriptor 0).

    web_caller_test.py TEST_NAME     (the names are the methods below)

The built programs, the page and the source tree come from OSTLIN_BINARY,
OSTLIN_HOST_BINARY, OSTLIN_WEB_DIR and OSTLIN_SOURCE_DIR. Without Chromium,
websockify or Selenium it exits with status 77 (skipped), unless CI=true.
"""
import os
import sys
import unittest

# Nothing is written beside the sources.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import web_caller  # noqa: E402
from web_caller import WebCall  # noqa: E402

BACKSPACE = "\ue003"
ENTER = "\ue007"

# A sysop's board heading in code page 437: box lines and a "café" (0x82).
BOARD = (b"\xc9" + b"\xcd" * 30 + b"\xbb\r\n"
         b"\xba   The caf\x82 of Ostlin's Inn    \xba\r\n"
         b"\xc8" + b"\xcd" * 30 + b"\xbc\r\n"
         b"`%Pip:\r\nWho has seen my horse?\r\n")


class WebCallerTest(unittest.TestCase):
    def call(self, recipe, board=BOARD):
        call = WebCall(recipe, board)
        self.addCleanup(call.close)
        return call

    def enter_court(self, call, query=""):
        call.load(query)
        call.wait_for("(E)nter Ostlin's Court")
        call.key("e", "(I)nn of Ostlin")

    # At the inn's board: the heading as the sysop drew it, then an entry
    # typed with one Backspace.
    def post_on_board(self, call):
        call.key("i", "(C)onverse with the Ostlinians")
        call.key("c", "(A)dd to conversation")
        rows = call.rows()
        heading = [row for row in rows if row.startswith("\u2554")]
        self.assertEqual(len(heading), 1, call.screen())
        self.assertTrue(heading[0].startswith("\u2554" + "\u2550" * 30 + "\u2557"), heading[0])
        self.assertIn("\u2551   The caf\u00e9 of Ostlin's Inn    \u2551", rows)
        self.assertNotIn("\ufffd", call.screen())
        call.key("a", "Speak your piece below")
        typed = ""
        for c in "Well met, browsee":
            typed += c
            call.key(c, typed)
        call.key(BACKSPACE, "Well met, brows", gone="browsee")
        call.key("r", "Well met, browser")
        call.key(ENTER, "(C)onverse with the Ostlinians", gone="Speak your piece")
        call.key("q", "(I)nn of Ostlin")

    def buy_gems(self, call):
        call.key("m", "You let out a loud chuckle")
        call.key("e", "(G)ems Galore")
        call.key("g", "interested in my gems")
        call.key("b", "Thank you for purchasing my fine gems!")

    def leave_shops(self, call):
        call.key(" ", "(G)ems Galore", gone="Thank you for purchasing")
        call.key("q", "(E)nter the shops")
        call.key("q", "(I)nn of Ostlin")

    def whole_visit(self, recipe):
        call = self.call(recipe)
        self.enter_court(call)
        self.post_on_board(call)
        self.buy_gems(call)
        self.leave_shops(call)
        call.key("q", "Returning to LORD...")
        web_caller.wait_until(lambda: call.status() == "The call has ended.", 30, "the page's closing line")
        sockets = call.sockets()
        self.assertEqual(len(sockets), 1)
        self.assertEqual(sockets[0]["statusAtFirstMessage"], "Connecting\u2026")
        self.assertEqual(sockets[0]["closeCode"], 1000)
        opcodes = call.sent_frame_opcodes()
        self.assertTrue(opcodes)
        self.assertEqual(set(opcodes), {2}, "the page sent frames other than binary ones")
        self.assertNotIn("\ufffd", call.screen())
        call.wait_for_log("\tquit\tmodern\n")
        self.assertTrue(call.written_back())
        self.assertEqual(call.gems(), 17)  # the sample player's 12, and five bought
        with open(os.path.join(call.court, "TALK.DAT"), "rb") as f:
            self.assertTrue(f.read().endswith(b"`%Thorne:\r\nWell met, browser\r\n"))

    def test_visit_on_listen(self):
        self.whole_visit("listen")

    def test_visit_behind_systemd_pair(self):
        self.whole_visit("systemd")

    def test_visit_behind_inetd_line(self):
        self.whole_visit("inetd")

    def test_closed_tab_is_a_lost_carrier_written_back(self):
        call = self.call("listen")
        first = call.driver.current_window_handle
        call.driver.switch_to.new_window("tab")
        self.enter_court(call)
        self.buy_gems(call)
        call.driver.close()
        call.driver.switch_to.window(first)
        call.wait_for_log("\tcarrier lost\tmodern\n")
        self.assertTrue(call.written_back())
        self.assertEqual(call.gems(), 17)

    def test_page_named_ansi_bbs_gets_the_bbs_profile(self):
        call = self.call("listen")
        call.load("?terminal=ansi-bbs")
        call.wait_for("(E)nter Ostlin")
        call.key("q", "Returning to LORD...")
        call.wait_for_log("\tquit\tbbs\n")


if __name__ == "__main__":
    missing = web_caller.missing_prerequisites()
    if missing:
        print("cannot run in a browser: missing " + ", ".join(missing), file=sys.stderr)
        sys.exit(1 if os.environ.get("CI") == "true" else 77)
    unittest.main(argv=[sys.argv[0], "WebCallerTest." + sys.argv[1]] if len(sys.argv) > 1 else None)
