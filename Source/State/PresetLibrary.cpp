#include "PresetLibrary.h"

#include "FileNameBytes.h"

#include "SafeDocumentReader.h"
#include "TarnwickAudioProcessor.h"

#include "PresetFolderScan.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

PresetLibrary::PresetLibrary (TarnwickAudioProcessor& p) : processor (p) {}

bool PresetLibrary::load (const juce::String& path, const juce::String& name)
{
    if (path.isEmpty() || !processor.loadPreset (path))
        return false;

    // The menu names a preset after its file: so does the current name, whatever name the
    // file's document carries.
    processor.currentPresetName = name;
    processor.currentPresetPath = path;
    processor.settings->presetModified = false;
    return true;
}

juce::String PresetLibrary::allowedName (const juce::String& name)
{
    const auto trimmed = name.trim();
    return trimmed.isNotEmpty() && SafeDocumentReader::representableInXml (trimmed) == trimmed ? trimmed : juce::String();
}

namespace
{
// A path as messages show it: bytes that are not UTF-8 as replacement characters.
juce::String shownPath (const std::string& bytes) { return PresetFolderScan::displayNameOf (bytes); }

// Writes the whole text to a new hidden file in the folder, opened by its bytes; the file's path,
// or an empty string with errno set.
std::string writeNewFileIn (const std::string& folder, const std::string& text)
{
    juce::Random random;

    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto path = folder + "/.tarnwick-preset-" + juce::String::toHexString (random.nextInt64()).toStdString() + ".tmp";
        const auto fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);

        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;

            return {};
        }

        auto written = (size_t) 0;

        while (written < text.size())
        {
            const auto n = ::write (fd, text.data() + written, text.size() - written);

            if (n < 0 && errno == EINTR)
                continue;

            if (n <= 0)
                break;

            written += (size_t) n;
        }

        const auto error = written == text.size() ? 0 : (errno != 0 ? errno : EIO);
        const auto closeFailed = ::close (fd) != 0;

        if (error != 0 || closeFailed)
        {
            const auto reported = error != 0 ? error : errno;
            ::unlink (path.c_str());
            errno = reported;
            return {};
        }

        return path;
    }

    errno = EEXIST;
    return {};
}
} // namespace

juce::Result PresetLibrary::savePreset (const juce::File& file)
{
    // Paths are bytes: a folder or name that is not UTF-8 saves where it loads from, and the
    // name is the one the preset menu shows for it.
    const auto path = bytesOfPath (file.getFullPathName());
    const auto slash = path.rfind ('/');
    const auto folder = slash == std::string::npos ? std::string (".") : slash == 0 ? std::string ("/") : path.substr (0, slash);
    const auto fileName = slash == std::string::npos ? path : path.substr (slash + 1);
    const auto dot = fileName.rfind ('.');
    const auto name = PresetFolderScan::displayNameOf (dot == std::string::npos || dot == 0 ? fileName : fileName.substr (0, dot));

    if (allowedName (name) != name)
        return juce::Result::fail ("\"" + name + "\" cannot be the name of a preset. Choose a name without control characters.");

    if (!isFolderAt (pathFromBytes (folder)))
        return juce::Result::fail ("The folder " + shownPath (folder) + " does not exist.");

    if (isFolderAt (file.getFullPathName()))
        return juce::Result::fail (shownPath (path) + " is a folder.");

    const juce::String previousName = processor.currentPresetName;
    processor.currentPresetName = name;

    juce::XmlElement root ("Tarnwick_Preset");
    processor.isSavingPreset = true;
    processor.writeStateDocument (root);
    processor.isSavingPreset = false;

    auto failed = [&] (const juce::String& what)
    {
        processor.currentPresetName = previousName;
        return juce::Result::fail (what);
    };

    const auto text = root.toString();
    const auto temporary = writeNewFileIn (folder, std::string (text.toRawUTF8(), text.getNumBytesAsUTF8()));

    if (temporary.empty())
        return failed ("Could not write in " + shownPath (folder) + ": " + juce::String (std::strerror (errno)) + ".");

    if (::rename (temporary.c_str(), path.c_str()) != 0)
    {
        const auto error = errno;
        ::unlink (temporary.c_str());
        return failed ("Could not replace " + shownPath (path) + ": " + juce::String (std::strerror (error)) + ".");
    }

    processor.settings->presetSaveFolder = file.getFullPathName();
    processor.currentPresetPath = file.getFullPathName();
    processor.settings->presetModified = false;
    return juce::Result::ok();
}

juce::Result PresetLibrary::deletePreset (const juce::File& file)
{
    if (file == juce::File())
        return juce::Result::fail ("There is no preset file " + file.getFullPathName() + " to delete.");

    if (::unlink (bytesOfPath (file.getFullPathName()).c_str()) != 0)
        return juce::Result::fail ("Could not delete " + file.getFullPathName() + ": " + juce::String (std::strerror (errno)) + ".");

    if (processor.currentPresetPath == file.getFullPathName())
        processor.currentPresetPath = juce::String();

    return juce::Result::ok();
}

void PresetLibrary::randomiseParameters (juce::Random& random)
{
    for (auto* p : processor.getParameterList())
    {
        const auto value = random.nextFloat();

        if (!p->isLocked && p->includeInRandomise)
            p->setValueNotifyingHost (value);
    }

    processor.settings->presetModified = true;
}

bool PresetLibrary::resetPreset()
{
    const juce::String path = processor.currentPresetPath;

    if (path.isNotEmpty())
    {
        const juce::String name = processor.currentPresetName;

        if (!processor.loadPreset (path))
            return false;

        processor.currentPresetName = name;
    }
    else
    {
        // HQ is a setting of the machine, not of the sound: presets never carry it either.
        for (auto* p : processor.getParameterList())
        {
            if (p->isLocked || p == processor.hqParam)
                continue;

            p->beginChangeGesture();
            p->setValueNotifyingHost (p->getDefaultValue());
            p->endChangeGesture();
        }

        processor.currentPresetName = juce::String();
    }

    processor.settings->presetModified = false;
    return true;
}
