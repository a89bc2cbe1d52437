#include "SoundFile.h"

#include "FileSystem.h"
#include "State/FileNameBytes.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace render
{
namespace
{
SNDFILE* asFile (void* handle) { return static_cast<SNDFILE*> (handle); }

juce::String formatNameOf (int format)
{
    SF_FORMAT_INFO info {};
    info.format = format & SF_FORMAT_TYPEMASK;

    if (sf_command (nullptr, SFC_GET_FORMAT_INFO, &info, sizeof (info)) == 0 && info.name != nullptr)
        return info.name;

    return "audio";
}
// libsndfile gives the frames a file holds when its audio chunk declares more: what the chunk
// declares is only in its log ("data : 9600 (should be 2000)", in bytes; an AIFF's SSND chunk
// counts 8 bytes more). The frames declared, or 0 when the chunk is whole.
juce::int64 framesDeclaredBeyondTheFile (void* handle, juce::int64 framesHeld)
{
    if (framesHeld <= 0)
        return 0;

    // The log quotes bytes of the file (chunk names), which need not be UTF-8: they are
    // replaced before the framework's string reads it.
    std::vector<char> log (16384, '\0');
    sf_command (asFile (handle), SFC_GET_LOG_INFO, log.data(), (int) log.size() - 1);
    const auto text = withValidUtf8 (std::string (log.data()), [] (std::string& t, unsigned char) { t += '?'; });
    juce::StringArray lines;
    lines.addLines (juce::String::fromUTF8 (text.c_str(), (int) text.size()));

    juce::int64 rf64DataBytes = 0, blockAlign = 0;

    for (const auto& line : lines)
    {
        const auto trimmed = line.trim();
        const auto isData = trimmed.startsWith ("data : "), isSound = trimmed.startsWith ("SSND : ");

        // RF64 keeps its sizes in the ds64 chunk.
        if (trimmed.startsWith ("Data size : "))
            rf64DataBytes = trimmed.fromFirstOccurrenceOf (" : ", false, false).getLargeIntValue();

        if (trimmed.startsWith ("Block Align ") && trimmed.contains (" : "))
            blockAlign = trimmed.fromFirstOccurrenceOf (" : ", false, false).getLargeIntValue();

        if (!(isData || isSound) || !trimmed.contains ("(should be "))
            continue;

        const auto offset = isSound ? (juce::int64) 8 : (juce::int64) 0;
        const auto declared = trimmed.fromFirstOccurrenceOf (" : ", false, false).getLargeIntValue() - offset;
        const auto held = trimmed.fromFirstOccurrenceOf ("(should be ", false, false).getLargeIntValue() - offset;

        if (held > 0 && declared > held)
            return (juce::int64) std::floor ((double) declared * (double) framesHeld / (double) held + 0.5);
    }

    if (blockAlign > 0 && rf64DataBytes / blockAlign > framesHeld)
        return rf64DataBytes / blockAlign;

    return 0;
}
} // namespace

// libsndfile reaches every file through these calls (its virtual I/O), so that a take is opened
// the one way this system opens files (by a path in any script, never waiting on a pipe).
struct InputTake::Stream
{
    virtual ~Stream() = default;
    virtual sf_count_t length() = 0;
    virtual sf_count_t seek (sf_count_t offset, int whence) = 0;
    virtual sf_count_t read (void* destination, sf_count_t count) = 0;
    virtual sf_count_t write (const void* source, sf_count_t count) = 0;
    virtual sf_count_t tell() = 0;

    static SF_VIRTUAL_IO calls()
    {
        return { [] (void* s) { return static_cast<Stream*> (s)->length(); },
                 [] (sf_count_t offset, int whence, void* s) { return static_cast<Stream*> (s)->seek (offset, whence); },
                 [] (void* destination, sf_count_t count, void* s) { return static_cast<Stream*> (s)->read (destination, count); },
                 [] (const void* source, sf_count_t count, void* s) { return static_cast<Stream*> (s)->write (source, count); },
                 [] (void* s) { return static_cast<Stream*> (s)->tell(); } };
    }
};

namespace
{
struct MemoryStream final : InputTake::Stream
{
    MemoryStream (const void* d, size_t s) : data (static_cast<const unsigned char*> (d)), size ((sf_count_t) s) {}

    const unsigned char* data;
    sf_count_t size, position = 0;

    sf_count_t length() override { return size; }

    sf_count_t seek (sf_count_t offset, int whence) override
    {
        const auto base = whence == SEEK_CUR ? position : whence == SEEK_END ? size : 0;

        // Offsets from a damaged header can be anything: stay within the bytes.
        if (offset > size - base || offset < -base)
            return -1;

        position = base + offset;
        return position;
    }

    sf_count_t read (void* destination, sf_count_t count) override
    {
        const auto n = std::max<sf_count_t> (0, std::min (count, size - position));
        std::memcpy (destination, data + position, (size_t) n);
        position += n;
        return n;
    }

    sf_count_t write (const void*, sf_count_t) override { return 0; }
    sf_count_t tell() override { return position; }
};

struct FileStream final : InputTake::Stream
{
    explicit FileStream (std::unique_ptr<FileSystem::OpenFile> f) : file (std::move (f)) {}

    std::unique_ptr<FileSystem::OpenFile> file;

    sf_count_t length() override
    {
        const auto position = file->seek (0, SEEK_CUR);
        const auto end = file->seek (0, SEEK_END);
        file->seek (position, SEEK_SET);
        return end;
    }

    sf_count_t seek (sf_count_t offset, int whence) override { return file->seek (offset, whence); }

    sf_count_t read (void* destination, sf_count_t count) override
    {
        sf_count_t total = 0;

        while (total < count)
        {
            const auto n = file->read (static_cast<char*> (destination) + total, (size_t) (count - total));

            if (n <= 0)
                break;

            total += n;
        }

        return total;
    }

    sf_count_t write (const void* source, sf_count_t count) override
    {
        sf_count_t total = 0;

        while (total < count)
        {
            const auto n = file->write (static_cast<const char*> (source) + total, (size_t) (count - total));

            if (n <= 0)
                break;

            total += n;
        }

        return total;
    }

    sf_count_t tell() override { return file->seek (0, SEEK_CUR); }
};
} // namespace

InputTake::InputTake (void* h, std::unique_ptr<Stream> s) : handle (h), stream (std::move (s)) {}

InputTake::~InputTake() { sf_close (asFile (handle)); }

std::unique_ptr<InputTake> InputTake::checked (std::unique_ptr<InputTake> take, juce::String& error)
{
    SF_INFO info {};
    sf_command (asFile (take->handle), SFC_GET_CURRENT_SF_INFO, &info, sizeof (info));

    if (info.channels < 1 || info.channels > 2)
    {
        error = juce::String (info.channels) + " channels (1 or 2 are supported)";
        return {};
    }

    if (info.samplerate < lowestRate || info.samplerate > highestRate)
    {
        error = "a sample rate of " + juce::String (info.samplerate) + " Hz (8 kHz to 768 kHz are supported)";
        return {};
    }

    take->channels = info.channels;
    take->rate = (double) info.samplerate;
    // Some streams do not know their length (libsndfile says SF_COUNT_MAX): 0, unknown.
    take->declaredFrames = info.frames > 0 && info.frames < SF_COUNT_MAX / 2 ? info.frames : 0;
    take->declaredFrames = std::max (take->declaredFrames, framesDeclaredBeyondTheFile (take->handle, take->declaredFrames));
    take->formatName = formatNameOf (info.format);
    return take;
}

std::unique_ptr<InputTake> InputTake::open (const juce::File& file, juce::String& error)
{
    // Only once it is known to be a regular file: a named pipe named like a take is refused,
    // not waited on.
    auto opened = FileSystem::OpenFile::openToRead (file.getFullPathName(), error);

    if (opened == nullptr)
        return {};

    return openStream (std::make_unique<FileStream> (std::move (opened)), error);
}

std::unique_ptr<InputTake> InputTake::openMemory (const void* data, size_t size, juce::String& error)
{
    return openStream (std::make_unique<MemoryStream> (data, size), error);
}

std::unique_ptr<InputTake> InputTake::openStream (std::unique_ptr<Stream> stream, juce::String& error)
{
    auto io = Stream::calls();
    SF_INFO info {};
    auto* handle = sf_open_virtual (&io, SFM_READ, &info, stream.get());

    if (handle == nullptr)
    {
        error = "not an audio file this build reads (" + juce::String (sf_strerror (nullptr)) + ")";
        return {};
    }

    return checked (std::unique_ptr<InputTake> (new InputTake (handle, std::move (stream))), error);
}

int InputTake::read (juce::AudioBuffer<float>& buffer, int offset, int count)
{
    interleaved.resize ((size_t) count * (size_t) channels);
    const auto got = (int) sf_readf_float (asFile (handle), interleaved.data(), count);

    for (int c = 0; c < channels; ++c)
    {
        auto* destination = buffer.getWritePointer (c, offset);

        for (int i = 0; i < got; ++i)
            destination[i] = interleaved[(size_t) (i * channels + c)];
    }

    return std::max (0, got);
}

namespace
{
// Whether the library can write a format: it knows some formats whose encoder it was built
// without (MP3 without an MPEG library), which only opening a file for writing tells. Opened on a
// sink that keeps nothing.
bool canWrite (int code)
{
    struct Sink
    {
        sf_count_t position = 0, length = 0;
    } sink;

    SF_VIRTUAL_IO io {};
    io.get_filelen = [] (void* s) { return static_cast<Sink*> (s)->length; };
    io.seek = [] (sf_count_t offset, int whence, void* s)
    {
        auto& k = *static_cast<Sink*> (s);
        k.position = whence == SEEK_SET ? offset : whence == SEEK_CUR ? k.position + offset : k.length + offset;
        return k.position;
    };
    io.read = [] (void*, sf_count_t, void*) -> sf_count_t { return 0; };
    io.write = [] (const void*, sf_count_t count, void* s)
    {
        auto& k = *static_cast<Sink*> (s);
        k.position += count;
        k.length = std::max (k.length, k.position);
        return count;
    };
    io.tell = [] (void* s) { return static_cast<Sink*> (s)->position; };

    SF_INFO info { 0, 48000, 2, code, 0, 0 };
    auto* handle = sf_open_virtual (&io, SFM_WRITE, &info, &sink);

    if (handle == nullptr)
        return false;

    sf_close (handle);
    return true;
}
} // namespace

std::optional<OutputFormat> OutputFormat::forFile (const juce::File& file, std::optional<int> bits, juce::String& error)
{
    const auto extension = file.getFileExtension().toLowerCase();

    struct Kind
    {
        const char* extensions;
        int major;
        const char* name;
        int defaultBits; // 0: takes no --bits
        bool takesFloat;
    };

    const Kind kinds[] = {
        { ".wav", SF_FORMAT_RF64, "WAV", 32, true },
        { ".w64", SF_FORMAT_W64, "W64", 32, true },
        { ".rf64", SF_FORMAT_RF64, "RF64", 32, true },
        { ".aif .aiff", SF_FORMAT_AIFF, "AIFF", 24, false },
        { ".flac", SF_FORMAT_FLAC, "FLAC", 24, false },
        { ".ogg .oga", SF_FORMAT_OGG | SF_FORMAT_VORBIS, "Ogg Vorbis", 0, false },
        { ".opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, "Opus", 0, false },
        { ".mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, "MP3", 0, false },
    };

    for (const auto& kind : kinds)
    {
        if (extension.isEmpty() || !juce::StringArray::fromTokens (kind.extensions, false).contains (extension))
            continue;

        OutputFormat format;
        format.name = kind.name;

        if (kind.defaultBits == 0)
        {
            if (bits.has_value())
            {
                error = format.name + " takes no --bits";
                return {};
            }

            format.code = kind.major;
        }
        else
        {
            const auto b = bits.value_or (kind.defaultBits);

            if (b == 32 && !kind.takesFloat)
            {
                error = format.name + " takes --bits 16 or 24";
                return {};
            }

            format.code = kind.major | (b == 16 ? SF_FORMAT_PCM_16 : b == 24 ? SF_FORMAT_PCM_24 : SF_FORMAT_FLOAT);
        }

        // A library built without one of the encoders (MP3 where no MPEG library was at hand)
        // says so before anything is rendered.
        if (!canWrite (format.code))
        {
            error = format.name + " cannot be written by this build (its sound file library has no " + format.name + " encoder)";
            return {};
        }

        return format;
    }

    error = "the name must end in .wav, .w64, .rf64, .aif, .aiff, .flac, .ogg, .opus or .mp3";
    return {};
}

OutputTake::OutputTake (void* h, std::unique_ptr<InputTake::Stream> s, int c) : handle (h), stream (std::move (s)), channels (c) {}

OutputTake::~OutputTake()
{
    if (handle != nullptr)
        sf_close (asFile (handle));
}

std::unique_ptr<OutputTake>
OutputTake::create (const juce::File& file, const OutputFormat& format, double rate, int channels, juce::int64 expectedFrames, juce::String& error)
{
    SF_INFO info {};
    info.samplerate = (int) rate;
    info.channels = channels;
    info.format = format.code;

    // A WAV that fits the 4 GiB a WAV header can address is written as a plain WAV; a longer
    // one (or one of unknown length) as RF64, which libsndfile turns back into a plain WAV if it
    // ends up short enough.
    const auto isWav = format.name == "WAV";
    const auto bytesPerSample = (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16   ? 2
                                : (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_24 ? 3
                                                                                        : 4;
    const auto fitsWav = expectedFrames > 0 && (double) expectedFrames * channels * bytesPerSample < 4294967295.0 - 1048576.0;

    if (isWav && fitsWav)
        info.format = SF_FORMAT_WAV | (info.format & SF_FORMAT_SUBMASK);

    if (!sf_format_check (&info))
    {
        error = format.name + " cannot hold " + juce::String (channels) + " channels at " + juce::String ((int) rate) + " Hz in this build";
        return {};
    }

    auto opened = FileSystem::OpenFile::createToWrite (file.getFullPathName(), error);

    if (opened == nullptr)
        return {};

    auto stream = std::make_unique<FileStream> (std::move (opened));
    auto io = InputTake::Stream::calls();
    auto* handle = sf_open_virtual (&io, SFM_WRITE, &info, stream.get());

    if (handle == nullptr)
    {
        error = sf_strerror (nullptr);
        return {};
    }

    // Integer samples are clipped, not wrapped; no PEAK chunk, whose time stamp would make two
    // renders of the same take differ (libsndfile keeps it in RF64 files, whatever is asked).
    sf_command (handle, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    sf_command (handle, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);

    if (isWav && !fitsWav)
        sf_command (handle, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);

    return std::unique_ptr<OutputTake> (new OutputTake (handle, std::move (stream), channels));
}

bool OutputTake::write (const juce::AudioBuffer<float>& buffer, int start, int count)
{
    interleaved.resize ((size_t) count * (size_t) channels);

    for (int c = 0; c < channels; ++c)
    {
        const auto* source = buffer.getReadPointer (c, start);

        for (int i = 0; i < count; ++i)
            interleaved[(size_t) (i * channels + c)] = source[i];
    }

    return sf_writef_float (asFile (handle), interleaved.data(), count) == count;
}

bool OutputTake::close()
{
    const auto closed = sf_close (asFile (handle)) == 0;
    handle = nullptr;
    return closed;
}

juce::StringArray describeFormats()
{
    juce::StringArray lines;
    int count = 0;
    sf_command (nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof (count));

    for (int i = 0; i < count; ++i)
    {
        SF_FORMAT_INFO info {};
        info.format = i;
        sf_command (nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof (info));
        lines.add (juce::String ("reads  ") + (info.extension != nullptr ? info.extension : "") + "  " + info.name);
    }

    for (const auto* name : { "x.wav", "x.w64", "x.rf64", "x.aiff", "x.flac", "x.ogg", "x.opus", "x.mp3" })
    {
        juce::String error;

        if (auto format = OutputFormat::forFile (juce::File ("/" + juce::String (name)), {}, error))
            lines.add ("writes " + juce::File (name).getFileExtension() + "  " + format->name);
    }

    return lines;
}
} // namespace render
