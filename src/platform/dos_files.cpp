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

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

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

// The entry of `dir` that `name` stands for: the exact name if it exists,
// else the first case-blind match in name order, else `name` itself.
std::string matchComponent(const std::string& dir, const std::string& name) {
    struct stat st {};
    const std::string exact = joinPath(dir, name);
    if (::lstat(exact.c_str(), &st) == 0) return name;
    DIR* handle = ::opendir(dir.c_str());
    if (handle == nullptr) return name;
    std::vector<std::string> matches;
    while (const dirent* entry = ::readdir(handle)) {
        if (equalsIgnoringCase(entry->d_name, name)) matches.emplace_back(entry->d_name);
    }
    ::closedir(handle);
    if (matches.empty()) return name;
    return *std::min_element(matches.begin(), matches.end());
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

std::string DosFileSystem::driveRoot(char letter) const {
    if (letter == 0) return "/";
    const std::string name = std::string("OSTLIN_DRIVE_") + upperLetter(letter);
    const char* value = std::getenv(name.c_str());
    if (value == nullptr || *value == '\0') return "/";
    // A setting written with a closing slash names the same directory; kept,
    // the slash would make ".." on that drive stay where it is.
    std::string root = value;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    return root;
}

std::string DosFileSystem::resolve(std::string_view dosPath) const {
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

    std::size_t pos = 0;
    while (pos <= rest.size()) {
        const auto next = std::min(rest.find('/', pos), rest.size());
        const std::string component = rest.substr(pos, next - pos);
        pos = next + 1;
        if (component.empty() || component == ".") continue;
        if (component == "..") {
            path = parentOf(path);
            continue;
        }
        path = joinPath(path, matchComponent(path, component));
    }
    return path;
}

bool DosFileSystem::findFirst(std::string_view dosPath) const {
    const std::string path = resolve(dosPath);
    const std::string name = lastComponent(path);
    const auto isNormalFile = [](const std::string& full, const std::string& entry) {
        struct stat st {};
        return !entry.empty() && entry.front() != '.' && ::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    };
    if (name.find_first_of("*?") == std::string::npos) return isNormalFile(path, name);

    // Wildcards in the last component: any normal file of the directory that
    // matches, letter case ignored.
    const std::string dir = parentOf(path);
    DIR* handle = ::opendir(dir.c_str());
    if (handle == nullptr) return false;
    bool found = false;
    while (const dirent* entry = ::readdir(handle)) {
        if (::fnmatch(name.c_str(), entry->d_name, FNM_CASEFOLD) == 0 &&
            isNormalFile(joinPath(dir, entry->d_name), entry->d_name)) {
            found = true;
            break;
        }
    }
    ::closedir(handle);
    return found;
}

void DosFileSystem::remove(std::string_view dosPath) {
    const std::string path = resolve(dosPath);
    if (::unlink(path.c_str()) != 0) throwOpenError(errno, path);
}

std::optional<int> DosFileSystem::rename(std::string_view from, std::string_view to) {
    const std::string source = resolve(from);
    const std::string target = resolve(to);
    if (::rename(source.c_str(), target.c_str()) != 0) throwOpenError(errno, source);
    const int error = syncDirectoryOf(target);
    if (error != 0) return dosErrorFromErrno(error);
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
    const std::string path = resolve(dosPath);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) throw DosError(76);
    currentDir_ = path;
}

std::int64_t DosFileSystem::fileLength(std::string_view dosPath) const {
    const std::string path = resolve(dosPath);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) throwOpenError(errno, path);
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
    close();
    const std::string path = fs.resolve(dosPath);
    int flags = 0;
    switch (mode) {
        case kBinaryRead:
        case kTextRead: flags = O_RDONLY; break;
        case kTextWrite: flags = O_WRONLY | O_CREAT; break;
        case kTextAppend: flags = O_WRONLY | O_CREAT | O_APPEND; break;
        default: flags = O_RDWR | O_CREAT; break;
    }
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) throwOpenError(errno, path);

    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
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
    if (offset >= length()) return false;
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
