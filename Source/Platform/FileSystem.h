#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The file-system operations the plug-in and the renderer need beyond the framework's, with one
// meaning on every platform: FileSystemPosix.cpp implements them for Linux, FileSystemWindows.cpp
// for Windows (with the wide-character calls, so that a name never passes through a code page).
// Paths are the framework's strings; on Linux a name's bytes that are not UTF-8 travel in them as
// FileNameBytes.h describes. Where an operation fails, error receives the reason in words.
namespace FileSystem
{
#if defined(_WIN32)
using NativeChar = wchar_t;
#else
using NativeChar = char;
#endif
using NativePath = std::basic_string<NativeChar>;

// A path as the system's calls take it, and back.
NativePath nativePath (const juce::String& path);
juce::String pathFromNative (const NativePath& path);

// The separator between a folder and a name in this system's paths.
juce::String separator();

// What a path names, following links; and whether the path itself is a link.
enum class Kind
{
    missing,
    regularFile,
    folder,
    other
};
Kind kindOf (const juce::String& path);
bool isLink (const juce::String& path);

// The path with every link, "." and ".." resolved; empty when it names nothing.
juce::String realPath (const juce::String& path);

// Two paths name the same file when their identities are equal, whatever the links and names.
struct Identity
{
    std::uint64_t volume = 0, file = 0;
    bool operator== (const Identity& other) const noexcept { return volume == other.volume && file == other.file; }
};
std::optional<Identity> identityOf (const juce::String& path);

// The names in a folder, "." and ".." left out, at most maxNames of them (a folder of millions
// is not read to its end); false when the folder cannot be read.
bool listFolder (const juce::String& folder, size_t maxNames, std::vector<juce::String>& names);

// A regular file opened for reading, or created for writing. The open never waits (a named pipe
// named like a document is refused, not waited on) and the type is checked on what was opened,
// not on the name. A file open for reading may be replaced or removed meanwhile.
class OpenFile
{
public:
    // Empty, with the reason ("no such file", "permission denied", "not a regular file" or the
    // system's words), unless the path names a regular file that could be opened.
    static std::unique_ptr<OpenFile> openToRead (const juce::String& path, juce::String& error);

    // The file at the path, created or emptied, for writing and reading back; empty with the
    // reason when it cannot be, or when something other than a regular file is there.
    static std::unique_ptr<OpenFile> createToWrite (const juce::String& path, juce::String& error);

    ~OpenFile();

    std::int64_t sizeWhenOpened() const noexcept { return size; }

    // The bytes read (0 at the end), or -1 on a read error.
    std::int64_t read (void* destination, std::size_t bytes) noexcept;

    // The bytes written, or -1 on a write error.
    std::int64_t write (const void* source, std::size_t bytes) noexcept;

    // Moves to offset from the start (SEEK_SET), the position (SEEK_CUR) or the end (SEEK_END);
    // the new position, or -1.
    std::int64_t seek (std::int64_t offset, int whence) noexcept;

    OpenFile (const OpenFile&) = delete;
    OpenFile& operator= (const OpenFile&) = delete;

private:
    OpenFile (std::intptr_t h, std::int64_t s) noexcept : handle (h), size (s) {}

    std::intptr_t handle;
    std::int64_t size;
};

// A file that did not exist before, in folder, named prefix + a random part + suffix, holding
// the bytes; its path, or empty (with nothing left behind) when it could not be written whole.
juce::String writeNewFile (
    const juce::String& folder, const juce::String& prefix, const juce::String& suffix, const void* data, std::size_t size, juce::String& error);

// Moves source to target in one step, replacing target: a reader sees the old file or the new
// one, never neither nor a part. Where another process briefly holds the target (Windows), the
// move is tried again for up to a second.
bool replace (const juce::String& source, const juce::String& target, juce::String& error);

// Removes a file (not a folder).
bool remove (const juce::String& path, juce::String& error);

// Removes a file by its native path, with nothing but the one system call: safe in a signal
// handler or a console handler.
void removeNative (const NativeChar* path) noexcept;

// The reason for the last failed system call of this thread, in words.
juce::String lastErrorText();
} // namespace FileSystem
