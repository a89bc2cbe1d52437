// Reading documents from files for the safe reader: regular files only, bounded, never waiting.

#include "FileSystem.h"
#include "SafeDocumentReader.h"

namespace SafeDocumentReader
{
bool readRegularFile (const juce::File& file, juce::MemoryBlock& bytes)
{
    bytes.reset();

    // Opened without waiting (a named pipe would block until a writer came), then refused
    // unless it is a regular file: the type is checked on what was opened, not on the name.
    juce::String error;
    const auto opened = FileSystem::OpenFile::openToRead (file.getFullPathName(), error);

    if (opened == nullptr || opened->sizeWhenOpened() > (std::int64_t) maxDocumentBytes)
        return false;

    // Read one byte past the size it had when opened, so that a file that grows while it is
    // read (past the limit, or at all: a read of a file being rewritten) is refused too.
    const auto size = (size_t) opened->sizeWhenOpened();
    bytes.setSize (size + 1);
    size_t total = 0;
    auto ok = true;

    while (total < bytes.getSize())
    {
        const auto n = opened->read (static_cast<char*> (bytes.getData()) + total, bytes.getSize() - total);

        if (n <= 0)
        {
            ok = n == 0;
            break;
        }

        total += (size_t) n;
    }

    ok = ok && total <= size;
    bytes.setSize (ok ? total : 0);
    return ok;
}

std::unique_ptr<juce::XmlElement> parseXml (const juce::File& file)
{
    juce::MemoryBlock bytes;
    return readRegularFile (file, bytes) ? parseXml (bytes.getData(), bytes.getSize()) : nullptr;
}
} // namespace SafeDocumentReader
