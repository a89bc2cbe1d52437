/*
 * Lists preset folders for a caller that walks the tree: it calls enter for a folder, handles the
 * entries, then calls leave. The visited paths and the counts of files and folders last for the
 * whole scan, so the limits span the tree and not one folder. findInSubfolders stands apart and
 * uses none of that state.
 */
#include "PresetFolderScan.h"

#include "FileNameBytes.h"

#include "FileSystem.h"

#include <algorithm>

namespace
{
bool hasPresetExtension (const std::string& name)
{
    // At least one byte must precede the extension: "a.qvp" passes, ".qvp" alone does not.
    if (name.size() <= 4)
        return false;

    const auto extension = juce::String (name.substr (name.size() - 4));
    return extension.equalsIgnoreCase (".qvp");
}

} // namespace

juce::String PresetFolderScan::displayNameOf (const std::string& bytes)
{
    const auto text = withValidUtf8 (bytes, [] (std::string& out, unsigned char) { out += "\xef\xbf\xbd"; });
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

std::vector<PresetFolderScan::Entry> PresetFolderScan::enter (const juce::String& folder)
{
    // Raised before any early return, so the caller owes a leave even when the result is empty.
    // The first folder has depth 1, and depth 33 is refused.
    ++depth;
    std::vector<Entry> entries;

    if (folder.isEmpty() || depth > maxDepth || files >= maxFiles)
        return entries;

    const auto real = FileSystem::realPath (folder);
    std::vector<juce::String> names;

    // The real path is marked as visited before the folder is read, so a link back to a parent
    // folder ends here instead of looping.
    if (real.isEmpty() || !visited.insert (bytesOfPath (real)).second || !FileSystem::listFolder (folder, (size_t) maxEntries, names))
        return entries;

    const auto prefix = folder.endsWith (FileSystem::separator()) ? folder : folder + FileSystem::separator();

    for (const auto& name : names)
    {
        const auto path = prefix + name;

        // The link's target decides: a link to a folder is a folder (visited once), a link to a
        // regular preset file a preset; anything else is left out.
        const auto kind = FileSystem::kindOf (path);
        const auto isFolder = kind == FileSystem::Kind::folder;
        const auto nameBytes = bytesOfPath (name);

        if (!isFolder && !(kind == FileSystem::Kind::regularFile && hasPresetExtension (nameBytes)))
            continue;

        // "Lead.qvp" is shown as "Lead"; hasPresetExtension has already made sure that four bytes
        // can be cut.
        const auto shown = isFolder ? nameBytes : nameBytes.substr (0, nameBytes.size() - 4);
        entries.push_back ({ path, displayNameOf (shown), isFolder });
    }

    std::sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b) { return a.path.compareNatural (b.path, false) < 0; });

    // The limits keep the first presets and folders in that order.
    auto kept = std::vector<Entry>();
    kept.reserve (entries.size());

    for (auto& entry : entries)
    {
        // Files and folders fill up separately, so a full count skips the entry rather than ending
        // the loop. With 9998 files counted, two more presets are kept, and later folders still
        // get in.
        auto& count = entry.isFolder ? folders : files;

        if (count >= (entry.isFolder ? maxFolders : maxFiles))
            continue;

        ++count;
        kept.push_back (std::move (entry));
    }

    return kept;
}

juce::String PresetFolderScan::findInSubfolders (const juce::String& folder, const juce::String& name)
{
    if (folder.isEmpty())
        return {};

    std::vector<juce::String> names;

    if (!FileSystem::listFolder (folder, (size_t) maxEntries, names))
        return {};

    const auto prefix = folder.endsWith (FileSystem::separator()) ? folder : folder + FileSystem::separator();
    const auto fileName = FileSystem::separator() + name + ".qvp";
    auto checked = 0;

    for (const auto& entry : names)
    {
        if (checked >= maxFolders)
            break;

        const auto subfolder = prefix + entry;

        if (FileSystem::kindOf (subfolder) != FileSystem::Kind::folder)
            continue;

        // Only folders count towards the limit; loose files beside them do not use it up.
        ++checked;
        const auto candidate = subfolder + fileName;

        if (FileSystem::kindOf (candidate) == FileSystem::Kind::regularFile)
            return candidate;
    }

    return {};
}
