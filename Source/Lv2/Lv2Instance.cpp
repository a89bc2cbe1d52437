/*
 * Runs the processor behind the LV2 ports. connectPort only stores pointers; each run applies
 * changed control values, passes on the bypass, processes the audio in the host's output buffers
 * and reports the latency. lastControl links run, save and restore: it tells which port values
 * have been dealt with, so save can add newer ones to the state and restore can mark the current
 * ones as seen. Audio needs activate first, since that is where the processor is prepared.
 */
#include "Lv2Instance.h"

#include "Lv2MessageLoop.h"
#include "State/FactoryPresets.h"
#include "State/SafeDocumentReader.h"
#include "State/XmlNumbers.h"
#include "TarnwickAudioProcessor.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

// Ports index the parameter list directly, so a different count would leave parameters without a
// port or read past the list's end.
static_assert (Lv2Ports::numControls == numParameters, "one control port per parameter");

namespace
{
uint32_t bitsOf (float value) noexcept
{
    uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

// The list ends with a null entry, and a null list counts as empty. A feature without data gives
// null as well, so the result cannot tell it from a missing one.
const void* featureData (const LV2_Feature* const* features, const char* uri)
{
    for (auto* const* f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp ((*f)->URI, uri) == 0)
            return (*f)->data;

    return nullptr;
}

// The block size the host says it will not exceed, if it says so.
int maxBlockFrom (const LV2_Feature* const* features, const LV2_URID_Map* map)
{
    const auto* options = static_cast<const LV2_Options_Option*> (featureData (features, LV2_OPTIONS__options));

    // Option keys are numbers that only the host's map can give, so without the map nothing can be
    // compared. Zero means unknown.
    if (options == nullptr || map == nullptr)
        return 0;

    const auto maxLength = map->map (map->handle, LV2_BUF_SIZE__maxBlockLength);
    const auto intType = map->map (map->handle, LV2_ATOM__Int);

    // The array ends at key 0. Key, type and size must all match before the value is read as a
    // 32-bit integer.
    for (auto* o = options; o->key != 0; ++o)
        if (o->key == maxLength && o->type == intType && o->size == sizeof (int32_t) && o->value != nullptr)
            return *static_cast<const int32_t*> (o->value);

    return 0;
}
} // namespace

Lv2Instance::Lv2Instance (const Lv2Ports::Variant& variantToUse, double rate, const LV2_Feature* const* features) :
    variant (variantToUse), sampleRate (rate)
{
    Lv2MessageLoop::instanceCreated();
    map = mapFrom (features);

    // A host maximum of 512 is taken as it is, 100000 is cut to 65536, and without a positive one
    // the 4096 from the header stays.
    if (const auto hostMax = maxBlockFrom (features, map); hostMax > 0)
        maxBlock = std::min (hostMax, 1 << 16);

    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
    processor = std::make_unique<TarnwickAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    if (variant.layout.channels == 1)
    {
        // Both buses are narrowed before any prepare, to match the one-channel buffer that run
        // passes in.
        juce::AudioProcessor::BusesLayout mono;
        mono.inputBuses.add (juce::AudioChannelSet::mono());
        mono.outputBuses.add (juce::AudioChannelSet::mono());
        processor->setBusesLayout (mono);
    }

    for (uint32_t i = 0; i < Lv2Ports::numControls; ++i)
        lastControl[i].store (bitsOf (defaultPortValue (i)), std::memory_order_relaxed);
}

Lv2Instance::~Lv2Instance()
{
    // Released by hand, because members are otherwise destroyed only after this body, when
    // instanceDestroyed has already been called.
    processor.reset();
    Lv2MessageLoop::instanceDestroyed();
}

const LV2_URID_Map* Lv2Instance::mapFrom (const LV2_Feature* const* features) const
{
    const auto* given = static_cast<const LV2_URID_Map*> (featureData (features, LV2_URID__map));
    // A save or restore may bring its own map; if not, the one from construction serves. The
    // result can still be null, which both callers check.
    return given != nullptr ? given : map;
}

float Lv2Instance::portValueOf (const juce::AudioProcessorParameter& parameter, uint32_t port)
{
    // The cast to a reference throws for a parameter of another class, so only this plug-in's own
    // parameters may be passed.
    const auto& p = dynamic_cast<const VK_NewFloatParameter&> (parameter);
    return port == Lv2Ports::circuitPort ? (float) VK_NewFloatParameter::circuitTypeFor (p.getValue()) : p.toPlainValue (p.getValue());
}

float Lv2Instance::defaultPortValue (uint32_t port) const
{
    const auto& parameter = *processor->getParameterList()[port];
    const auto defaultValue = parameter.getDefaultValue();
    return port == Lv2Ports::circuitPort ? (float) VK_NewFloatParameter::circuitTypeFor (defaultValue) : parameter.toPlainValue (defaultValue);
}

// No value is read here, only the address is kept. A null pointer disconnects the port, and an
// index that matches nothing is ignored.
void Lv2Instance::connectPort (uint32_t port, void* data) noexcept
{
    auto* value = static_cast<float*> (data);
    const auto& layout = variant.layout;

    if (port < Lv2Ports::numControls)
        controls[port] = value;

    for (int c = 0; c < layout.channels; ++c)
    {
        if (port == layout.audioIn (c))
            audioIn[c] = value;
        else if (port == layout.audioOut (c))
            audioOut[c] = value;
    }

    if (port == layout.latency())
        latency = value;
    else if (port == layout.enabled())
        enabled = value;
}

void Lv2Instance::activate()
{
    processor->prepareToPlay (sampleRate, maxBlock);
    processor->reset();
}

void Lv2Instance::deactivate() { processor->releaseResources(); }

void Lv2Instance::applyChangedControls() noexcept
{
    const auto parameters = processor->getParameterList();

    for (uint32_t i = 0; i < Lv2Ports::numControls; ++i)
    {
        // An unconnected port keeps its adopt flag until a run finds it connected.
        if (controls[i] == nullptr)
            continue;

        const auto value = *controls[i];
        const auto bits = bitsOf (value);
        // The flag is used up by the first connected run, even if the value is unchanged. After a
        // restore, a port that first shows 0.7 is only noted; a later 0.8 is applied.
        const auto adopt = std::exchange (adoptControl[i], false);

        if (bits == lastControl[i].load (std::memory_order_relaxed))
            continue;

        lastControl[i].store (bits, std::memory_order_relaxed);

        if (!adopt)
        {
            auto& parameter = *parameters[i];
            // The value is limited first, as the conversion expects one inside the range. setValue
            // does not notify the host, which is where the value came from.
            parameter.setValue (parameter.range.convertTo0to1 (juce::jlimit (parameter.range.start, parameter.range.end, value)));
        }
    }
}

void Lv2Instance::takePortsAsApplied() noexcept
{
    for (uint32_t i = 0; i < Lv2Ports::numControls; ++i)
    {
        adoptControl[i] = controls[i] == nullptr;

        if (controls[i] != nullptr)
            lastControl[i].store (bitsOf (*controls[i]), std::memory_order_relaxed);
    }
}

void Lv2Instance::run (uint32_t numSamples) noexcept
{
    // Controls come before the audio, so this block already uses the new values.
    applyChangedControls();
    // Without an enabled port the plug-in is never bypassed.
    processor->setHostBypass (enabled != nullptr && !(*enabled > 0.0f));

    const auto channels = variant.layout.channels;

    for (int c = 0; c < channels; ++c)
    {
        // With an audio port missing, the block ends here: nothing is processed and the latency is
        // not written, but the control changes above have been taken.
        if (audioIn[c] == nullptr || audioOut[c] == nullptr)
            return;

        // LV2 lets a host use the same or overlapping memory for input and output, hence memmove,
        // and no copy when the pointers are equal.
        if (audioIn[c] != audioOut[c])
            std::memmove (audioOut[c], audioIn[c], numSamples * sizeof (float));
    }

    // The buffer only refers to the host's output memory, so processing in place puts the result
    // where the host expects it.
    juce::AudioBuffer<float> buffer (audioOut, channels, (int) numSamples);
    processor->processBlock (buffer, midi);

    if (latency != nullptr)
        *latency = (float) processor->getLatencySamples();
}

LV2_State_Status Lv2Instance::save (LV2_State_Store_Function store, LV2_State_Handle handle, const LV2_Feature* const* features)
{
    const auto* urids = mapFrom (features);

    if (urids == nullptr)
        return LV2_STATE_ERR_NO_FEATURE;

    // A port the host has set since the last run holds a value the processor has not taken yet:
    // the state has it already, so that the state and the ports the host saves beside it agree.
    auto document = processor->createHostState();
    const auto parameters = processor->getParameterList();

    for (uint32_t i = 0; i < Lv2Ports::numControls; ++i)
    {
        if (controls[i] == nullptr || bitsOf (*controls[i]) == lastControl[i].load (std::memory_order_relaxed))
            continue;

        auto& parameter = *parameters[i];
        // The same limiting and conversion as in applyChangedControls, so the state holds what the
        // next run would set.
        const auto value = (double) parameter.range.convertTo0to1 (juce::jlimit (parameter.range.start, parameter.range.end, *controls[i]));
        setNumberAttribute (*document, TarnwickAudioProcessor::stateAttributeName (parameter), value);

        // HQ is stored under a second name as well, and both have to carry the same value.
        if (&parameter == processor->hqParam)
            setNumberAttribute (*document, "isHQ", value);
    }

    const auto text = document->toString (juce::XmlElement::TextFormat().singleLine());
    // The size includes the terminating zero, as LV2 strings require.
    return store (handle, urids->map (urids->handle, Lv2Ports::documentKey()), text.toRawUTF8(), text.getNumBytesAsUTF8() + 1,
                  urids->map (urids->handle, LV2_ATOM__String), LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status Lv2Instance::restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle, const LV2_Feature* const* features)
{
    const auto* urids = mapFrom (features);

    if (urids == nullptr)
        return LV2_STATE_ERR_NO_FEATURE;

    const auto stringType = urids->map (urids->handle, LV2_ATOM__String);
    const auto intType = urids->map (urids->handle, LV2_ATOM__Int);

    // A property's value as text, if it is a string.
    const auto text = [&] (const char* key) -> std::optional<juce::String>
    {
        size_t size = 0;
        uint32_t type = 0, flags = 0;
        const auto* data = static_cast<const char*> (retrieve (handle, urids->map (urids->handle, key), &size, &type, &flags));

        // A missing property, another type or an oversized value all count as absent, so the
        // search below moves on to the next key.
        if (data == nullptr || type != stringType || size > SafeDocumentReader::maxDocumentBytes)
            return std::nullopt;

        // strnlen keeps the read within the given size even if the text has no terminating zero.
        return juce::String::fromUTF8 (data, (int) strnlen (data, size));
    };

    auto restored = false;

    // The first key that holds a string decides. If its content cannot be used, the later ones are
    // not tried and the restore reports failure.
    if (const auto name = text (Lv2Ports::factoryPresetKey()))
    {
        if (const auto* preset = FactoryPresets::named (*name))
        {
            processor->applyHostPreset (*preset);
            restored = true;
        }
    }
    else if (const auto document = text (Lv2Ports::documentKey()))
    {
        if (auto xml = SafeDocumentReader::parseXml (document->toRawUTF8(), document->getNumBytesAsUTF8()))
        {
            processor->restoreHostState (*xml);
            restored = true;
        }
    }
    else if (const auto earlier = text (Lv2Ports::earlierStateKey()))
    {
        juce::MemoryBlock chunk;

        if (chunk.fromBase64Encoding (*earlier))
        {
            processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
            restored = true;
        }
    }
    else
    {
        size_t size = 0;
        uint32_t type = 0, flags = 0;
        const auto* program = retrieve (handle, urids->map (urids->handle, Lv2Ports::earlierProgramKey()), &size, &type, &flags);

        if (program != nullptr && type == intType && size == sizeof (int32_t))
        {
            int32_t index;
            std::memcpy (&index, program, sizeof (index));
            const auto& bank = FactoryPresets::bank();

            // The stored number counts from 1, so 1 picks bank[0]. Zero, negative numbers and
            // those beyond the bank restore nothing.
            if (index >= 1 && (size_t) index <= bank.size())
            {
                processor->applyHostPreset (bank[(size_t) index - 1]);
                restored = true;
            }
        }
    }

    if (!restored)
        return LV2_STATE_ERR_NO_PROPERTY;

    // Done only after a successful restore; after a failed one, port changes still waiting are
    // applied by the next run as usual.
    takePortsAsApplied();
    return LV2_STATE_SUCCESS;
}
