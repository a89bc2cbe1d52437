// Reading documents from files for the safe reader: regular files only, bounded, never waiting.

#include "FileNameBytes.h"
#include "SafeDocumentReader.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SafeDocumentReader
{
bool readRegularFile (const juce::File& file, juce::MemoryBlock& bytes)
{
    bytes.reset();

    // Opened without waiting (a named pipe would block until a writer came), then refused
    // unless it is a regular file: the type is checked on what was opened, not on the name.
    const auto fd = ::open (bytesOfPath (file.getFullPathName()).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

    if (fd < 0)
        return false;

    struct stat info
    {
    };
    auto ok = ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && info.st_size <= (off_t) maxDocumentBytes;

    // Read one byte past the size it had when opened, so that a file that grows while it is
    // read (past the limit, or at all: a read of a file being rewritten) is refused too.
    if (ok)
    {
        bytes.setSize ((size_t) info.st_size + 1);
        size_t total = 0;

        while (total < bytes.getSize())
        {
            const auto n = ::read (fd, static_cast<char*> (bytes.getData()) + total, bytes.getSize() - total);

            if (n < 0 && errno == EINTR)
                continue;

            if (n <= 0)
            {
                ok = n == 0;
                break;
            }

            total += (size_t) n;
        }

        ok = ok && total <= (size_t) info.st_size;
        bytes.setSize (ok ? total : 0);
    }

    ::close (fd);
    return ok;
}

std::unique_ptr<juce::XmlElement> parseXml (const juce::File& file)
{
    juce::MemoryBlock bytes;
    return readRegularFile (file, bytes) ? parseXml (bytes.getData(), bytes.getSize()) : nullptr;
}
} // namespace SafeDocumentReader
