// Ostlin's Court in a browser: an 80 x 25 terminal (xterm.js) whose bytes
// travel in binary WebSocket frames through websockify to the door's telnet
// socket. websockify only carries bytes, so this page is the door's telnet
// peer: it answers the door's opening at once (binary both ways, the
// door's echo and go-ahead suppression, its terminal type and window size)
// and refuses every other option.
'use strict';

(function () {
  const COLUMNS = 80;
  const ROWS = 25;
  const DEFAULT_TERMINAL_TYPE = 'xterm-256color';

  // The PC's 16 text-mode colours in ANSI order: black is black, and the
  // dim yellow is the PC's brown.
  const PC_COLOURS = {
    background: '#000000', foreground: '#aaaaaa', cursor: '#aaaaaa', cursorAccent: '#000000',
    black: '#000000', red: '#aa0000', green: '#00aa00', yellow: '#aa5500',
    blue: '#0000aa', magenta: '#aa00aa', cyan: '#00aaaa', white: '#aaaaaa',
    brightBlack: '#555555', brightRed: '#ff5555', brightGreen: '#55ff55', brightYellow: '#ffff55',
    brightBlue: '#5555ff', brightMagenta: '#ff55ff', brightCyan: '#55ffff', brightWhite: '#ffffff',
  };

  const IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;
  const BINARY = 0, ECHO = 1, SGA = 3, TIMING_MARK = 6, TTYPE = 24, NAWS = 31;
  const TTYPE_IS = 0, TTYPE_SEND = 1;
  // Options the page takes on when the door asks (DO), and options it lets
  // the door take on (WILL). A timing mark is answered every time it comes.
  const OURS = new Set([BINARY, TTYPE, NAWS]);
  const THEIRS = new Set([BINARY, ECHO, SGA]);
  // Longer subnegotiations are none the page needs; they are skipped.
  const MAX_SUBNEGOTIATION = 64;

  // The telnet side of the line: read() takes the door's bytes and returns
  // the data among them, answering negotiation through send(bytes).
  class TelnetReader {
    constructor(terminalType, send) {
      this.terminalType = terminalType;
      this.send = send;
      this.state = 'data';
      this.command = 0;
      this.sub = [];
      this.ours = new Set();
      this.theirs = new Set();
    }

    read(bytes) {
      const data = [];
      for (const byte of bytes) {
        switch (this.state) {
          case 'data':
            if (byte === IAC) this.state = 'iac'; else data.push(byte);
            break;
          case 'iac':
            this.state = 'data';
            if (byte === IAC) {
              data.push(IAC);
            } else if (byte >= WILL && byte <= DONT) {
              this.command = byte;
              this.state = 'option';
            } else if (byte === SB) {
              this.sub = [];
              this.state = 'sub';
            }
            break;
          case 'option':
            this.state = 'data';
            this.negotiate(this.command, byte);
            break;
          case 'sub':
            if (byte === IAC) this.state = 'sub-iac';
            else if (this.sub.length < MAX_SUBNEGOTIATION) this.sub.push(byte);
            break;
          case 'sub-iac':
            if (byte === SE) {
              this.state = 'data';
              this.subnegotiation(this.sub);
            } else {
              if (byte === IAC && this.sub.length < MAX_SUBNEGOTIATION) this.sub.push(IAC);
              this.state = 'sub';
            }
            break;
        }
      }
      return Uint8Array.from(data);
    }

    // Answers only a change of state, so neither side loops on the other's
    // answers.
    negotiate(command, option) {
      if (command === DO) {
        if (option === TIMING_MARK) {
          this.send([IAC, WILL, TIMING_MARK]);
        } else if (!OURS.has(option)) {
          this.send([IAC, WONT, option]);
        } else if (!this.ours.has(option)) {
          this.ours.add(option);
          this.send([IAC, WILL, option]);
          if (option === NAWS) this.sendWindowSize();
        }
      } else if (command === DONT) {
        if (this.ours.delete(option)) this.send([IAC, WONT, option]);
      } else if (command === WILL) {
        if (!THEIRS.has(option)) {
          this.send([IAC, DONT, option]);
        } else if (!this.theirs.has(option)) {
          this.theirs.add(option);
          this.send([IAC, DO, option]);
        }
      } else if (this.theirs.delete(option)) {
        this.send([IAC, DONT, option]);
      }
    }

    subnegotiation(sub) {
      if (sub[0] === TTYPE && sub[1] === TTYPE_SEND && this.ours.has(TTYPE)) {
        const name = Array.from(this.terminalType, (c) => c.charCodeAt(0));
        this.send([IAC, SB, TTYPE, TTYPE_IS, ...name, IAC, SE]);
      }
    }

    sendWindowSize() {
      this.send([IAC, SB, NAWS, 0, COLUMNS, 0, ROWS, IAC, SE]);
    }
  }

  // The caller's bytes for the wire: a data byte 255 goes out doubled.
  function escapeIac(bytes) {
    const out = [];
    for (const byte of bytes) {
      out.push(byte);
      if (byte === IAC) out.push(IAC);
    }
    return Uint8Array.from(out);
  }

  // The terminal type the page names to the door: ?terminal=NAME in the
  // page's address when it is a plausible name, else an xterm's.
  function terminalTypeOf(search) {
    const name = new URLSearchParams(search).get('terminal');
    return name !== null && /^[!-~]{1,40}$/.test(name) ? name : DEFAULT_TERMINAL_TYPE;
  }

  // Whether the door's bytes put a character on the screen. The terminal
  // probe the door sends before its first screen (a carriage return, a
  // zero-width no-break space and a position request) draws nothing, so
  // the caller is still looking at an empty screen after it.
  const ESCAPE_SEQUENCE = /\x1b(\[[0-?]*[ -\/]*)?[@-~]/g;
  const latin1 = new TextDecoder('latin1');
  function drawsText(bytes) {
    return /[!-~]/.test(latin1.decode(bytes).replace(ESCAPE_SEQUENCE, ''));
  }

  // The cursor keys move nothing on the door's screens: they are kept back.
  const CURSOR_KEY = /^\x1b[[O][A-D]$/;

  // The font size at which the 80 x 25 screen fills the window as far as
  // it can, found by measuring the screen at the current size.
  function fitFont(term, status) {
    const screen = term.element.querySelector('.xterm-screen');
    const width = window.innerWidth;
    const height = window.innerHeight - status.offsetHeight;
    const fits = () => screen.offsetWidth <= width && screen.offsetHeight <= height;
    let size = Math.max(4, Math.floor(term.options.fontSize * Math.min(width / screen.offsetWidth,
                                                                         height / screen.offsetHeight)));
    term.options.fontSize = size;
    while (!fits() && size > 4) term.options.fontSize = --size;
    while (size < 64) {
      term.options.fontSize = size + 1;
      if (!fits()) {
        term.options.fontSize = size;
        break;
      }
      size += 1;
    }
  }

  const status = document.getElementById('status');
  const term = new Terminal({
    cols: COLUMNS,
    rows: ROWS,
    scrollback: 0,
    fontFamily: '"DejaVu Sans Mono", "Liberation Mono", "Courier New", monospace',
    fontSize: 16,
    // The PC shows intensity as the bright colours alone, never as a bolder face.
    fontWeightBold: 'normal',
    theme: PC_COLOURS,
  });
  term.open(document.getElementById('screen'));
  fitFont(term, status);
  window.addEventListener('resize', () => fitFont(term, status));

  const address = new URL('websockify', window.location.href);
  address.protocol = window.location.protocol === 'https:' ? 'wss:' : 'ws:';
  const socket = new WebSocket(address.href, ['binary']);
  socket.binaryType = 'arraybuffer';
  const sendBytes = (bytes) => {
    if (socket.readyState === WebSocket.OPEN) socket.send(Uint8Array.from(bytes));
  };
  const telnet = new TelnetReader(terminalTypeOf(window.location.search), sendBytes);
  const encoder = new TextEncoder();
  let answered = false;
  let shown = false;

  socket.addEventListener('message', (event) => {
    const data = telnet.read(new Uint8Array(event.data));
    if (data.length === 0) return;
    answered = true;
    if (!shown && drawsText(data)) {
      shown = true;
      status.classList.add('hidden');
    }
    term.write(data);
  });
  socket.addEventListener('close', () => {
    status.textContent = answered ? 'The call has ended.' : 'The door could not be reached.';
    status.classList.remove('hidden');
    term.options.disableStdin = true;
  });
  term.onData((text) => {
    if (!CURSOR_KEY.test(text)) sendBytes(escapeIac(encoder.encode(text)));
  });
  term.focus();
})();
