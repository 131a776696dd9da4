// The node's lock and the refusal of a second door on a node in use. The
// refusal writes nothing but its error-log line: the host's files belong to
// the session that holds the node.
#include "door/node_claim.h"

#include <cerrno>
#include <system_error>

#include "door/error_log.h"
#include "door/session_failure.h"
#include "door/node_files.h"
#include "session/basic_text.h"
#include "term/local_writer.h"

namespace ostlin {

namespace {

std::string nodeInUseMessage(int node) {
    return "Node " + std::to_string(node) + " is in use by another session, Terminating...";
}

// The drop file's line settings (port, rates, FOSSIL), read without waiting
// and without retries; false when it cannot be read as a whole.
bool readLineSettings(Session& s) {
    try {
        DosFile file;
        file.open(s.dos, rtrim(s.ctx.hostDir) + dropFileName(s.ctx.node), DosFile::kTextRead);
        for (int number = 1; number <= kDropFileLines; ++number) applyDropLine(s.ctx, number, file.readLine());
        return true;
    } catch (const DosError&) {
        return false;
    }
}

// The line to the caller, when the drop file names a line that opens at
// once; a line the door would have to wait on (a listen: endpoint) is left
// alone, since its caller, if any comes, is nobody's yet.
void tellCaller(Session& s, const std::string& line) {
    if (!readLineSettings(s) || s.ctx.commPort == 0) return;
    SerialDriver& driver = s.platform.serial();
    if (!driver.openNotice(s.ctx.commPort).empty()) return;
    const std::int32_t rate = s.ctx.lockedBaud > 0 ? s.ctx.lockedBaud : s.ctx.baud;
    int irq = s.ctx.irq;
    if (!driver.open(s.ctx.commPort, irq, 8, 0, s.ctx.fossil && rate > 38400 ? 0 : rate, 0, s.ctx.fossil)) return;
    driver.send(line + "\r\n");
    driver.flush();
    driver.close();
}

[[noreturn]] void refuseNodeInUse(Session& s) {
    const std::string message = nodeInUseMessage(s.ctx.node);
    s.outcome.ending = SessionEnding::Error;
    s.outcome.errorMessage = message;
    appendToErrorLog(s, message);
    s.term.writer.attribute = 7;
    clearWindow(s);
    localWrite(s, message + s.ctx.crlf);
    s.platform.console().present(s.platform.video());
    tellCaller(s, message);
    throw NodeInUse{};
}

}  // namespace

std::string nodeLockFileName(int node) { return "OSTLIN" + std::to_string(node) + ".LCK"; }

void claimNode(Session& s) {
    // The name is the module's own and always written as it stands, so only
    // the directory is looked up regardless of case.
    const std::string path = s.dos.resolve(s.ctx.moduleDir) + "/" + nodeLockFileName(s.ctx.node);
    const int error = s.platform.lockNode(path);
    if (error == 0) return;
    if (error == EAGAIN) refuseNodeInUse(s);
    const std::string why =
        error == EPERM ? "not a regular file of the door's own user" : std::generic_category().message(error);
    failSession(s, path + " cannot be locked (" + why + "), Terminating...", SaveCode::Discard);
}

}  // namespace ostlin
