#include "PresetLibrary.h"

#include "PresetList.h"
#include "SafeDocumentReader.h"
#include "TarnwickAudioProcessor.h"

PresetLibrary::PresetLibrary (TarnwickAudioProcessor& p) : processor (p) {}

bool PresetLibrary::loadFromList (const PresetList& list, int index)
{
    if (processor.lastPresetIndex == (float) index)
        return false;

    const auto path = list.pathAt (index);

    if (path.isNotEmpty())
        processor.loadPresetFile (juce::File (path));

    processor.lastPresetIndex = (float) index;
    return true;
}

bool PresetLibrary::savePreset (const juce::File& file)
{
    processor.settings->presetSaveFolder = file.getFullPathName();
    processor.currentPresetName = SafeDocumentReader::representableInXml (file.getFileNameWithoutExtension());

    juce::XmlElement root ("Tarnwick_Preset");
    processor.isSavingPreset = true;
    processor.writeStateDocument (root);
    processor.isSavingPreset = false;

    const auto written = root.writeTo (file);
    processor.settings->presetModified = false;
    return written;
}

bool PresetLibrary::deletePreset (const juce::File& file) { return file != juce::File() && file.existsAsFile() && file.deleteFile(); }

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

void PresetLibrary::resetPreset (const juce::File& file)
{
    if (file != juce::File())
        processor.loadPresetFile (file);

    processor.settings->presetModified = false;
}
