"""Callers from a web browser: the shipped page in a real headless Chromium,
through websockify, plays the door on listen:, behind the systemd pair
(the door on descriptor 3) and behind the inetd line (descriptor 0); and
speaks telnet to a socket that plays the door's side byte by byte.

    web_caller_test.py NAME     (runs test_NAME, one of the methods below)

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
ARROW_UP = "\ue013"

IAC, DONT, DO, WONT, WILL, SB, SE, NOP = 255, 254, 253, 252, 251, 250, 240, 241
BINARY, ECHO, SGA, TIMING_MARK, TTYPE, NAWS = 0, 1, 3, 6, 24, 31
UNKNOWN = 99


def iac(*commands):
    return bytes(b for command in commands for b in (IAC,) + command)


def read_exactly(connection, size):
    got = b""
    while len(got) < size:
        chunk = connection.recv(size - len(got))
        if not chunk:
            break
        got += chunk
    return got

# A sysop's board heading in code page 437: box lines and a "café" (0x82).
BOARD = (b"\xc9" + b"\xcd" * 30 + b"\xbb\r\n"
         b"\xba   The caf\x82 of Ostlin's Inn   \xba\r\n"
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
        self.assertIn("\u2551   The caf\u00e9 of Ostlin's Inn   \u2551", rows)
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

    # The page's status line as it stood when the message holding the
    # title's first letter came.
    def status_when_title_came(self, record):
        chunks = [bytes(data) for _, data in record["messages"]]
        title = b"".join(chunks).find(b"Ostlin's Court")
        self.assertGreaterEqual(title, 0, "the title never came")
        end = 0
        for chunk, status in zip(chunks, record["statusBefore"]):
            end += len(chunk)
            if title < end:
                return status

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
        self.assertEqual(self.status_when_title_came(sockets[0]), "Connecting\u2026")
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

    # The page as the telnet peer of a socket that speaks for the door: each
    # stretch of commands ends with a timing mark, so its answers, all of
    # them and nothing else, arrive before the mark's WILL.
    def test_page_answers_the_telnet_options_it_knows_and_refuses_others(self):
        call = self.call("peer")
        call.load()
        line = call.accept_peer()
        mark = iac((WILL, TIMING_MARK))
        cases = [
            ("the door's opening",
             iac((WILL, ECHO), (WILL, SGA), (WILL, BINARY), (DO, BINARY), (DO, TTYPE), (DO, NAWS)),
             iac((DO, ECHO), (DO, SGA), (DO, BINARY), (WILL, BINARY), (WILL, TTYPE), (WILL, NAWS))
             + bytes([IAC, SB, NAWS, 0, 80, 0, 25, IAC, SE])),
            ("the terminal type asked for", bytes([IAC, SB, TTYPE, 1, IAC, SE]),
             bytes([IAC, SB, TTYPE, 0]) + b"xterm-256color" + bytes([IAC, SE])),
            ("an option offered or asked again", iac((WILL, ECHO), (DO, NAWS)), b""),
            ("options it does not know", iac((DO, UNKNOWN), (WILL, UNKNOWN)), iac((WONT, UNKNOWN), (DONT, UNKNOWN))),
            ("options switched off", iac((DONT, BINARY), (WONT, ECHO)), iac((WONT, BINARY), (DONT, ECHO))),
        ]
        for name, sent, answer in cases:
            line.sendall(sent + iac((DO, TIMING_MARK)))
            self.assertEqual(read_exactly(line, len(answer + mark)), answer + mark, name)
        # Data between commands reaches the screen in the PC's colours; a
        # cursor key stays in the page, other keys go out as typed.
        line.sendall(b"\x1b[1;32mG" + iac((NOP,)) + b"\x1b[0;33mB")
        call.wait_for("GB")
        colours = call.driver.execute_script(
            "return Array.from(document.querySelectorAll('.xterm-rows span'),"
            " s => [s.textContent, getComputedStyle(s).color])")
        self.assertIn(["G", "rgb(85, 255, 85)"], colours)
        self.assertIn(["B", "rgb(170, 85, 0)"], colours)
        from selenium.webdriver.common.action_chains import ActionChains
        ActionChains(call.driver).send_keys(ARROW_UP + "x" + ENTER).perform()
        self.assertEqual(read_exactly(line, 2), b"x\r")

    def test_page_served_over_https_connects_with_wss(self):
        call = WebCall("peer", https=True)
        self.addCleanup(call.close)
        call.load()
        line = call.accept_peer()
        line.sendall(iac((DO, TIMING_MARK)))
        self.assertEqual(read_exactly(line, 3), iac((WILL, TIMING_MARK)))
        urls = [params["url"] for params in call.network_log("Network.webSocketCreated")]
        self.assertEqual(len(urls), 1)
        self.assertTrue(urls[0].startswith("wss://127.0.0.1:%d/" % call.web_port), urls)

    def test_screen_stays_80_by_25_and_fits_a_small_window(self):
        call = self.call("peer")
        call.load()
        call.accept_peer().sendall(b"\x1b[25;80HZ")
        call.wait_for("Z")
        size = ("const s = document.querySelector('.xterm-screen');"
                "return [s.offsetWidth, s.offsetHeight, window.innerWidth, window.innerHeight,"
                " document.querySelectorAll('.xterm-rows > div').length]")
        wide = call.driver.execute_script(size)
        call.driver.set_window_size(640, 480)
        web_caller.wait_until(lambda: call.driver.execute_script(size)[0] < wide[0], 10, "a smaller screen")
        for width, height, window_width, window_height, rows in (wide, call.driver.execute_script(size)):
            self.assertEqual(rows, 25)
            self.assertLessEqual(width, window_width)
            self.assertLessEqual(height, window_height)
            # The font fills the window's narrower side, within a letter.
            self.assertTrue(width > window_width * 0.85 or height > window_height * 0.8,
                            (width, height, window_width, window_height))
        self.assertTrue(call.rows()[24].endswith("Z"), call.screen())

    def test_visit_on_listen(self):
        self.whole_visit("listen")

    def test_visit_behind_systemd_pair(self):
        # The test runs the pair as systemd would: the door's socket unit
        # accepting (descriptor 3), websockify's not, its listening socket
        # on standard input.
        self.assertEqual(web_caller.lines_starting("systemd/ostlin-web.socket", "Accept="), ["no"])
        self.assertEqual(web_caller.lines_starting("systemd/ostlin-web.socket", "ListenStream="), ["127.0.0.1:8023"])
        self.assertEqual(web_caller.lines_starting("systemd/ostlin-web.service", "StandardInput="), ["socket"])
        self.assertEqual(web_caller.lines_starting("systemd/ostlin-node1.socket", "Accept="), ["yes"])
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
    unittest.main(argv=[sys.argv[0], "WebCallerTest.test_" + sys.argv[1]] if len(sys.argv) > 1 else None)
