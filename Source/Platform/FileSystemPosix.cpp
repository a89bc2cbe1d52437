// The file-system operations on Linux and other POSIX systems.

#include "FileSystem.h"

#include "State/FileNameBytes.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileSystem
{
namespace
{
juce::String openErrorText (int error)
{
    return error == ENOENT ? "no such file" : error == EACCES ? "permission denied" : juce::String (std::strerror (error));
}
} // namespace

NativePath nativePath (const juce::String& path) { return bytesOfPath (path); }

juce::String pathFromNative (const NativePath& path) { return pathFromBytes (path); }

juce::String separator() { return "/"; }

// Any failure of stat counts as missing, so a link whose target is gone and a path behind an
// unreadable folder both give Kind::missing.
Kind kindOf (const juce::String& path)
{
    struct stat info
    {
    };

    if (::stat (nativePath (path).c_str(), &info) != 0)
        return Kind::missing;

    return S_ISREG (info.st_mode) ? Kind::regularFile : S_ISDIR (info.st_mode) ? Kind::folder : Kind::other;
}

// lstat looks at the link itself, so a dangling link is still reported as a link although kindOf
// calls it missing.
bool isLink (const juce::String& path)
{
    struct stat info
    {
    };
    return ::lstat (nativePath (path).c_str(), &info) == 0 && S_ISLNK (info.st_mode);
}

juce::String realPath (const juce::String& path)
{
    // Given a null buffer, realpath allocates the result with malloc, so it has to be released
    // with free and not delete.
    std::unique_ptr<char, decltype (&std::free)> real (::realpath (nativePath (path).c_str(), nullptr), &std::free);
    return real == nullptr ? juce::String() : pathFromNative (real.get());
}

std::optional<Identity> identityOf (const juce::String& path)
{
    struct stat info
    {
    };

    if (::stat (nativePath (path).c_str(), &info) != 0)
        return {};

    // An inode number is unique only within its device, so both numbers are needed to tell two
    // files apart.
    return Identity { (std::uint64_t) info.st_dev, (std::uint64_t) info.st_ino };
}

bool listFolder (const juce::String& folder, size_t maxNames, std::vector<juce::String>& names)
{
    names.clear();

    struct CloseFolder
    {
        void operator() (DIR* d) const noexcept { ::closedir (d); }
    };

    std::unique_ptr<DIR, CloseFolder> dir (::opendir (nativePath (folder).c_str()));

    if (dir == nullptr)
        return false;

    while (names.size() < maxNames)
    {
        const auto* item = ::readdir (dir.get());

        if (item == nullptr)
            break;

        const std::string name (item->d_name);

        // The two dot entries are skipped before they are stored, so they do not count towards
        // maxNames.
        if (name != "." && name != "..")
            names.push_back (pathFromNative (name));
    }

    return true;
}

namespace
{
// OpenFile's constructor is private, so the members that call this pass a small function that may
// use it; the descriptor belongs to the OpenFile once make returns.
std::unique_ptr<OpenFile> openRegularFile (const juce::String& path, int flags, juce::String& error, OpenFile* (*make) (int, std::int64_t))
{
    // O_CLOEXEC keeps the descriptor out of programs started later. The mode 0666, reduced by the
    // process's umask, matters only when O_CREAT makes a new file.
    const auto fd = ::open (nativePath (path).c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);

    if (fd < 0)
    {
        error = openErrorText (errno);
        return {};
    }

    struct stat info
    {
    };

    if (::fstat (fd, &info) != 0 || !S_ISREG (info.st_mode))
    {
        ::close (fd);
        error = "not a regular file";
        return {};
    }

    // Waiting is refused at the open only; reads and writes of a regular file never wait anyway.
    ::fcntl (fd, F_SETFL, ::fcntl (fd, F_GETFL) & ~O_NONBLOCK);
    return std::unique_ptr<OpenFile> (make (fd, (std::int64_t) info.st_size));
}
} // namespace

std::unique_ptr<OpenFile> OpenFile::openToRead (const juce::String& path, juce::String& error)
{
    return openRegularFile (path, O_RDONLY, error, [] (int fd, std::int64_t size) { return new OpenFile (fd, size); });
}

std::unique_ptr<OpenFile> OpenFile::createToWrite (const juce::String& path, juce::String& error)
{
    // O_TRUNC is left out on purpose of the order below: the open alone leaves an existing file's
    // content intact until its type has been checked.
    auto file = openRegularFile (path, O_RDWR | O_CREAT, error, [] (int fd, std::int64_t size) { return new OpenFile (fd, size); });

    // Emptied only once known to be a regular file.
    if (file != nullptr && ::ftruncate ((int) file->handle, 0) != 0)
    {
        // The reason is taken before the return, because destroying file closes the descriptor and
        // may change errno.
        error = std::strerror (errno);
        return {};
    }

    // The size noted at the open is the old length: a 500-byte file would otherwise still report
    // 500 after being emptied.
    if (file != nullptr)
        file->size = 0;

    return file;
}

OpenFile::~OpenFile() { ::close ((int) handle); }

std::int64_t OpenFile::read (void* destination, std::size_t bytes) noexcept
{
    // A signal that interrupts the call before any byte arrives causes a retry, not an error. A
    // result smaller than bytes is passed on as it is, so callers loop when they need the full
    // amount.
    for (;;)
    {
        const auto n = ::read ((int) handle, destination, bytes);

        if (n >= 0 || errno != EINTR)
            return (std::int64_t) n;
    }
}

std::int64_t OpenFile::write (const void* source, std::size_t bytes) noexcept
{
    for (;;)
    {
        const auto n = ::write ((int) handle, source, bytes);

        if (n >= 0 || errno != EINTR)
            return (std::int64_t) n;
    }
}

std::int64_t OpenFile::seek (std::int64_t offset, int whence) noexcept { return (std::int64_t)::lseek ((int) handle, (off_t) offset, whence); }

juce::String writeNewFile (
    const juce::String& folder, const juce::String& prefix, const juce::String& suffix, const void* data, std::size_t size, juce::String& error)
{
    juce::Random random;

    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto path = folder + (folder.endsWith ("/") ? "" : "/") + prefix + juce::String::toHexString (random.nextInt64()) + suffix;
        const auto bytes = nativePath (path);
        // O_EXCL makes creation fail when the name is taken, so an existing file is never opened
        // or overwritten; a clash simply draws another random name.
        const auto fd = ::open (bytes.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);

        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;

            error = std::strerror (errno);
            return {};
        }

        std::size_t written = 0;

        while (written < size)
        {
            // A write may take only part of the data: if 4 of 10 bytes go out, the next call
            // starts at data + 4 and asks for 6. With size 0 the loop is skipped and an empty file
            // results.
            const auto n = ::write (fd, static_cast<const char*> (data) + written, size - written);

            if (n < 0 && errno == EINTR)
                continue;

            if (n <= 0)
                break;

            written += (std::size_t) n;
        }

        // Saved before close and unlink, which can both overwrite errno. EIO stands in when the
        // write stopped short without setting a reason.
        const auto failure = written == size ? 0 : (errno != 0 ? errno : EIO);
        // Some file systems report a failed write only at close, so its result counts as much as
        // that of the writes.
        const auto closeFailure = ::close (fd) != 0 ? errno : 0;

        if (failure != 0 || closeFailure != 0)
        {
            ::unlink (bytes.c_str());
            error = std::strerror (failure != 0 ? failure : closeFailure);
            return {};
        }

        return path;
    }

    error = std::strerror (EEXIST);
    return {};
}

bool replace (const juce::String& source, const juce::String& target, juce::String& error)
{
    // rename works only within one file system, so source should be created in the target's folder
    // or elsewhere on the same volume; otherwise the call fails and target stays as it was.
    if (::rename (nativePath (source).c_str(), nativePath (target).c_str()) == 0)
        return true;

    error = std::strerror (errno);
    return false;
}

bool remove (const juce::String& path, juce::String& error)
{
    if (::unlink (nativePath (path).c_str()) == 0)
        return true;

    error = std::strerror (errno);
    return false;
}

void removeNative (const NativeChar* path) noexcept { ::unlink (path); }

// Call this straight after the failure, since any later library call may change errno.
juce::String lastErrorText() { return std::strerror (errno); }
} // namespace FileSystem
