#include "PresetFolderScan.h"

#include "FileNameBytes.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>

#include <dirent.h>
#include <sys/stat.h>

namespace
{
bool hasPresetExtension (const std::string& name)
{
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
    ++depth;
    std::vector<Entry> entries;

    if (folder.isEmpty() || depth > maxDepth || files >= maxFiles)
        return entries;

    const auto folderBytes = bytesOfPath (folder);
    std::unique_ptr<char, decltype (&std::free)> real (::realpath (folderBytes.c_str(), nullptr), &std::free);

    if (real == nullptr || !visited.insert (real.get()).second)
        return entries;

    struct CloseFolder
    {
        void operator() (DIR* d) const noexcept { ::closedir (d); }
    };

    std::unique_ptr<DIR, CloseFolder> dir (::opendir (folderBytes.c_str()));

    if (dir == nullptr)
        return entries;

    const auto prefix = folderBytes.empty() || folderBytes.back() == '/' ? folderBytes : folderBytes + "/";
    auto read = 0;

    while (const auto* item = ::readdir (dir.get()))
    {
        if (++read > maxEntries)
            break;

        const std::string name (item->d_name);

        if (name == "." || name == "..")
            continue;

        const auto path = prefix + name;
        struct stat info
        {
        };

        // The link's target decides: a link to a folder is a folder (visited once), a link to a
        // regular preset file a preset; anything else is left out.
        if (::stat (path.c_str(), &info) != 0)
            continue;

        const auto isFolder = S_ISDIR (info.st_mode);

        if (!isFolder && !(S_ISREG (info.st_mode) && hasPresetExtension (name)))
            continue;

        const auto shown = isFolder ? name : name.substr (0, name.size() - 4);
        entries.push_back ({ pathFromBytes (path), displayNameOf (shown), isFolder });
    }

    std::sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b) { return a.path.compareNatural (b.path, false) < 0; });

    // The limits keep the first presets and folders in that order.
    auto kept = std::vector<Entry>();
    kept.reserve (entries.size());

    for (auto& entry : entries)
    {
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

    struct CloseFolder
    {
        void operator() (DIR* d) const noexcept { ::closedir (d); }
    };

    const auto folderBytes = bytesOfPath (folder);
    std::unique_ptr<DIR, CloseFolder> dir (::opendir (folderBytes.c_str()));

    if (dir == nullptr)
        return {};

    const auto prefix = folderBytes.back() == '/' ? folderBytes : folderBytes + "/";
    const auto fileName = "/" + name.toStdString() + ".qvp";
    auto read = 0, checked = 0;

    while (const auto* item = ::readdir (dir.get()))
    {
        if (++read > maxEntries || checked >= maxFolders)
            break;

        const std::string entry (item->d_name);

        if (entry == "." || entry == ".." || (item->d_type != DT_DIR && item->d_type != DT_LNK && item->d_type != DT_UNKNOWN))
            continue;

        struct stat info
        {
        };

        const auto subfolder = prefix + entry;

        if (item->d_type != DT_DIR && (::stat (subfolder.c_str(), &info) != 0 || !S_ISDIR (info.st_mode)))
            continue;

        ++checked;
        const auto candidate = subfolder + fileName;

        if (::stat (candidate.c_str(), &info) == 0 && S_ISREG (info.st_mode))
            return pathFromBytes (candidate);
    }

    return {};
}
