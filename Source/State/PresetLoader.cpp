/*
 * Turns each kind of preset into one XML document form and hands it to the processor's
 * readStateDocument, so files and factory entries are restored by the same code. Files are parsed
 * and factory entries are built in memory. loadPreset chooses between the two by path and leaves
 * the current path alone, while applyHostPreset and findInitPreset also record it in the
 * processor.
 */
#include "PresetLoader.h"

#include "PresetFolderScan.h"
#include "SafeDocumentReader.h"
#include "TarnwickAudioProcessor.h"
#include "XmlNumbers.h"

PresetLoader::PresetLoader (TarnwickAudioProcessor& p) : processor (p) {}

bool PresetLoader::loadPresetFile (const juce::File& file)
{
    auto xml = SafeDocumentReader::parseXml (file);

    // Checked before the processor is touched, so a refused file leaves the sound as it was.
    if (xml == nullptr || !xml->hasTagName ("Tarnwick_Preset"))
        return false;

    processor.readStateDocument (*xml);
    return true;
}

std::unique_ptr<juce::XmlElement> PresetLoader::factoryPresetDocument (const FactoryPreset& preset) const
{
    auto root = std::make_unique<juce::XmlElement> ("Tarnwick_Preset");
    root->setAttribute ("presetName", preset.name);

    // Values are in each parameter's own units; power is fixed at 1 rather than taken from the
    // preset.
    const std::pair<VK_NewFloatParameter*, float> values[] = { { processor.powerParam, 1.0f },
                                                               { processor.toneParam, preset.tone },
                                                               { processor.distParam, preset.dist },
                                                               { processor.levelParam, preset.level },
                                                               { processor.inputGainParam, preset.inputGain },
                                                               { processor.outputGainParam, preset.outputGain },
                                                               { processor.mixParam, preset.mix },
                                                               { processor.modsParam, (float) preset.circuit },
                                                               { processor.compParam, preset.gate } };

    // The range maps each value to 0..1: in a linear range from 0 to 10, 5 would be written as
    // 0.5.
    for (const auto& [parameter, plain] : values)
        setNumberAttribute (*root, TarnwickAudioProcessor::stateAttributeName (*parameter), (double) parameter->range.convertTo0to1 (plain));

    return root;
}

bool PresetLoader::loadPreset (const juce::String& path)
{
    if (const auto* factory = FactoryPresets::fromPath (path))
    {
        processor.readStateDocument (*factoryPresetDocument (*factory));
        return true;
    }

    // juce::File expects an absolute path, so other text that names no factory preset is turned
    // away first.
    return juce::File::isAbsolutePath (path) && loadPresetFile (juce::File (path));
}

void PresetLoader::applyHostPreset (const FactoryPreset& preset)
{
    processor.readStateDocument (*factoryPresetDocument (preset));
    // The document carries the preset's name but no path, so the path is set separately.
    processor.currentPresetPath = FactoryPresets::pathFor (preset);
    ++processor.stateRestores;
}

void PresetLoader::findInitPreset()
{
    const juce::String initName = "00 - INIT";
    const auto path = PresetFolderScan::findInSubfolders (processor.settings->presetsPath, initName);

    // Without an init preset, the settings and the current preset stay untouched.
    if (path.isEmpty())
        return;

    processor.settings->initPresetPath = path;
    processor.currentPresetName = initName;
    processor.currentPresetPath = path;
    loadPresetFile (juce::File (path));
}
