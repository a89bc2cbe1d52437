#include "TakeRenderer.h"

#include "SoundFile.h"
#include "TemporaryOutput.h"
#include "UserText.h"

#include "State/FactoryPresets.h"
#include "State/SafeDocumentReader.h"
#include "TarnwickAudioProcessor.h"

#include "FileSystem.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace render
{
namespace
{
bool containsNonFinite (const juce::AudioBuffer<float>& buffer, int start, int count)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = start; i < start + count; ++i)
            if (!std::isfinite (buffer.getSample (c, i)))
                return true;

    return false;
}
} // namespace

bool sameFile (const juce::File& a, const juce::File& b)
{
    if (a == b)
        return true;

    const auto identityOfA = FileSystem::identityOf (a.getFullPathName());
    return identityOfA.has_value() && identityOfA == FileSystem::identityOf (b.getFullPathName());
}

namespace
{
// Where an output is written: a symbolic link is written through, replacing the file it points
// to and keeping the link. Empty when the link points nowhere.
std::optional<juce::File> writtenThrough (const juce::File& output)
{
    const auto path = output.getFullPathName();

    if (!FileSystem::isLink (path))
        return output;

    const auto real = FileSystem::realPath (path);

    if (real.isEmpty())
        return {};

    return juce::File (real);
}

// Automation reaches the processor at boundaries at most this far apart, whatever --block is.
constexpr int automationStep = 64;
} // namespace

double Automation::valueAt (double seconds) const
{
    if (points.empty())
        return 0.0;

    if (seconds <= points.front().first)
        return points.front().second;

    // The first point after this time, found by halves: files of millions of points render as
    // fast as a few.
    const auto after = std::upper_bound (points.begin(), points.end(), seconds, [] (double t, const auto& point) { return t < point.first; });

    if (after == points.end())
        return points.back().second;

    const auto& [t1, v1] = *after;
    const auto& [t0, v0] = *(after - 1);
    return t1 > t0 ? v0 + (v1 - v0) * (seconds - t0) / (t1 - t0) : v1;
}

VK_NewFloatParameter* findParameter (const TarnwickAudioProcessor& processor, const juce::String& id)
{
    for (auto* p : processor.getParameterList())
        if (p->getParameterID().equalsIgnoreCase (id))
            return p;

    return nullptr;
}

void setParameter (VK_NewFloatParameter& p, double plain)
{
    auto normalised = p.range.convertTo0to1 ((float) plain);

    // A whole circuit type must read back as itself after the float round trip.
    if (p.getParameterID() == "MODS")
        while ((int) p.toPlainValue (normalised) < (int) plain && normalised < 1.0f)
            normalised = std::nextafter (normalised, 2.0f);

    p.setValueNotifyingHost (normalised);
}

TakeResult renderTake (const juce::File& inputFile,
                       const juce::File& output,
                       const RenderSettings& run,
                       const std::vector<Setting>& own,
                       const std::function<void (juce::int64, juce::int64)>& progress)
{
    if (sameFile (inputFile, output))
        throw Failure { "OUTPUT names the INPUT file: " + shown (output), 2 };

    juce::String error;
    auto input = InputTake::open (inputFile, error);

    if (input == nullptr)
        throw Failure { "cannot read " + shown (inputFile) + ": " + error };

    const auto outputFormat = OutputFormat::forFile (output, run.bits, error);

    if (!outputFormat)
        throw Failure { "cannot write " + shown (output) + ": " + error };

    if (!output.getParentDirectory().isDirectory())
        throw Failure { "cannot write " + shown (output) + ": no such folder" };

    if (output.isDirectory())
        throw Failure { "cannot write " + shown (output) + ": it is a folder" };

    // A file of that name goes first; otherwise the name of a factory preset.
    const auto* factoryPreset = run.preset != juce::File() && !run.preset.exists() ? FactoryPresets::named (run.presetText) : nullptr;

    if (run.preset != juce::File() && factoryPreset == nullptr && !run.preset.existsAsFile())
        throw Failure { "cannot read preset " + shown (run.preset) + ": no such file or factory preset (see --list-presets)" };

    TarnwickAudioProcessor processor (false, run.userInit);
    const auto numChannels = input->channels;
    const auto rate = input->rate;
    const auto blockSize = run.blockSize;

    if (numChannels == 1)
    {
        juce::AudioProcessor::BusesLayout mono;
        mono.inputBuses.add (juce::AudioChannelSet::mono());
        mono.outputBuses.add (juce::AudioChannelSet::mono());
        processor.setBusesLayout (mono);
    }

    processor.prepareToPlay (rate, blockSize);

    if (factoryPreset != nullptr)
    {
        processor.readStateDocument (*processor.factoryPresetDocument (*factoryPreset));
    }
    else if (run.preset != juce::File())
    {
        auto xml = SafeDocumentReader::parseXml (run.preset);

        if (xml == nullptr || !xml->hasTagName ("Tarnwick_Preset"))
            throw Failure { "cannot read preset " + shown (run.preset) + ": not a Tarnwick preset" };

        processor.readStateDocument (*xml);
    }

    processor.powerParam->setValueNotifyingHost (1.0f);

    for (const auto* list : { &run.settings, &own })
        for (const auto& s : *list)
            if (auto* p = findParameter (processor, s.id))
                setParameter (*p, s.value);

    // The automated parameters, found once.
    std::vector<std::pair<VK_NewFloatParameter*, const Automation*>> automated;

    for (const auto& a : run.automations)
        if (auto* p = findParameter (processor, a.id))
            automated.emplace_back (p, &a);

    TakeResult result;
    result.rate = rate;

    for (auto* p : processor.getParameterList())
        result.values.emplace_back (p->getParameterID(), (double) p->getPlainValue());

    const auto destination = writtenThrough (output);

    if (!destination)
        throw Failure { "cannot write " + shown (output) + ": it is a symbolic link to a file that cannot be reached" };

    TemporaryOutput temporary (*destination);
    auto writer =
        temporary.create ([&] { return OutputTake::create (temporary.file(), *outputFormat, rate, numChannels, input->declaredFrames, error); });

    if (writer == nullptr && error.isEmpty())
        throw Failure { "cannot write " + shown (output) + ": the render was interrupted" };

    if (writer == nullptr)
        throw Failure { "cannot write " + shown (output) + ": " + error };

    // A quarter second of silence first lets the smoothers, potentiometers and filters settle,
    // as they have in a host that was running before the take. Stream sample q is input sample
    // q - preRoll, and the processor's output at q belongs to input sample q - preRoll - latency:
    // the latency (HQ) is skipped and made up at the end, so the take keeps its place and
    // length, also when an automated HQ switch changes the latency on the way (a sample held
    // over the gap when it shrinks). The take is read to its real end, whatever its header says.
    const auto preRoll = (juce::int64) std::ceil (0.25 * rate);
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;
    juce::int64 fed = 0, read = 0, written = 0, damagedBlocks = 0;
    std::vector<float> lastWritten ((size_t) numChannels, 0.0f);
    auto inputEnded = false;
    const auto expected = input->declaredFrames;

    while (!inputEnded || written < read)
    {
        const auto n = blockSize;
        buffer.clear();

        if (!inputEnded && fed + n > preRoll)
        {
            const auto offset = (int) juce::jmax ((juce::int64) 0, preRoll - fed);
            const auto wanted = n - offset;
            const auto got = input->read (buffer, offset, wanted);
            read += got;
            inputEnded = got < wanted;
        }

        // With automation, the block is cut at every multiple of 64 stream samples, where the
        // automated values are set: the same points whatever --block is.
        for (int start = 0, count = 0; start < n; start += count)
        {
            const auto streamStart = fed + start;
            count = automated.empty() ? n : (int) juce::jmin ((juce::int64) (n - start), automationStep - streamStart % automationStep);

            if (streamStart % automationStep == 0)
                for (const auto& [parameter, automation] : automated)
                    setParameter (*parameter, automation->valueAt ((double) (streamStart - preRoll) / rate));

            // The processor plays a block holding a NaN or an infinity as silence and starts
            // afresh.
            if (containsNonFinite (buffer, start, count))
                ++damagedBlocks;

            juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), numChannels, start, count);
            processor.processBlock (piece, midi);

            if (containsNonFinite (buffer, start, count))
                throw Failure { "cannot render " + shown (inputFile) + ": the output would hold samples that are not numbers" };

            const auto latency = (juce::int64) processor.getLatencySamples();
            const auto firstIndex = streamStart - preRoll - latency; // input index of the piece's first sample

            // A latency that shrank leaves a gap: the last sample written is held over it.
            while (written < juce::jmin (firstIndex, read))
            {
                juce::AudioBuffer<float> held (numChannels, 1);
                for (int c = 0; c < numChannels; ++c)
                    held.setSample (c, 0, lastWritten[(size_t) c]);

                if (!writer->write (held, 0, 1))
                    throw Failure { "cannot write " + shown (output) + ": disk full or write error" };

                ++written;
            }

            const auto from = juce::jmax (written, firstIndex);
            const auto to = juce::jmin (firstIndex + count, read);

            if (to > from)
            {
                const auto offset = start + (int) (from - firstIndex);

                if (!writer->write (buffer, offset, (int) (to - from)))
                    throw Failure { "cannot write " + shown (output) + ": disk full or write error" };

                for (int c = 0; c < numChannels; ++c)
                    lastWritten[(size_t) c] = buffer.getSample (c, offset + (int) (to - from) - 1);

                written = to;
            }
        }

        fed += n;

        if (progress)
            progress (written, expected);
    }

    if (read == 0)
        throw Failure { "cannot read " + shown (inputFile) + ": it holds no audio" };

    if (!writer->close())
        throw Failure { "cannot write " + shown (output) + ": disk full or write error" };

    if (!temporary.moveIntoPlace())
        throw Failure { "cannot write " + shown (output) + ": cannot replace the file" };

    if (expected > 0 && read < expected)
        result.warnings.add (shown (inputFile) + " ends early: its header declares " + juce::String (expected) + " frames and it holds " +
                             juce::String (read) + "; those were rendered");

    if (damagedBlocks > 0)
        result.warnings.add (shown (inputFile) + " holds samples that are not numbers; " + juce::String (damagedBlocks) + " block" +
                             (damagedBlocks == 1 ? "" : "s") + " holding them " + (damagedBlocks == 1 ? "was" : "were") + " rendered as silence");

    result.frames = read;
    return result;
}
} // namespace render
