#include "PresetLibrary.h"

#include "FileNameBytes.h"

#include "SafeDocumentReader.h"
#include "TarnwickAudioProcessor.h"

#include <cerrno>
#include <cstring>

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

juce::Result PresetLibrary::savePreset (const juce::File& file)
{
    const auto name = file.getFileNameWithoutExtension();

    if (allowedName (name) != name)
        return juce::Result::fail ("\"" + name + "\" cannot be the name of a preset. Choose a name without control characters.");

    const auto folder = file.getParentDirectory();

    if (!folder.isDirectory())
        return juce::Result::fail ("The folder " + folder.getFullPathName() + " does not exist.");

    if (file.isDirectory())
        return juce::Result::fail (file.getFullPathName() + " is a folder.");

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

    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temporary.getFile());

        if (out.failedToOpen())
            return failed ("Could not write in " + folder.getFullPathName() + ": " + out.getStatus().getErrorMessage());

        root.writeTo (out);
        out.flush();

        if (out.getStatus().failed())
            return failed ("Could not write " + file.getFullPathName() + ": " + out.getStatus().getErrorMessage());
    }

    if (!temporary.getFile().replaceFileIn (file))
        return failed ("Could not replace " + file.getFullPathName() + ".");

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
