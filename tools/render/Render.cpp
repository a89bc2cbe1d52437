#include "Render.h"

#include "SoundFile.h"
#include "TemporaryOutput.h"

#include "State/FactoryPresets.h"
#include "State/SafeDocumentReader.h"
#include "TarnwickAudioProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <optional>

#include <sys/stat.h>

namespace render
{
namespace
{
const char* const usage =
    "usage: tarnwick-render [--user-init] [--preset FILE|NAME] [--set ID=VALUE]... [--block N] [--bits 16|24|32] [--quiet] INPUT "
    "OUTPUT\n"
    "       tarnwick-render --list-params | --list-circuits | --list-presets";

struct Failure
{
    juce::String message;
    int code = 1;
};

struct Setting
{
    juce::String id;
    double value;
};

struct Options
{
    juce::File input, output, preset;
    juce::String presetText; // the --preset argument as given: a file, or a factory preset's name
    std::vector<Setting> settings;
    int blockSize = 512;
    std::optional<int> bits;
    bool quiet = false, listParams = false, listCircuits = false, listPresets = false, listFormats = false, help = false, userInit = false;
};

std::optional<double> parseNumber (const juce::String& text)
{
    const auto trimmed = text.trim();

    if (trimmed.isEmpty())
        return {};

    const auto* start = trimmed.toRawUTF8();
    char* end = nullptr;
    const auto value = std::strtod (start, &end);

    if (end == start || *end != 0 || !std::isfinite (value))
        return {};

    return value;
}

bool containsNonFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (!std::isfinite (buffer.getSample (c, i)))
                return true;

    return false;
}

VK_NewFloatParameter* findParameter (const TarnwickAudioProcessor& processor, const juce::String& id)
{
    for (auto* p : processor.getParameterList())
        if (p->getParameterID().equalsIgnoreCase (id))
            return p;

    return nullptr;
}

// The parameter IDs, names and ranges are taken from a processor, so that they never drift.
Options parse (const juce::StringArray& args, const TarnwickAudioProcessor& reference)
{
    Options options;
    juce::StringArray positional;

    auto valueAfter = [&] (int& i) -> juce::String
    {
        if (i + 1 >= args.size())
            throw Failure { args[i] + " needs a value", 2 };
        return args[++i];
    };

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];

        if (a == "--preset")
        {
            options.presetText = valueAfter (i);
            options.preset = juce::File::getCurrentWorkingDirectory().getChildFile (options.presetText);
        }
        else if (a == "--set")
        {
            const auto assignment = valueAfter (i);
            const auto id = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
            const auto valueText = assignment.fromFirstOccurrenceOf ("=", false, false);

            if (!assignment.contains ("="))
                throw Failure { "--set takes ID=VALUE, not \"" + assignment + "\"", 2 };

            const auto* p = findParameter (reference, id);

            if (p == nullptr)
                throw Failure { "unknown parameter ID \"" + id + "\" (see --list-params)", 2 };

            const auto value = parseNumber (valueText);

            if (!value)
                throw Failure { "value of " + p->getParameterID() + " is not a number: \"" + valueText + "\"", 2 };

            if (*value < p->range.start || *value > p->range.end)
                throw Failure { "value of " + p->getParameterID() + " out of range: " + valueText + " (" + juce::String (p->range.start) + " to " +
                                    juce::String (p->range.end) + ")",
                                2 };

            options.settings.push_back ({ p->getParameterID(), *value });
        }
        else if (a == "--block")
        {
            const auto text = valueAfter (i);
            const auto value = parseNumber (text);

            if (!value || *value != std::floor (*value) || *value < 1 || *value > 65536)
                throw Failure { "--block takes a whole number from 1 to 65536, not \"" + text + "\"", 2 };

            options.blockSize = (int) *value;
        }
        else if (a == "--bits")
        {
            const auto text = valueAfter (i);

            if (text != "16" && text != "24" && text != "32")
                throw Failure { "--bits takes 16, 24 or 32, not \"" + text + "\"", 2 };

            options.bits = text.getIntValue();
        }
        else if (a == "--quiet")
            options.quiet = true;
        else if (a == "--user-init")
            options.userInit = true;
        else if (a == "--list-params")
            options.listParams = true;
        else if (a == "--list-circuits")
            options.listCircuits = true;
        else if (a == "--list-presets")
            options.listPresets = true;
        else if (a == "--list-formats")
            options.listFormats = true;
        else if (a == "--help" || a == "-h")
            options.help = true;
        else if (a.startsWith ("-") && a.length() > 1)
            throw Failure { "unknown option " + a, 2 };
        else
            positional.add (a);
    }

    if (options.help || options.listParams || options.listCircuits || options.listPresets || options.listFormats)
        return options;

    if (positional.size() != 2)
        throw Failure { positional.size() < 2 ? "INPUT and OUTPUT are needed" : "too many arguments: " + positional.joinIntoString (" "), 2 };

    options.input = juce::File::getCurrentWorkingDirectory().getChildFile (positional[0]);
    options.output = juce::File::getCurrentWorkingDirectory().getChildFile (positional[1]);
    return options;
}

void listParameters (const TarnwickAudioProcessor& reference, const Streams& streams)
{
    streams.out ("ID      Name           Range           Default  Unit");

    for (auto* p : reference.getParameterList())
    {
        const auto range = juce::String (p->range.start) + " to " + juce::String (p->range.end);
        streams.out (p->getParameterID().paddedRight (' ', 8) + p->getName (64).paddedRight (' ', 15) + range.paddedRight (' ', 16) +
                     juce::String (p->defaultPlainValue).paddedRight (' ', 9) + p->unitLabel);
    }
}

void listCircuits (const Streams& streams)
{
    for (int type = 0; type < CircuitModel::numTypes; ++type)
        streams.out (juce::String (type) + "  " + CircuitModel::typeName (type));
}

// The factory bank, each preset with its circuit type, as --preset takes their names.
void listPresets (const Streams& streams)
{
    for (const auto& preset : FactoryPresets::bank())
        streams.out (juce::String (preset.name).paddedRight (' ', 24) + CircuitModel::typeName (preset.circuit));
}

// Whether two paths reach the same file: the same path, through symbolic links, or hard links.
bool sameFile (const juce::File& a, const juce::File& b)
{
    if (a == b)
        return true;

    struct stat sa, sb;
    return ::stat (a.getFullPathName().toRawUTF8(), &sa) == 0 && ::stat (b.getFullPathName().toRawUTF8(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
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

int render (TarnwickAudioProcessor& processor, const Options& options, const Streams& streams)
{
    if (sameFile (options.input, options.output))
        throw Failure { "OUTPUT names the INPUT file: " + options.output.getFullPathName(), 2 };

    juce::String error;
    auto input = InputTake::open (options.input, error);

    if (input == nullptr)
        throw Failure { "cannot read " + options.input.getFullPathName() + ": " + error };

    const auto outputFormat = OutputFormat::forFile (options.output, options.bits, error);

    if (!outputFormat)
        throw Failure { "cannot write " + options.output.getFullPathName() + ": " + error };

    if (!options.output.getParentDirectory().isDirectory())
        throw Failure { "cannot write " + options.output.getFullPathName() + ": no such folder" };

    if (options.output.isDirectory())
        throw Failure { "cannot write " + options.output.getFullPathName() + ": it is a folder" };

    // A file of that name goes first; otherwise the name of a factory preset.
    const auto* factoryPreset = options.preset != juce::File() && !options.preset.exists() ? FactoryPresets::named (options.presetText) : nullptr;

    if (options.preset != juce::File() && factoryPreset == nullptr && !options.preset.existsAsFile())
        throw Failure { "cannot read preset " + options.preset.getFullPathName() + ": no such file or factory preset (see --list-presets)" };

    const auto numChannels = input->channels;
    const auto rate = input->rate;
    const auto blockSize = options.blockSize;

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
    else if (options.preset != juce::File())
    {
        auto xml = SafeDocumentReader::parseXml (options.preset);

        if (xml == nullptr || !xml->hasTagName ("Tarnwick_Preset"))
            throw Failure { "cannot read preset " + options.preset.getFullPathName() + ": not a Tarnwick preset" };

        processor.readStateDocument (*xml);
    }

    processor.powerParam->setValueNotifyingHost (1.0f);

    for (const auto& s : options.settings)
        if (auto* p = findParameter (processor, s.id))
            setParameter (*p, s.value);

    TemporaryOutput temporary (options.output);
    auto writer = OutputTake::create (temporary.file(), *outputFormat, rate, numChannels, input->declaredFrames, error);

    if (writer == nullptr)
        throw Failure { "cannot write " + options.output.getFullPathName() + ": " + error };

    // A quarter second of silence first lets the smoothers, potentiometers and filters settle,
    // as they have in a host that was running before the take. The processor's latency (HQ) is
    // then skipped, and made up with silence at the end, so the take keeps its place and length.
    // The take is read to its real end, whatever its header declares.
    const auto preRoll = (juce::int64) std::ceil (0.25 * rate);
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;
    juce::int64 fed = 0, read = 0, written = 0, skip = -1, damagedBlocks = 0;
    auto inputEnded = false;
    auto lastProgress = -1;
    const auto expected = input->declaredFrames;
    const auto showProgress = streams.progress && expected > (juce::int64) (10.0 * rate);

    while (!inputEnded || written < read)
    {
        const auto n = blockSize;
        buffer.clear();

        // Stream sample t is input sample t - preRoll.
        if (!inputEnded && fed + n > preRoll)
        {
            const auto offset = (int) juce::jmax ((juce::int64) 0, preRoll - fed);
            const auto wanted = n - offset;
            const auto got = input->read (buffer, offset, wanted);
            read += got;
            inputEnded = got < wanted;
        }

        // The processor plays a block holding a NaN or an infinity as silence and starts afresh.
        if (containsNonFinite (buffer))
            ++damagedBlocks;

        processor.processBlock (buffer, midi);
        fed += n;

        if (containsNonFinite (buffer))
            throw Failure { "cannot render " + options.input.getFullPathName() + ": the output would hold samples that are not numbers" };

        if (skip < 0)
            skip = preRoll + processor.getLatencySamples();

        // Output sample t of the stream belongs to input sample t - skip; only input samples
        // that were read are written.
        const auto streamStart = fed - n;
        const auto first = juce::jmax (streamStart, skip + written);
        const auto last = juce::jmin (fed, skip + read);

        if (last > first)
        {
            if (!writer->write (buffer, (int) (first - streamStart), (int) (last - first)))
                throw Failure { "cannot write " + options.output.getFullPathName() + ": disk full or write error" };

            written += last - first;
        }

        if (showProgress)
        {
            const auto percent = (int) (100 * juce::jmin (written, expected) / expected);

            if (percent != lastProgress)
            {
                streams.progress ((float) percent / 100.0f);
                lastProgress = percent;
            }
        }
    }

    if (showProgress && lastProgress < 100)
        streams.progress (1.0f);

    if (read == 0)
        throw Failure { "cannot read " + options.input.getFullPathName() + ": it holds no audio" };

    if (!writer->close())
        throw Failure { "cannot write " + options.output.getFullPathName() + ": disk full or write error" };

    if (!temporary.moveIntoPlace())
        throw Failure { "cannot write " + options.output.getFullPathName() + ": cannot replace the file" };

    if (expected > 0 && read < expected)
        streams.err ("tarnwick-render: warning: " + options.input.getFullPathName() + " ends early: its header declares " + juce::String (expected) +
                     " frames and it holds " + juce::String (read) + "; those were rendered");

    if (damagedBlocks > 0)
        streams.err ("tarnwick-render: warning: " + options.input.getFullPathName() + " holds samples that are not numbers; " +
                     juce::String (damagedBlocks) + " block" + (damagedBlocks == 1 ? "" : "s") + " of " + juce::String (blockSize) +
                     " samples holding them were rendered as silence");

    return 0;
}
} // namespace

int run (const juce::StringArray& args, const Streams& streams)
{
    try
    {
        // The command line is checked against a processor's parameters; the render runs on a
        // processor of its own, which reads the user's files only when asked (--user-init).
        const TarnwickAudioProcessor reference (false, false);
        const auto options = parse (args, reference);

        if (options.help)
        {
            streams.out (usage);
            return 0;
        }

        if (options.listParams)
            listParameters (reference, streams);

        if (options.listCircuits)
            listCircuits (streams);

        if (options.listPresets)
            listPresets (streams);

        if (options.listFormats)
            streams.out (describeFormats().joinIntoString ("\n"));

        if (options.listParams || options.listCircuits || options.listPresets || options.listFormats)
            return 0;

        auto quietStreams = streams;
        if (options.quiet)
            quietStreams.progress = nullptr;

        TarnwickAudioProcessor processor (false, options.userInit);
        return render (processor, options, quietStreams);
    }
    catch (const Failure& failure)
    {
        streams.err ("tarnwick-render: " + failure.message);

        if (failure.code == 2)
            streams.err (juce::String (usage).upToFirstOccurrenceOf ("\n", false, false));

        return failure.code;
    }
}
} // namespace render
