#include "PresetFolderScan.h"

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

// The length of the valid UTF-8 sequence at bytes[i], or 0 when it is not one.
size_t validSequenceAt (const std::string& bytes, size_t i)
{
    const auto lead = (unsigned char) bytes[i];

    if (lead < 0x80)
        return 1;

    const auto length = lead >= 0xc2 && lead <= 0xdf ? 2u : lead >= 0xe0 && lead <= 0xef ? 3u : lead >= 0xf0 && lead <= 0xf4 ? 4u : 0u;

    if (length == 0 || i + length > bytes.size())
        return 0;

    for (size_t k = 1; k < length; ++k)
        if (((unsigned char) bytes[i + k] & 0xc0) != 0x80)
            return 0;

    const auto second = (unsigned char) bytes[i + 1];

    if ((lead == 0xe0 && second < 0xa0) || (lead == 0xed && second > 0x9f) || (lead == 0xf0 && second < 0x90) || (lead == 0xf4 && second > 0x8f))
        return 0;

    return length;
}
} // namespace

juce::String PresetFolderScan::displayNameOf (const std::string& bytes)
{
    std::string valid;
    valid.reserve (bytes.size());

    for (size_t i = 0; i < bytes.size();)
    {
        if (const auto length = validSequenceAt (bytes, i); length > 0)
        {
            valid.append (bytes, i, length);
            i += length;
        }
        else
        {
            valid += "\xef\xbf\xbd";
            ++i;
        }
    }

    return juce::String::fromUTF8 (valid.data(), (int) valid.size());
}

std::vector<PresetFolderScan::Entry> PresetFolderScan::enter (const juce::String& folder)
{
    ++depth;
    std::vector<Entry> entries;

    if (folder.isEmpty() || depth > maxDepth || files >= maxFiles)
        return entries;

    const std::string folderBytes (folder.toRawUTF8());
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

    while (const auto* item = ::readdir (dir.get()))
    {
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
        entries.push_back ({ juce::String (juce::CharPointer_UTF8 (path.c_str())), displayNameOf (shown), isFolder });
    }

    std::sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b) { return a.path.compareNatural (b.path, false) < 0; });

    // The limit keeps the first presets in that order, and every folder, whose own limit holds.
    auto kept = std::vector<Entry>();
    kept.reserve (entries.size());

    for (auto& entry : entries)
    {
        if (!entry.isFolder)
        {
            if (files >= maxFiles)
                continue;

            ++files;
        }

        kept.push_back (std::move (entry));
    }

    return kept;
}
