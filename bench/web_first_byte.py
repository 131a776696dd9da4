#!/usr/bin/python3
"""Times a browser caller's wait for the first screen: from the moment the
page's WebSocket opens to the arrival of the first byte of the title, in a
real headless Chromium through websockify, for the page as shipped and for
a page that speaks no telnet (it shows the door's bytes and sends keys, and
answers nothing), with the door on listen: and behind the systemd pair
(descriptor 3).

    /usr/bin/python3 bench/web_first_byte.py BUILD_DIR [RUNS]

BUILD_DIR holds ostlin, ostlin-host and the built page (web/); RUNS (5 by
default) calls are made for each of the four cases, each by a fresh browser
to a fresh door, and the median, least and most are printed in ms.
"""
import os
import shutil
import statistics
import sys
import tempfile

build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build-release")
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
source = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
os.environ.update(OSTLIN_BINARY=os.path.join(build, "ostlin"), OSTLIN_HOST_BINARY=os.path.join(build, "ostlin-host"),
                  OSTLIN_WEB_DIR=os.path.join(build, "web"), OSTLIN_SOURCE_DIR=source)
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(source, "tests", "support"))
import web_caller  # noqa: E402

# The title's first words, before its first colour change.
TITLE = b"Ostlin's Court "

# The shipped page's terminal and socket, without its telnet reader.
NO_TELNET_SCRIPT = """'use strict';
const term = new Terminal({cols: 80, rows: 25});
term.open(document.getElementById('screen'));
const socket = new WebSocket(new URL('websockify', location.href).href.replace(/^http/, 'ws'), ['binary']);
socket.binaryType = 'arraybuffer';
socket.addEventListener('message', (event) => term.write(new Uint8Array(event.data)));
const encoder = new TextEncoder();
term.onData((text) => { if (socket.readyState === WebSocket.OPEN) socket.send(encoder.encode(text)); });
"""


def no_telnet_page(scratch):
    page = os.path.join(scratch, "web")
    os.mkdir(page)
    for name in ("index.html", "ostlin-web.css"):
        shutil.copy(os.path.join(build, "web", name), page)
    os.symlink(os.path.join(build, "web", "node_modules"), os.path.join(page, "node_modules"))
    with open(os.path.join(page, "ostlin-web.js"), "w") as f:
        f.write(NO_TELNET_SCRIPT)
    return page


# Milliseconds from the socket's opening to the message that brought the
# title's first byte.
def first_title_byte_ms(recipe, web_dir):
    call = web_caller.WebCall(recipe, web_dir=web_dir)
    try:
        call.load()
        call.wait_for("Ostlin's Court v2.0")
        record = call.sockets()[0]
        stream = b"".join(bytes(data) for _, data in record["messages"])
        first = stream.find(TITLE)
        if first < 0:
            raise AssertionError("the title's bytes never came")
        end = 0
        for at, data in record["messages"]:
            end += len(data)
            if end > first:
                return at - record["opened"]
    finally:
        call.close()


def main():
    missing = web_caller.missing_prerequisites()
    if missing:
        sys.exit("web_first_byte: missing " + ", ".join(missing))
    scratch = tempfile.mkdtemp(prefix="ostlin-wb-", dir="/tmp")
    try:
        pages = {"shipped page": web_caller.WEB_DIR, "no telnet": no_telnet_page(scratch)}
        print("WebSocket open to the title's first byte, ms (median, least, most of %d)" % runs)
        for recipe, name in (("listen", "listen:"), ("systemd", "fd:3 (systemd pair)")):
            for page, web_dir in pages.items():
                times = [first_title_byte_ms(recipe, web_dir) for _ in range(runs)]
                print("  %-20s %-13s %7.0f %7.0f %7.0f" % (name, page, statistics.median(times), min(times),
                                                           max(times)))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
