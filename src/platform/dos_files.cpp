// DOS file services on POSIX: path resolution with the drive map and
// case-blind names, the open modes with the sharing check, text lines,
// fixed-length records, and errno turned into DOS run-time error numbers.
#include "platform/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>
#include <vector>

namespace ostlin {

namespace {

constexpr std::size_t kMaxLine = 32767;
constexpr char kCtrlZ = 0x1A;

std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty() || dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

std::string parentOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string lastComponent(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Gone, as a stale name would leave it: worth one look with fresh names.
bool isGone(int error) { return error == ENOENT || error == ENOTDIR; }

// Hidden files (a leading dot) are not normal files.
bool isNormalName(const std::string& name) { return !name.empty() && name.front() != '.'; }

// Whether a normal file of `dir` matches the wildcard `pattern`, letter case
// ignored; returns the errno of a directory that cannot be read, else 0.
int findMatchingFile(const std::string& dir, const std::string& pattern, bool& found) {
    DIR* handle = ::opendir(dir.c_str());
    if (handle == nullptr) return errno;
    while (const dirent* entry = ::readdir(handle)) {
        struct stat st {};
        const std::string name = entry->d_name;
        if (::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0 && isNormalName(name) &&
            ::stat(joinPath(dir, name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            found = true;
            break;
        }
    }
    ::closedir(handle);
    return 0;
}

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char upperLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

[[noreturn]] void throwErrno() { throw DosError(dosErrorFromErrno(errno)); }

// A missing file is 53, but a missing directory on the way to it is 76.
[[noreturn]] void throwOpenError(int error, const std::string& path) {
    if (error == ENOENT) {
        struct stat st {};
        const std::string parent = parentOf(path);
        if (::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) throw DosError(76);
    }
    throw DosError(dosErrorFromErrno(error));
}

// The errno of a failed flush of the directory holding `path`, or 0.
int syncDirectoryOf(const std::string& path) {
    const int fd = ::open(parentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int error = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    return error;
}

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            throwErrno();
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace

DosError::DosError(int number) : number_(number), text_("DOS run-time error " + std::to_string(number)) {}

int dosErrorFromErrno(int error) {
    switch (error) {
        case ENOENT: return 53;
        case EACCES:
        case EPERM:
        case EROFS:
        case ETXTBSY:
        case EWOULDBLOCK: return 70;
        case EISDIR: return 75;
        case ENOTDIR:
        case ELOOP: return 76;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return 61;
        case EIO: return 57;
        case EMFILE:
        case ENFILE: return 67;
        case ENAMETOOLONG:
        case EINVAL: return 64;
        case EEXIST: return 58;
        case EBADF: return 52;
        case EXDEV: return 74;
        case ENXIO:
        case ENODEV:
        case ENOMEDIUM: return 71;
        default: return 75;
    }
}

DosFileSystem::DosFileSystem() {
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr && errno == ERANGE) buffer.resize(buffer.size() * 2);
    currentDir_ = buffer.data();
}

DosFileSystem::DosFileSystem(std::string currentPosixDir) : currentDir_(std::move(currentPosixDir)) {}

std::string DosFileSystem::driveSettingName(char letter) { return std::string("OSTLIN_DRIVE_") + upperLetter(letter); }

std::string DosFileSystem::driveRoot(char letter) const {
    if (letter == 0) return "/";
    const std::string name = driveSettingName(letter);
    const char* value = std::getenv(name.c_str());
    if (value == nullptr || *value == '\0') return "/";
    // A setting written with a closing slash names the same directory; kept,
    // the slash would make ".." on that drive stay where it is.
    std::string root = value;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    return root;
}

std::string DosFileSystem::resolve(std::string_view dosPath) const { return resolveNames(dosPath, Look::Kept).path; }

DosFileSystem::Resolution DosFileSystem::resolveNames(std::string_view dosPath, Look look) const {
    char drive = 0;
    if (dosPath.size() >= 2 && dosPath[1] == ':' && isLetter(dosPath[0])) {
        drive = upperLetter(dosPath[0]);
        dosPath.remove_prefix(2);
    }
    std::string rest(dosPath);
    std::replace(rest.begin(), rest.end(), '\\', '/');

    std::string path;
    if (!rest.empty() && rest.front() == '/') {
        path = driveRoot(drive != 0 ? drive : currentDrive_);
    } else if (drive != 0 && drive != currentDrive_) {
        path = driveRoot(drive);
    } else {
        path = currentDir_;
    }

    std::vector<std::string> components;
    for (std::size_t pos = 0; pos <= rest.size();) {
        const auto next = std::min(rest.find('/', pos), rest.size());
        std::string component = rest.substr(pos, next - pos);
        pos = next + 1;
        if (!component.empty() && component != ".") components.push_back(std::move(component));
    }

    using Answer = DirectoryListings::Answer;
    bool remembered = false;
    Answer last = Answer::ReadNow;
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (components[i] == "..") {
            path = parentOf(path);
            continue;
        }
        const bool reread = look == Look::Fresh || (look == Look::FreshLast && i + 1 == components.size());
        path = joinPath(path, listings_.match(path, components[i], reread, last));
        remembered = remembered || last == Answer::Remembered;
    }
    // The last directory read just now was there, so what it says of the
    // last component is current; otherwise a remembered name may be out of
    // date.
    return {path, !remembered || last == Answer::ReadNow};
}

// Runs tryPath (which returns 0 or the errno of its failure) on the host path
// of dosPath, resolved as `look` asks. When it finds the path gone and that
// path came from names matched earlier, the directories on the way are read
// again and, when they now give another path, tryPath runs once more on it.
template <class Access>
DosFileSystem::HostAccess DosFileSystem::access(std::string_view dosPath, Access tryPath, Look look) const {
    const Resolution first = resolveNames(dosPath, look);
    const int error = tryPath(first.path);
    if (!isGone(error) || first.settled) return {first.path, error};
    std::string again = resolveNames(dosPath, Look::Fresh).path;
    if (again == first.path) return {first.path, error};
    const int retried = tryPath(again);
    return {std::move(again), retried};
}

bool DosFileSystem::findFirst(std::string_view dosPath) const {
    bool found = false;
    access(dosPath, [&](const std::string& path) {
        found = false;
        const std::string name = lastComponent(path);
        if (name.find_first_of("*?") != std::string::npos) return findMatchingFile(parentOf(path), name, found);
        if (!isNormalName(name)) return 0;
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) return errno;
        found = S_ISREG(st.st_mode);
        return 0;
    });
    return found;
}

void DosFileSystem::remove(std::string_view dosPath) {
    const HostAccess removed =
        access(dosPath, [](const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : errno; });
    if (removed.error != 0) throwOpenError(removed.error, removed.path);
    listings_.drop(parentOf(removed.path), lastComponent(removed.path));
}

std::optional<int> DosFileSystem::rename(std::string_view from, std::string_view to) {
    // Another node may have renamed the target in other letters since the
    // session matched it: the name to replace is looked for as it is now.
    Resolution source = resolveNames(from, Look::Kept);
    Resolution target = resolveNames(to, Look::FreshLast);
    const auto attempt = [&] { return ::rename(source.path.c_str(), target.path.c_str()) == 0 ? 0 : errno; };
    int error = attempt();
    if (isGone(error) && !(source.settled && target.settled)) {
        Resolution freshSource = resolveNames(from, Look::Fresh);
        Resolution freshTarget = resolveNames(to, Look::Fresh);
        if (freshSource.path != source.path || freshTarget.path != target.path) {
            source = std::move(freshSource);
            target = std::move(freshTarget);
            error = attempt();
        }
    }
    if (error != 0) throwOpenError(error, source.path);
    listings_.drop(parentOf(source.path), lastComponent(source.path));
    listings_.add(parentOf(target.path), lastComponent(target.path));
    const int flushError = syncDirectoryOf(target.path);
    if (flushError != 0) return dosErrorFromErrno(flushError);
    return std::nullopt;
}

void DosFileSystem::selectDrive(char letter) {
    // A POSIX path names no drive: its first character selects nothing.
    if (!isLetter(letter)) return;
    const std::string root = driveRoot(letter);
    struct stat st {};
    if (::stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) throw DosError(68);
    if (upperLetter(letter) != currentDrive_) {
        currentDrive_ = upperLetter(letter);
        currentDir_ = root;
    }
}

void DosFileSystem::changeDirectory(std::string_view dosPath) {
    const HostAccess found = access(dosPath, [](const std::string& path) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) return errno;
        return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    });
    if (found.error != 0) throw DosError(76);
    currentDir_ = found.path;
}

std::int64_t DosFileSystem::fileLength(std::string_view dosPath) const {
    struct stat st {};
    const HostAccess found =
        access(dosPath, [&](const std::string& path) { return ::stat(path.c_str(), &st) == 0 ? 0 : errno; });
    if (found.error != 0) throwOpenError(found.error, found.path);
    return st.st_size;
}

DosFile::DosFile(DosFile&& other) noexcept { *this = std::move(other); }

DosFile& DosFile::operator=(DosFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        mode_ = other.mode_;
        recordLength_ = other.recordLength_;
        buffer_ = std::move(other.buffer_);
        bufferPos_ = other.bufferPos_;
        endOfText_ = other.endOfText_;
    }
    return *this;
}

DosFile::~DosFile() {
    if (fd_ >= 0) ::close(fd_);
}

void DosFile::open(const DosFileSystem& fs, std::string_view dosPath, int mode, int recordLength) {
    openWith(fs, dosPath, mode, recordLength, false);
}

void DosFile::openRegular(const DosFileSystem& fs, std::string_view dosPath, int mode, int recordLength) {
    openWith(fs, dosPath, mode, recordLength, true);
}

void DosFile::openWith(const DosFileSystem& fs, std::string_view dosPath, int mode, int recordLength,
                       bool regularOnly) {
    close();
    int flags = 0;
    switch (mode) {
        case kBinaryRead:
        case kTextRead: flags = O_RDONLY; break;
        case kTextWrite: flags = O_WRONLY | O_CREAT; break;
        case kTextAppend: flags = O_WRONLY | O_CREAT | O_APPEND; break;
        default: flags = O_RDWR | O_CREAT; break;
    }
    // Non-blocking, an open of a FIFO returns at once instead of waiting for
    // a writer; it is refused below.
    if (regularOnly) flags |= O_NONBLOCK;
    int fd = -1;
    // An open that may create looks at the directory as it is now: another
    // node may have renamed the file in other letters, and a kept name would
    // make a second file beside it.
    const auto look = (flags & O_CREAT) != 0 ? DosFileSystem::Look::FreshLast : DosFileSystem::Look::Kept;
    const DosFileSystem::HostAccess opened = fs.access(
        dosPath,
        [&](const std::string& path) {
            fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
            return fd < 0 ? errno : 0;
        },
        look);
    if (fd < 0) throwOpenError(opened.error, opened.path);
    // A file this open created is in its directory from now on.
    fs.listings_.add(parentOf(opened.path), lastComponent(opened.path));

    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || (regularOnly && !S_ISREG(st.st_mode))) {
        ::close(fd);
        throw DosError(75);
    }
    // Sharing: a file another process holds exclusively is refused. The
    // probe lock is dropped at once; the door itself never locks.
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        throw DosError(error == EWOULDBLOCK ? 70 : dosErrorFromErrno(error));
    }
    ::flock(fd, LOCK_UN);
    if (mode == kTextWrite && ::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        throw DosError(dosErrorFromErrno(error));
    }
    fd_ = fd;
    mode_ = mode;
    recordLength_ = recordLength > 0 ? recordLength : 128;
    buffer_.clear();
    bufferPos_ = 0;
    endOfText_ = false;
}

void DosFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool DosFile::fillBuffer() {
    if (endOfText_) return false;
    if (bufferPos_ < buffer_.size()) return true;
    if (fd_ < 0) throw DosError(52);
    buffer_.resize(4096);
    ssize_t n;
    do {
        n = ::read(fd_, buffer_.data(), buffer_.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0) throwErrno();
    buffer_.resize(static_cast<std::size_t>(n));
    bufferPos_ = 0;
    if (n == 0) endOfText_ = true;
    return n > 0;
}

bool DosFile::atEnd() {
    if (!fillBuffer()) return true;
    if (mode_ != kBinaryRead && buffer_[bufferPos_] == kCtrlZ) endOfText_ = true;
    return endOfText_;
}

std::string DosFile::readLine() {
    if (atEnd()) throw DosError(62);
    std::string line;
    while (fillBuffer()) {
        const char c = buffer_[bufferPos_];
        if (c == kCtrlZ && mode_ != kBinaryRead) {
            endOfText_ = true;
            break;
        }
        ++bufferPos_;
        if (c == '\n') break;
        if (c == '\r') {
            if (fillBuffer() && buffer_[bufferPos_] == '\n') ++bufferPos_;
            break;
        }
        if (line.size() < kMaxLine) line += c;
    }
    return line;
}

void DosFile::writeLine(std::string_view text) {
    std::string bytes(text);
    bytes += "\r\n";
    write(bytes);
}

void DosFile::write(std::string_view bytes) {
    if (fd_ < 0) throw DosError(52);
    writeAll(fd_, bytes);
}

bool DosFile::readRecord(int number, std::string& bytes) {
    if (fd_ < 0) throw DosError(52);
    if (number < 1) throw DosError(63);
    const off_t offset = static_cast<off_t>(number - 1) * recordLength_;
    std::string record(static_cast<std::size_t>(recordLength_), '\0');
    std::size_t done = 0;
    while (done < record.size()) {
        const ssize_t n = ::pread(fd_, record.data() + done, record.size() - done, offset + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            throwErrno();
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    // Nothing at all to read: the record lies past the end of the file.
    if (done == 0) return false;
    bytes = std::move(record);
    return true;
}

void DosFile::writeRecord(int number, std::string_view bytes) {
    if (fd_ < 0) throw DosError(52);
    if (number < 1) throw DosError(63);
    std::string record(bytes.substr(0, std::min(bytes.size(), static_cast<std::size_t>(recordLength_))));
    record.resize(static_cast<std::size_t>(recordLength_), '\0');
    const off_t offset = static_cast<off_t>(number - 1) * recordLength_;
    std::size_t done = 0;
    while (done < record.size()) {
        const ssize_t n = ::pwrite(fd_, record.data() + done, record.size() - done, offset + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            throwErrno();
        }
        done += static_cast<std::size_t>(n);
    }
}

std::int64_t DosFile::length() {
    if (fd_ < 0) throw DosError(52);
    struct stat st {};
    if (::fstat(fd_, &st) != 0) throwErrno();
    return st.st_size;
}

void DosFile::truncate(std::int64_t length) {
    if (fd_ < 0) throw DosError(52);
    if (::ftruncate(fd_, static_cast<off_t>(length)) != 0) throwErrno();
}

void DosFile::flushToDisk() {
    if (fd_ < 0) throw DosError(52);
    if (::fsync(fd_) != 0 && errno != EINVAL) throwErrno();
}

}  // namespace ostlin
