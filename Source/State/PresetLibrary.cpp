#include "PresetLibrary.h"

#include "FileNameBytes.h"

#include "SafeDocumentReader.h"
#include "TarnwickAudioProcessor.h"

#include "PresetFolderScan.h"

#include "FileSystem.h"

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
juce::String shownPath (const juce::String& path) { return PresetFolderScan::displayNameOf (bytesOfPath (path)); }
} // namespace

juce::Result PresetLibrary::savePreset (const juce::File& file)
{
    // A folder or name that is not UTF-8 (Linux) saves where it loads from, and the name is the
    // one the preset menu shows for it.
    const auto path = file.getFullPathName();
    const auto folder = file.getParentDirectory().getFullPathName();
    const auto fileName = bytesOfPath (file.getFileName());
    const auto dot = fileName.rfind ('.');
    const auto name = PresetFolderScan::displayNameOf (dot == std::string::npos || dot == 0 ? fileName : fileName.substr (0, dot));

    if (allowedName (name) != name)
        return juce::Result::fail ("\"" + name + "\" cannot be the name of a preset. Choose a name without control characters.");

    if (!isFolderAt (folder))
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

    // Written whole to a new hidden file in the folder, then moved over the preset in one step.
    const auto text = root.toString();
    juce::String error;
    const auto temporary = FileSystem::writeNewFile (folder, ".tarnwick-preset-", ".tmp", text.toRawUTF8(), text.getNumBytesAsUTF8(), error);

    if (temporary.isEmpty())
        return failed ("Could not write in " + shownPath (folder) + ": " + error + ".");

    if (!FileSystem::replace (temporary, path, error))
    {
        juce::String ignored;
        FileSystem::remove (temporary, ignored);
        return failed ("Could not replace " + shownPath (path) + ": " + error + ".");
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

    if (juce::String error; !FileSystem::remove (file.getFullPathName(), error))
        return juce::Result::fail ("Could not delete " + file.getFullPathName() + ": " + error + ".");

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
