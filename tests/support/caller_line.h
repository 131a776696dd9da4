// The caller's end of a line to the door: reads with timeouts, whole
// writes, and loopback TCP ports.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ostlin::test {

// Reads from `fd` until `needle` stands in `got` at or after `from`; returns
// where it starts, or npos when the peer closed or `timeoutMs` passed first.
// Everything read is appended to `got`.
std::size_t readUntilAt(int fd, std::string_view needle, std::string& got, std::size_t from, int timeoutMs);
// readUntilAt from the start of `got`: true when the needle arrived.
bool readUntil(int fd, std::string_view needle, std::string& got, int timeoutMs = 20'000);
// Reads until nothing has come for `quietMs`.
std::string readUntilQuiet(int fd, int quietMs = 300);
// Reads until the peer closes or `timeoutMs` passes.
std::string readToEnd(int fd, int timeoutMs = 20'000);
void writeBytes(int fd, std::string_view bytes);

// The caller's socket: a local one (a BBS that relays the caller, raw
// bytes), or a TCP connection (a caller from systemd or inetd, telnet).
enum class CallerSocket { Local, Tcp };
// A connected pair of that kind, close-on-exec: [0] the door's end, [1] the
// caller's. Throws when it cannot be made.
void callerSocketPair(CallerSocket kind, int fds[2]);

// How a TCP caller's socket is set before it connects: as loopback gives
// it, or like a caller across the internet, with segments of 1460 bytes and
// a 4 KB receive buffer.
enum class TcpCaller { Loopback, Internet };

// A connected loopback TCP pair, close-on-exec: [0] the door's end, [1] the
// caller's. False when it could not be made.
bool loopbackTcpPair(int fds[2], TcpCaller caller = TcpCaller::Loopback);
// A loopback port that was free a moment ago.
int freeLoopbackPort();
// Waits until something listens on the IPv4 port, without connecting to it.
bool waitUntilListening(int port, int timeoutMs = 20'000);
// Connects to 127.0.0.1:port, retrying while the door is not yet listening.
int connectLoopback(int port, int timeoutMs = 20'000, TcpCaller caller = TcpCaller::Loopback);

}  // namespace ostlin::test
