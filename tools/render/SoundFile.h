#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <optional>

// Takes read and written through libsndfile: every common audio format, recognised by content
// when read and chosen by the file name's extension when written. Only audio is carried; no
// metadata of the input reaches the output.
namespace render
{
// An open take to read. Every read is bounded by the file's own bytes: a header that declares
// more frames than the file holds gives the frames present.
class InputTake
{
public:
    ~InputTake();

    // Opens a regular file (never waiting on a pipe or a device). Empty, with the reason in
    // error, when it cannot be read as audio.
    static std::unique_ptr<InputTake> open (const juce::File& file, juce::String& error);

    // Reads a take held in memory (the fuzz harness's way in); the bytes must outlive it.
    static std::unique_ptr<InputTake> openMemory (const void* data, size_t size, juce::String& error);

    // Reads up to count frames into the buffer's channels from offset on; returns the frames
    // read, fewer only at the end of the audio.
    int read (juce::AudioBuffer<float>& buffer, int offset, int count);

    int channels = 0;
    double rate = 0.0;
    juce::int64 declaredFrames = 0; // what the header says (0: unknown); may be more than the file holds
    juce::String formatName;

    static constexpr double lowestRate = 8000.0, highestRate = 768000.0;

    // The bytes libsndfile reads and writes: a file's, or memory's.
    struct Stream;

private:
    InputTake (void* handle, std::unique_ptr<Stream> stream);
    static std::unique_ptr<InputTake> openStream (std::unique_ptr<Stream> stream, juce::String& error);
    static std::unique_ptr<InputTake> checked (std::unique_ptr<InputTake> take, juce::String& error);

    void* handle;
    std::unique_ptr<Stream> stream;
    std::vector<float> interleaved;
};

// An output format: libsndfile's format code for a file name's extension and --bits.
struct OutputFormat
{
    int code = 0;
    juce::String name;

    // The format for a file name, or the reason there is none. Without --bits: 32-bit float
    // for WAV, W64 and RF64, 24-bit for AIFF and FLAC; Ogg Vorbis, Opus and MP3 take no --bits.
    static std::optional<OutputFormat> forFile (const juce::File& file, std::optional<int> bits, juce::String& error);
};

// A take being written. A WAV longer than the 4 GiB that WAV can address (or of unknown length)
// is written as RF64, so that any length can be written.
class OutputTake
{
public:
    ~OutputTake();

    static std::unique_ptr<OutputTake>
    create (const juce::File& file, const OutputFormat& format, double rate, int channels, juce::int64 expectedFrames, juce::String& error);

    bool write (const juce::AudioBuffer<float>& buffer, int start, int count);

    // Finishes the file; false when the last of it could not be written.
    bool close();

private:
    OutputTake (void* handle, std::unique_ptr<InputTake::Stream> stream, int channels);

    void* handle;
    std::unique_ptr<InputTake::Stream> stream;
    int channels;
    std::vector<float> interleaved;
};

// What this build reads and writes, a line each, for --list-formats.
juce::StringArray describeFormats();
} // namespace render
