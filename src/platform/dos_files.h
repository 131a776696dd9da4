// DOS file services on a POSIX host: DOS paths (drive letters, backslashes,
// case-blind names) resolved against host directories, the open modes the
// door uses, and DOS run-time error numbers for every failure.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "platform/directory_listings.h"

namespace ostlin {

// A failing file or text operation, carrying its DOS run-time error number
// (53 not found, 70 permission/sharing, 75 path/file access, 76 path not
// found, 61 disk full, 57 device I/O, 67 too many files, 64 bad file name,
// 62 input past end, 5 illegal function call, 6 overflow, ...).
class DosError : public std::exception {
public:
    explicit DosError(int number);
    int number() const { return number_; }
    const char* what() const noexcept override { return text_.c_str(); }

private:
    int number_;
    std::string text_;
};

// Maps an errno value to the DOS run-time error number.
int dosErrorFromErrno(int error);

// The DOS view of the file system: current drive, current directory per
// drive, and the drive map (drive X: is the host directory named by
// OSTLIN_DRIVE_X, or / when unset).
class DosFileSystem {
public:
    // The setting that maps drive `letter`: OSTLIN_DRIVE_<letter>, upper-cased.
    static std::string driveSettingName(char letter);
    // Current directory: the process's working directory.
    DosFileSystem();
    // Current directory given as a POSIX path (tests).
    explicit DosFileSystem(std::string currentPosixDir);

    // The POSIX path for a DOS path. Each component is matched against the
    // directory case-insensitively (an exact match first); a component that
    // matches nothing is kept as written, so new files get the name as given.
    // Each name's match is kept for the lifetime of this object (one
    // session), so a name is looked for in its directory once: a name not
    // matched before reads the directory, an open that may create (and a
    // rename's target) reads the last directory afresh, and each access below
    // that finds its path gone reads the directories on the way again and
    // tries once more.
    std::string resolve(std::string_view dosPath) const;

    // Find-first for normal files: directories and hidden files are absent.
    bool findFirst(std::string_view dosPath) const;
    void remove(std::string_view dosPath);                       // throws DosError
    // Atomic replace of `to` by `from`, then the directory flushed to the
    // disk so that the replace outlasts a crash. Throws DosError when the
    // rename fails; returns the DOS error number of a failed flush (the
    // rename stands).
    std::optional<int> rename(std::string_view from, std::string_view to);
    void selectDrive(char letter);                               // throws DosError
    void changeDirectory(std::string_view dosPath);              // throws DosError
    std::int64_t fileLength(std::string_view dosPath) const;     // throws DosError

    // The current directory as a POSIX path.
    const std::string& currentDirectory() const { return currentDir_; }

private:
    friend class DosFile;

    // A resolved path; settled when a failed access on it is the file
    // system's own answer, not one of names read earlier.
    struct Resolution {
        std::string path;
        bool settled;
    };
    // The path an access ran on and its errno (0: it worked).
    struct HostAccess {
        std::string path;
        int error;
    };
    // Which directories a resolution reads rather than take kept matches.
    enum class Look {
        Kept,       // only those whose match for the name is not kept
        FreshLast,  // the directory of the last component in any case
        Fresh,      // every directory on the way
    };

    std::string driveRoot(char letter) const;
    Resolution resolveNames(std::string_view dosPath, Look look) const;
    template <class Access>
    HostAccess access(std::string_view dosPath, Access tryPath, Look look = Look::Kept) const;

    std::string currentDir_;
    // The selected drive letter, or 0 while none has been selected (the
    // drive of a POSIX path: its root is /).
    char currentDrive_ = 0;
    mutable DirectoryListings listings_;
};

// One open file channel. Closed by its destructor.
class DosFile {
public:
    // The open modes of openShared.
    static constexpr int kBinaryRead = 2;
    static constexpr int kTextRead = 3;
    static constexpr int kTextWrite = 4;   // created or emptied
    static constexpr int kTextAppend = 5;  // created if missing
    static constexpr int kTextCreate = 6;  // created anew: a name already there is refused with 58
    static constexpr int kRecords = 1;     // any other value: fixed-length records

    DosFile() = default;
    DosFile(const DosFile&) = delete;
    DosFile& operator=(const DosFile&) = delete;
    DosFile(DosFile&& other) noexcept;
    DosFile& operator=(DosFile&& other) noexcept;
    ~DosFile();

    // Opens in shared mode. A file that another process holds under an
    // exclusive lock is refused with 70. Records mode opens for reading and
    // writing (a read-only file is refused) and creates a missing file.
    void open(const DosFileSystem& fs, std::string_view dosPath, int mode, int recordLength = 128);
    // The same for a file that must be a regular one, opened without waiting:
    // a FIFO, device, socket or directory is refused with 75 and never blocks
    // the caller (the sysop's tools on files they do not trust).
    void openRegular(const DosFileSystem& fs, std::string_view dosPath, int mode, int recordLength = 128);
    bool isOpen() const { return fd_ >= 0; }
    void close();

    // Text: one line without its CR LF (a lone LF or CR also ends a line; a
    // Ctrl-Z ends the file, as DOS text files may carry one). Lines longer
    // than a BASIC string (32767 bytes) are cut there.
    // Throws DosError(62) when already at the end of the file.
    std::string readLine();
    bool atEnd();
    void writeLine(std::string_view text);  // appends CR LF
    void write(std::string_view bytes);

    // Records, 1-based. readRecord returns false past the end of the file; a
    // partial last record is filled up with zero bytes.
    bool readRecord(int number, std::string& bytes);
    void writeRecord(int number, std::string_view bytes);
    int recordLength() const { return recordLength_; }

    std::int64_t length();
    // Cuts the file to `length` bytes.
    void truncate(std::int64_t length);
    // Flushes to the disk (fsync).
    void flushToDisk();

private:
    void openWith(const DosFileSystem& fs, std::string_view dosPath, int mode, int recordLength, bool regularOnly);
    bool fillBuffer();
    int fd_ = -1;
    int mode_ = 0;
    int recordLength_ = 128;
    std::string buffer_;  // text read-ahead
    std::size_t bufferPos_ = 0;
    bool endOfText_ = false;
};

}  // namespace ostlin
