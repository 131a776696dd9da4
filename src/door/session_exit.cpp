// The session exit: write-back on a saving exit, back to the host's
// directory, the serial channel and the local screen released.
#include "door/session_exit.h"

#include "session/basic_text.h"
#include "door/node_files.h"
#include "door/player_file.h"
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

// The host finds no half-done write-back beside its files.
void discardPreparedFile(Session& s, const std::string& path) {
    try {
        s.dos.remove(path);
    } catch (const DosError&) {
        // Left behind; the next saving exit writes over it.
    }
}

}  // namespace

void endSession(Session& s, SaveCode code) {
    const bool firstCall = s.ctx.exiting == 0;
    s.ctx.exiting = 1;
    // The player and the drop file go back together: a drop file that cannot
    // be written ends the exit before PLAYER.DAT changes.
    if (code == SaveCode::WriteBack && firstCall) {
        const std::string preparedDropFile = prepareDropFile(s);
        try {
            savePlayer(s);
        } catch (const SessionEnded&) {
            discardPreparedFile(s, preparedDropFile);
            throw;
        }
        replaceDropFile(s, preparedDropFile);
    }
    appendSessionLog(s);
    if (s.ctx.configLoaded == 1) returnToHostDirectory(s);
    if (s.ctx.local != 1 && s.ctx.channelOpened == 1) serialClose(s);
    setWindow(s, 1, 1, 80, 25);
    s.term.writer.attribute = 7;
    clearWindow(s);
    throw SessionEnded{code};
}

}  // namespace ostlin
