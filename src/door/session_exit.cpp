// The session exit: write-back on a saving exit, back to the host's
// directory, the serial channel and the local screen released.
#include "door/session_exit.h"

#include "session/basic_text.h"
#include "door/session_log.h"
#include "term/local_writer.h"
#include "term/serial_channel.h"

namespace ostlin {

namespace {

void returnToHostDirectory(Session& s) {
    const std::string hostDir = rtrim(s.ctx.hostDir);
    if (hostDir.empty()) return;
    try {
        s.dos.selectDrive(hostDir.front());
        s.dos.changeDirectory(hostDir.substr(0, hostDir.size() - 1));
    } catch (const DosError&) {
        // A host directory that has gone away leaves the directory as it is.
    }
}

}  // namespace

void endSession(Session& s, SaveCode code, std::span<const RecordWrite> alsoWrite) {
    // A failure inside the write-back ends the session from within it, by
    // this call again with SaveCode::Discard.
    s.ctx.ending = true;
    if (code == SaveCode::WriteBack) writeBack(s, alsoWrite);
    appendSessionLog(s);
    if (s.ctx.configLoaded) returnToHostDirectory(s);
    if (!s.ctx.local && s.ctx.channelOpened) serialClose(s);
    setWindow(s, 1, 1, 80, 25);
    s.term.writer.attribute = 7;
    clearWindow(s);
    throw SessionEnded{code};
}

}  // namespace ostlin
