"""A caller in a real headless Chromium on the browser page, through
websockify, to the built door on one of the recipes that hand it its telnet
line: listen:, the systemd socket unit (descriptor 3) and the inetd line
(descriptor 0); or, as recipe "peer", to a socket the caller's code speaks
for the door. Shared by the browser tests and the first-byte benchmark.

Everything a run makes (the sample host, Chromium's profile and temporary
files) lives in one scratch directory that close() removes, and every
program it starts runs in a process group of its own that close() ends.
"""
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import tempfile
import time

BINARY = os.environ.get("OSTLIN_BINARY", "")
HOST_BINARY = os.environ.get("OSTLIN_HOST_BINARY", "")
WEB_DIR = os.environ.get("OSTLIN_WEB_DIR", "")
EXAMPLES = os.path.join(os.environ.get("OSTLIN_SOURCE_DIR", ""), "examples")

# Every program the browser runs needs these; without them the test cannot run.
REQUIRED_PROGRAMS = ("/usr/bin/chromium", "/usr/bin/chromedriver", "/usr/bin/websockify",
                     "/usr/bin/systemd-socket-activate", "/usr/bin/socat", "/usr/bin/openssl")

# Each WebSocket the page opens, as the page itself sees it: when it opened,
# every message with its arrival time and the page's status line as it
# stood when the message came, and how it closed.
SOCKET_RECORDER = """
(() => {
  const Native = window.WebSocket;
  window.recordedSockets = [];
  window.WebSocket = class extends Native {
    constructor(...args) {
      super(...args);
      const record = {opened: null, messages: [], statusBefore: [], closeCode: null};
      window.recordedSockets.push(record);
      this.addEventListener('open', () => { record.opened = performance.now(); });
      // Added before the page's own listener, so it runs first.
      this.addEventListener('message', (event) => {
        const status = document.getElementById('status');
        record.statusBefore.push(status.classList.contains('hidden') ? '' : status.textContent);
        record.messages.push([performance.now(), Array.from(new Uint8Array(event.data))]);
      });
      this.addEventListener('close', (event) => { record.closeCode = event.code; });
    }
  };
})();
"""

# The rows of the screen as xterm.js draws them, its no-break spaces (how it
# draws a blank cell) read as blanks.
SCREEN_ROWS = ("return Array.from(document.querySelectorAll('.xterm-rows > div'),"
               " r => r.textContent.replace(/\u00a0/g, ' '))")


def missing_prerequisites():
    missing = [p for p in REQUIRED_PROGRAMS if not os.access(p, os.X_OK)]
    try:
        import selenium  # noqa: F401
    except ImportError:
        missing.append("python3-selenium")
    if not WEB_DIR or not os.path.isfile(os.path.join(WEB_DIR, "node_modules/@xterm/xterm/lib/xterm.js")):
        missing.append("the built browser page (OSTLIN_WEB_DIR, built with npm)")
    return missing


def wait_until(predicate, timeout, what):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.02)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def listening(port):
    """True when a socket listens on the loopback port (read off /proc, so
    that no connection is made: one would start a door)."""
    hex_port = ":%04X" % port
    with open("/proc/net/tcp") as table:
        next(table)
        return any(f[1].endswith(hex_port) and f[3] == "0A" for f in (line.split() for line in table))


def process_state(pid):
    try:
        with open("/proc/%d/stat" % pid) as stat:
            text = stat.read()
    except OSError:
        return ""
    return text[text.rfind(")") + 2]


def children(pid):
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            return [int(c) for c in f.read().split()]
    except OSError:
        return []


def command_name(pid):
    try:
        with open("/proc/%d/comm" % pid) as f:
            return f.read().strip()
    except OSError:
        return ""


def descendant_named(pid, name):
    for child in children(pid):
        if command_name(child) == name:
            return child
        found = descendant_named(child, name)
        if found:
            return found
    return None


def lines_starting(path, lead):
    with open(os.path.join(EXAMPLES, path)) as f:
        return [line[len(lead):].rstrip("\n") for line in f if line.startswith(lead)]


class WebCall:
    """One sample host, the door behind one recipe, websockify in front of
    it, and a Chromium that loads the page."""

    def __init__(self, recipe, board=None, web_dir=WEB_DIR, https=False):
        # Under /tmp with a short name: the host's directories must fit the
        # 31 characters of a ZIVIRU.DAT line.
        self.scratch = tempfile.mkdtemp(prefix="ostlin-w-", dir="/tmp")
        self.processes = []
        self.driver = None
        self.peer = None
        self.peer_connections = []
        self.https = https
        try:
            self.root = self.scratch
            self._make_host(board)
            self.door_port = free_port()
            self.web_port = free_port()
            self._start_door(recipe)
            self._start_bridge(recipe, web_dir)
            wait_until(lambda: listening(self.web_port), 20, "websockify to listen")
            self._start_browser()
        except BaseException:
            self.close()
            raise

    # The host, as ostlin-host init writes it, with a remote caller on COM1,
    # its files dated back so that a write-back shows, and the board given.
    def _make_host(self, board):
        subprocess.run([HOST_BINARY, "init", self.root], check=True, stdout=subprocess.DEVNULL)
        self.court = os.path.join(self.root, "court")
        self.drop_file = os.path.join(self.root, "lord/INFO.1")
        with open(self.drop_file, "rb") as f:
            lines = f.read().split(b"\r\n")
        lines[8] = b"1"
        with open(self.drop_file, "wb") as f:
            f.write(b"\r\n".join(lines))
        self.player_file = os.path.join(self.root, "lord/PLAYER.DAT")
        for path in (self.player_file, self.drop_file):
            os.utime(path, (946684800, 946684800))
        if board is not None:
            with open(os.path.join(self.court, "TALK.DAT"), "wb") as f:
                f.write(board)

    def _spawn(self, args, env=None, cwd=None):
        process = subprocess.Popen(args, cwd=cwd or self.scratch, env=env, start_new_session=True,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        self.processes.append(process)
        return process

    def _door_environment(self):
        return {"PATH": os.path.dirname(BINARY) + ":/usr/bin:/bin", "OSTLIN_CONSOLE": "none"}

    def _localised(self, words):
        out = []
        for w in words:
            if w.startswith("/usr/local/bin/"):
                w = os.path.join(EXAMPLES, w[len("/usr/local/bin/"):])
            if w == "/srv/bbs/court":
                w = self.court
            if w == "/usr/share/ostlin/web":
                w = self.web_dir
            w = w.replace("127.0.0.1:2323", "127.0.0.1:%d" % self.door_port)
            out.append(w)
        return out

    def _start_door(self, recipe):
        env = self._door_environment()
        if recipe == "listen":
            env["OSTLIN_COM1"] = "listen:127.0.0.1:%d" % self.door_port
            self.listener = self._spawn([BINARY, "/CP" + self.court, "/N1"], env=env, cwd=self.court)
        elif recipe == "systemd":
            exec_start = lines_starting("systemd/ostlin-node1@.service", "ExecStart=")[0].split()
            self.listener = self._spawn(["/usr/bin/systemd-socket-activate", "-l",
                                         "127.0.0.1:%d" % self.door_port, "-a"] + self._localised(exec_start),
                                        env=env)
        elif recipe == "peer":
            self.peer = socket.create_server(("127.0.0.1", self.door_port))
        elif recipe == "inetd":
            fields = [l for l in lines_starting("inetd.conf", "") if l and not l.startswith("#")][0].split()
            argv = self._localised(fields[5:])
            command = " ".join([argv[0]] + argv[2:]).replace(":", "\\:")
            self.listener = self._spawn(["/usr/bin/socat", "TCP-LISTEN:%d,bind=127.0.0.1,reuseaddr,fork"
                                         % self.door_port, "EXEC:" + command + ",nofork"], env=env)
        else:
            raise ValueError(recipe)
        wait_until(lambda: listening(self.door_port), 20, "the door's side to listen")

    # websockify as the recipe's own bridge: the systemd pair's service on
    # its socket, or the trial's command line for the others.
    def _start_bridge(self, recipe, web_dir):
        self.web_dir = web_dir
        if recipe == "systemd":
            exec_start = lines_starting("systemd/ostlin-web.service", "ExecStart=")[0].split()
            self._spawn(["/usr/bin/systemd-socket-activate", "-l", "127.0.0.1:%d" % self.web_port, "--inetd"]
                        + self._localised(exec_start))
        else:
            self._spawn(["/usr/bin/websockify", "--web", web_dir] + self._certificate() +
                        ["127.0.0.1:%d" % self.web_port, "127.0.0.1:%d" % self.door_port])

    # For https, a certificate of its own for websockify, made for this run.
    def _certificate(self):
        if not self.https:
            return []
        cert, key = os.path.join(self.scratch, "cert.pem"), os.path.join(self.scratch, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                        "-subj", "/CN=127.0.0.1", "-keyout", key, "-out", cert],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return ["--cert", cert, "--key", key, "--ssl-only"]

    def _start_browser(self):
        from selenium import webdriver
        from selenium.webdriver.chrome.options import Options
        from selenium.webdriver.chrome.service import Service
        home = os.path.join(self.scratch, "browser")
        os.mkdir(home)
        options = Options()
        options.binary_location = "/usr/bin/chromium"
        for arg in ("--headless=new", "--user-data-dir=" + os.path.join(home, "profile"),
                    "--window-size=1024,768", "--disable-gpu", "--no-first-run"):
            options.add_argument(arg)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        if self.https:
            options.add_argument("--ignore-certificate-errors")
        options.set_capability("goog:loggingPrefs", {"performance": "ALL"})
        # Chromium's and chromedriver's own files go to the scratch directory.
        env = dict(os.environ, HOME=home, TMPDIR=home)
        self.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver", env=env), options=options)
        self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": SOCKET_RECORDER})

    def page_url(self, query=""):
        return "%s://127.0.0.1:%d/%s" % ("https" if self.https else "http", self.web_port, query)

    def load(self, query=""):
        self.driver.get(self.page_url(query))

    def rows(self):
        return self.driver.execute_script(SCREEN_ROWS)

    def screen(self):
        return "\n".join(self.rows())

    def wait_for(self, text, gone=None, timeout=30):
        """Waits until `text` is on the screen and `gone` is not."""
        def shown():
            screen = self.screen()
            return text in screen and (gone is None or gone not in screen)
        try:
            wait_until(shown, timeout, repr(text))
        except AssertionError:
            raise AssertionError("%r (without %r) never came; the screen:\n%s" % (text, gone, self.screen()))

    def status(self):
        return self.driver.execute_script(
            "const s = document.getElementById('status');"
            "return s.classList.contains('hidden') ? '' : s.textContent")

    def door_pid(self):
        if command_name(self.listener.pid) == "ostlin":
            return self.listener.pid
        return descendant_named(self.listener.pid, "ostlin")

    def await_key_wait(self):
        wait_until(lambda: self.door_pid() and process_state(self.door_pid()) == "S", 30, "the door's key wait")

    def key(self, keys, then, gone=None):
        """Types keys once the door sleeps in its key wait, then waits for
        `then` on the screen and `gone` off it."""
        from selenium.webdriver.common.action_chains import ActionChains
        self.await_key_wait()
        ActionChains(self.driver).send_keys(keys).perform()
        self.wait_for(then, gone)

    def sockets(self):
        return self.driver.execute_script("return window.recordedSockets")

    def network_log(self, method):
        """The parameters of each event `method` in the browser's network log
        since the last call."""
        found = []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == method:
                found.append(message["params"])
        return found

    def sent_frame_opcodes(self):
        """The opcode of every WebSocket frame the browser sent."""
        return [params["response"]["opcode"] for params in self.network_log("Network.webSocketFrameSent")]

    def host_player(self):
        return subprocess.run([HOST_BINARY, "player", self.root, "1"], check=True, capture_output=True,
                              text=True).stdout

    def gems(self):
        return int(re.search(r"^  gems +(\d+)$", self.host_player(), re.M).group(1))

    def written_back(self):
        return os.stat(self.player_file).st_mtime > 946684800

    def session_log(self):
        try:
            with open(os.path.join(self.court, "OSTLIN.LOG"), "rb") as f:
                return f.read().decode("latin-1")
        except FileNotFoundError:
            return ""

    def wait_for_log(self, ending, timeout=30):
        wait_until(lambda: self.session_log().endswith(ending), timeout,
                   "OSTLIN.LOG to end with %r (it holds %r)" % (ending, self.session_log()))

    def accept_peer(self):
        """The page's connection to the peer socket, through websockify."""
        self.peer.settimeout(30)
        connection, _ = self.peer.accept()
        connection.settimeout(30)
        self.peer_connections.append(connection)
        return connection

    def close(self):
        for connection in self.peer_connections:
            connection.close()
        if self.peer is not None:
            self.peer.close()
        if self.driver is not None:
            try:
                self.driver.quit()
            except Exception:
                pass
            self.driver = None
        for process in self.processes:
            try:
                os.killpg(process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            process.wait()
        self.processes = []
        shutil.rmtree(self.scratch, ignore_errors=True)
