// The file-system operations on Windows, through the wide-character calls: a path goes from the
// framework's string to UTF-16 and back, never through the ANSI code page.

#include "FileSystem.h"

#include <windows.h>

namespace FileSystem
{
namespace
{
// Asks the system for its message, and falls back to the number, as in "error 1234", when it has
// none.
juce::String textOfError (DWORD error)
{
    wchar_t* text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the function allocates the text itself and stores its
    // address in text, hence the cast of a pointer to a pointer and the LocalFree below.
    // IGNORE_INSERTS leaves placeholders such as %1 alone, as there are no arguments to fill them.
    const auto length = FormatMessageW (FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                                        MAKELANGID (LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*> (&text), 0, nullptr);
    juce::String result = length > 0 && text != nullptr ? juce::String (text, (size_t) length) : "error " + juce::String ((int) error);

    if (text != nullptr)
        LocalFree (text);

    // The system's sentences end in a full stop and a line break; ours add their own stop.
    return result.trimEnd().trimCharactersAtEnd (".");
}

juce::String openErrorText (DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? "no such file"
           : error == ERROR_ACCESS_DENIED                                 ? "permission denied"
                                                                          : textOfError (error);
}

// A handle to what the path names, links followed, for reading its attributes (folders too).
struct QueryHandle
{
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder. Asking for attributes
    // only and sharing everything keeps the query from getting in the way of programs that are
    // reading, writing or deleting the file.
    explicit QueryHandle (const juce::String& path) :
        handle (CreateFileW (nativePath (path).c_str(),
                             FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr,
                             OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS,
                             nullptr))
    {
    }
    ~QueryHandle()
    {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle (handle);
    }

    HANDLE handle;
};

// OpenFile keeps its handle as an integer so that one class declaration serves both platforms;
// this turns it back.
HANDLE asHandle (std::intptr_t h) { return reinterpret_cast<HANDLE> (h); }
} // namespace

NativePath nativePath (const juce::String& path) { return NativePath (path.toWideCharPointer()); }

juce::String pathFromNative (const NativePath& path) { return juce::String (path.c_str()); }

juce::String separator() { return "\\"; }

// The handle follows links, so a link is classed by its target. Anything that cannot be opened or
// queried counts as missing.
Kind kindOf (const juce::String& path)
{
    QueryHandle file (path);
    BY_HANDLE_FILE_INFORMATION info {};

    if (file.handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle (file.handle, &info))
        return Kind::missing;

    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return Kind::folder;

    return GetFileType (file.handle) == FILE_TYPE_DISK ? Kind::regularFile : Kind::other;
}

// The attributes are those of the path itself, not of its target. A junction carries the reparse
// attribute too and so counts as a link.
bool isLink (const juce::String& path)
{
    const auto attributes = GetFileAttributesW (nativePath (path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

juce::String realPath (const juce::String& path)
{
    QueryHandle file (path);

    if (file.handle == INVALID_HANDLE_VALUE)
        return {};

    // MAX_PATH is only a first guess; the loop grows the buffer for longer paths.
    std::wstring buffer (MAX_PATH, L'\0');

    for (;;)
    {
        // The result has two meanings: on success it is the length without the terminator, and
        // when the buffer is too small it is the size needed with it. A path of 300 characters
        // first returns 301, the buffer grows to 302, and the second call returns 300, which fits.
        const auto length = GetFinalPathNameByHandleW (file.handle, buffer.data(), (DWORD) buffer.size(), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);

        if (length == 0)
            return {};

        if (length < buffer.size())
        {
            buffer.resize (length);
            break;
        }

        buffer.resize (length + 1);
    }

    // The system answers in its long-path form: \\?\C:\... or \\?\UNC\server\share\...
    if (buffer.rfind (L"\\\\?\\UNC\\", 0) == 0)
        buffer = L"\\\\" + buffer.substr (8);
    else if (buffer.rfind (L"\\\\?\\", 0) == 0)
        buffer = buffer.substr (4);

    // By now the long-path prefix is gone: \\?\C:\a loses 4 characters and becomes C:\a, while
    // \\?\UNC\server\share loses 8 and gets two backslashes back, giving \\server\share.
    return pathFromNative (buffer);
}

std::optional<Identity> identityOf (const juce::String& path)
{
    QueryHandle file (path);
    BY_HANDLE_FILE_INFORMATION info {};

    if (file.handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle (file.handle, &info))
        return {};

    // The two 32-bit halves form one 64-bit index: a high part of 1 and a low part of 2 give
    // 4294967298. The volume's serial number is needed as well, because an index is unique only
    // within its volume.
    return Identity { (std::uint64_t) info.dwVolumeSerialNumber, ((std::uint64_t) info.nFileIndexHigh << 32) | info.nFileIndexLow };
}

bool listFolder (const juce::String& folder, size_t maxNames, std::vector<juce::String>& names)
{
    names.clear();
    // The search call takes a pattern and not a folder, so "*" is added, with a separator only
    // where the folder does not already end in one.
    const auto pattern = nativePath (folder + (folder.endsWithChar ('\\') || folder.endsWithChar ('/') ? "*" : "\\*"));
    WIN32_FIND_DATAW item {};
    const auto search = FindFirstFileExW (pattern.c_str(), FindExInfoBasic, &item, FindExSearchNameMatch, nullptr, 0);

    if (search == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND; // a folder with nothing in it, not even "."

    // The opening call has already delivered the first item, so the body runs before FindNextFileW
    // asks for another. The count is tested first, which saves fetching an item that would be
    // dropped.
    do
    {
        const std::wstring name (item.cFileName);

        if (name != L"." && name != L"..")
            names.push_back (pathFromNative (name));
    } while (names.size() < maxNames && FindNextFileW (search, &item));

    FindClose (search);
    return true;
}

namespace
{
// Returns the bare handle, which the caller then owns, and sets size only on success; on failure
// error is set and nothing is left open.
HANDLE openRegularFile (const juce::String& path, DWORD access, DWORD disposition, juce::String& error, std::int64_t& size)
{
    const auto name = nativePath (path);
    // Folders are picked out beforehand because CreateFileW refuses them with an access error,
    // which would be reported as "permission denied".
    const auto attributes = GetFileAttributesW (name.c_str());

    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    {
        error = "not a regular file";
        return INVALID_HANDLE_VALUE;
    }

    // Shared for deleting too, so that a writer may replace the file while it is read.
    const auto handle = CreateFileW (name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);

    if (handle == INVALID_HANDLE_VALUE)
    {
        error = openErrorText (GetLastError());
        return INVALID_HANDLE_VALUE;
    }

    LARGE_INTEGER fileSize {};

    // A name can also lead to a device or a pipe, which is not of the disk type; the handle is
    // closed before the refusal so that it does not leak.
    if (GetFileType (handle) != FILE_TYPE_DISK || !GetFileSizeEx (handle, &fileSize))
    {
        CloseHandle (handle);
        error = "not a regular file";
        return INVALID_HANDLE_VALUE;
    }

    size = (std::int64_t) fileSize.QuadPart;
    return handle;
}
} // namespace

std::unique_ptr<OpenFile> OpenFile::openToRead (const juce::String& path, juce::String& error)
{
    std::int64_t size = 0;
    const auto handle = openRegularFile (path, GENERIC_READ, OPEN_EXISTING, error, size);

    if (handle == INVALID_HANDLE_VALUE)
        return {};

    return std::unique_ptr<OpenFile> (new OpenFile (reinterpret_cast<std::intptr_t> (handle), size));
}

std::unique_ptr<OpenFile> OpenFile::createToWrite (const juce::String& path, juce::String& error)
{
    std::int64_t size = 0;
    // OPEN_ALWAYS creates a missing file but leaves an existing one's content alone, unlike
    // CREATE_ALWAYS, which would empty it before its type is known.
    const auto handle = openRegularFile (path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, error, size);

    if (handle == INVALID_HANDLE_VALUE)
        return {};

    // Emptied only once known to be a regular file.
    if (!SetEndOfFile (handle))
    {
        // The error is turned into text before CloseHandle, which may replace the thread's last
        // error.
        error = textOfError (GetLastError());
        CloseHandle (handle);
        return {};
    }

    // SetEndOfFile cuts at the current position, which is 0 just after opening, so the file is now
    // empty whatever length was measured.
    return std::unique_ptr<OpenFile> (new OpenFile (reinterpret_cast<std::intptr_t> (handle), 0));
}

OpenFile::~OpenFile() { CloseHandle (asHandle (handle)); }

std::int64_t OpenFile::read (void* destination, std::size_t bytes) noexcept
{
    DWORD got = 0;
    // ReadFile counts in 32 bits, so one call is capped at 1 GiB. Without the cap a request for
    // exactly 4 GiB would turn into 0 and look like the end of the file. Callers must accept fewer
    // bytes than they asked for.
    const auto asked = (DWORD) std::min<std::size_t> (bytes, 1u << 30);
    return ReadFile (asHandle (handle), destination, asked, &got, nullptr) ? (std::int64_t) got : -1;
}

std::int64_t OpenFile::write (const void* source, std::size_t bytes) noexcept
{
    DWORD written = 0;
    // The same 1 GiB cap as in read, so a larger block needs further calls from the caller.
    const auto asked = (DWORD) std::min<std::size_t> (bytes, 1u << 30);
    return WriteFile (asHandle (handle), source, asked, &written, nullptr) ? (std::int64_t) written : -1;
}

std::int64_t OpenFile::seek (std::int64_t offset, int whence) noexcept
{
    LARGE_INTEGER distance {}, position {};
    distance.QuadPart = offset;
    // Any whence other than SEEK_CUR and SEEK_END is taken as counting from the start.
    const DWORD method = whence == SEEK_CUR ? FILE_CURRENT : whence == SEEK_END ? FILE_END : FILE_BEGIN;
    return SetFilePointerEx (asHandle (handle), distance, &position, method) ? (std::int64_t) position.QuadPart : -1;
}

juce::String writeNewFile (
    const juce::String& folder, const juce::String& prefix, const juce::String& suffix, const void* data, std::size_t size, juce::String& error)
{
    juce::Random random;

    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto path = folder + (folder.endsWithChar ('\\') || folder.endsWithChar ('/') ? "" : "\\") + prefix +
                          juce::String::toHexString (random.nextInt64()) + suffix;
        const auto name = nativePath (path);
        // CREATE_NEW fails if the name exists, so no existing file is touched. The share mode of 0
        // keeps others from opening the file until it has been written and closed.
        const auto handle = CreateFileW (name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);

        if (handle == INVALID_HANDLE_VALUE)
        {
            if (GetLastError() == ERROR_FILE_EXISTS)
                continue;

            error = textOfError (GetLastError());
            return {};
        }

        std::size_t written = 0;
        DWORD failure = 0;

        while (written < size)
        {
            DWORD n = 0;

            // Each pass continues after the bytes already written, at most 1 GiB at a time. A call
            // that succeeds but writes nothing is treated as a failure, or the loop would never
            // end.
            if (!WriteFile (handle, static_cast<const char*> (data) + written, (DWORD) std::min<std::size_t> (size - written, 1u << 30), &n,
                            nullptr) ||
                n == 0)
            {
                failure = GetLastError() != 0 ? GetLastError() : ERROR_WRITE_FAULT;
                break;
            }

            written += n;
        }

        // The handle is closed whether or not the writes worked, and an earlier failure is kept in
        // preference to one from closing. It must come before DeleteFileW, which cannot remove the
        // file while this unshared handle is open.
        if (!CloseHandle (handle) && failure == 0)
            failure = GetLastError();

        if (failure != 0)
        {
            DeleteFileW (name.c_str());
            error = textOfError (failure);
            return {};
        }

        return path;
    }

    error = textOfError (ERROR_FILE_EXISTS);
    return {};
}

bool replace (const juce::String& source, const juce::String& target, juce::String& error)
{
    const auto from = nativePath (source), to = nativePath (target);

    // Another process that has the target open without sharing it for deletion (a virus scanner,
    // an indexer, an older reader) holds the move off for a moment.
    for (int attempt = 0;; ++attempt)
    {
        if (MoveFileExW (from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;

        // Read at once, before Sleep or any other call can change it.
        const auto failure = GetLastError();

        // Only the two errors that a busy target produces are retried. Attempts 0 to 99 each sleep
        // 10 ms and attempt 100 gives up, about one second in all; a lasting denial of access
        // takes that long to be reported too.
        if ((failure != ERROR_ACCESS_DENIED && failure != ERROR_SHARING_VIOLATION) || attempt >= 100)
        {
            error = textOfError (failure);
            return false;
        }

        Sleep (10);
    }
}

bool remove (const juce::String& path, juce::String& error)
{
    if (DeleteFileW (nativePath (path).c_str()))
        return true;

    error = textOfError (GetLastError());
    return false;
}

void removeNative (const NativeChar* path) noexcept { DeleteFileW (path); }

// Meaningful only right after the failed call, as later system calls may overwrite the error.
juce::String lastErrorText() { return textOfError (GetLastError()); }
} // namespace FileSystem
