#include "Render.h"
#include "support/GuitarSignal.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <benchmark/benchmark.h>

namespace
{
// Eight stereo takes of 15 s at 48 kHz, made once below the benchmark's own home folder.
juce::File takesFolder()
{
    static const auto folder = []
    {
        auto f = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("takes");
        f.createDirectory();
        const auto samples = 48000 * 15;
        juce::AudioBuffer<float> buffer (2, samples);

        for (int c = 0; c < 2; ++c)
        {
            const auto signal = makeGuitarSignal (48000.0, samples, c == 0 ? 110.0 : 146.8);
            buffer.copyFrom (c, 0, signal.data(), samples);
        }

        for (int i = 0; i < 8; ++i)
        {
            auto stream = f.getChildFile ("take" + juce::String (i) + ".wav").createOutputStream();
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 48000.0, 2, 24, {}, 0));
            stream.release();
            writer->writeFromAudioSampleBuffer (buffer, 0, samples);
        }

        return f;
    }();

    return folder;
}

// A batch of eight takes (2 minutes of stereo audio) through the JCM circuit, on -j threads:
// the realtime factor is audio time over wall time.
void renderBatch (benchmark::State& state)
{
    const auto takes = takesFolder();
    const auto out = takes.getSiblingFile ("out");
    render::Streams quiet { [] (const juce::String&) {}, [] (const juce::String&) {}, nullptr };

    for (auto _ : state)
        render::run ({ "--quiet", "--set", "MODS=4", "--set", "DIST=70", takes.getFullPathName(), "-o", out.getFullPathName(), "-j",
                       juce::String (state.range (0)) },
                     quiet);

    const auto audioSeconds = 8.0 * 15.0;
    state.counters["realtime factor"] = benchmark::Counter (audioSeconds * (double) state.iterations(), benchmark::Counter::kIsRate);
    out.deleteRecursively();
}
} // namespace

BENCHMARK (renderBatch)->ArgName ("j")->Arg (1)->Arg (2)->Unit (benchmark::kSecond)->UseRealTime()->Iterations (2);
