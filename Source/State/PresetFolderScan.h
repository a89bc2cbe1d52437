#pragma once

#include <juce_core/juce_core.h>

#include <set>
#include <string>
#include <vector>

// Reads a preset folder tree for the preset menu and the init preset, so that no tree a user
// (or a synchroniser, or an attacker) can make hangs the editor or the host: a link to a folder
// already visited (by its real path) is not followed, the tree is read at most maxDepth folders
// deep, at most maxEntries entries of a folder are read (in the file system's order), at most
// maxFolders folders and maxFiles presets are listed, and only regular files are ever offered,
// so that a named pipe or a device named like a preset is never opened. Names that are not
// valid UTF-8 are shown with replacement characters; their paths keep the bytes on disk.
class PresetFolderScan
{
public:
    static constexpr int maxDepth = 32;
    static constexpr int maxFiles = 10000;
    static constexpr int maxFolders = 1000;
    static constexpr int maxEntries = 20000;

    struct Entry
    {
        juce::String path;
        juce::String name; // the file name without ".qvp", or the folder name
        bool isFolder = false;
    };

    // A folder's sub-folders and preset files in natural order of their full paths, not
    // case-sensitive. Empty when the folder was visited before in this scan, lies too deep, or
    // the file limit is reached. Each preset returned counts towards maxFiles.
    std::vector<Entry> enter (const juce::String& folder);

    // Back up one level, after the entries of the folder last entered are done.
    void leave() noexcept { --depth; }

    // A display form of bytes that may not be UTF-8: invalid sequences become U+FFFD.
    static juce::String displayNameOf (const std::string& bytes);

    // The path of the regular file "NAME.qvp" in the first of the folder's sub-folders (in the
    // file system's order, at most maxFolders of them) that holds one, or an empty string. Looked
    // up by its path in each sub-folder, never by listing them: its cost stays small for any tree.
    static juce::String findInSubfolders (const juce::String& folder, const juce::String& name);

private:
    std::set<std::string> visited;
    int depth = 0;
    int files = 0;
    int folders = 0;
};
