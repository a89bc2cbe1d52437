#include "DSP/Pi.h"
#include "Platform/FileSystem.h"
#include "Render.h"
#include "SoundFile.h"
#include "State/FactoryPresets.h"
#include "State/FileNameBytes.h"
#include "State/PluginSettings.h"
#include "TakeRenderer.h"
#include "TarnwickAudioProcessor.h"
#include "support/GuitarSignal.h"
#include "support/MessageLoop.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include <csignal>
#include <filesystem>

#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

// In a cross build the renderer is a program for another architecture, which the tests cannot
// start as a program of their own: those tests are skipped there, and test-arm64's comparison of
// renders runs that renderer under the emulator instead.
#if defined(TARNWICK_RENDER_PROGRAM_EMULATED)
#define SKIP_WHERE_THE_RENDERER_CANNOT_START() GTEST_SKIP() << "starts the renderer as a program, which runs here only under the emulator"
#else
// Empty where the program can be started. In the other branch GTEST_SKIP returns from the function
// it stands in, so the macro has to come first in the test body itself and not in a helper.
#define SKIP_WHERE_THE_RENDERER_CANNOT_START()
#endif

namespace
{
// What one run printed, split into lines per stream, and its exit code. In these tests 2 stands
// for a command line that cannot be used and 1 for work that failed.
struct Captured
{
    juce::StringArray out, err;
    int code = 0;
};

// Gives each test its own empty folder and removes it afterwards, so tests can reuse names such as
// take.wav and compare whole directory listings.
struct RendererFixture : ::testing::Test
{
    // The holder only picks an unused name; SetUp creates the folder. The order of these two
    // members matters, because members are initialised in declaration order and folder takes its
    // path from the holder.
    juce::TemporaryFile folderHolder { "", juce::TemporaryFile::useHiddenFile };
    juce::File folder = folderHolder.getFile();

    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    // Runs the renderer inside the test process. The stream callbacks refer to the local result,
    // which is fine because the streams do not outlive this call.
    Captured render (juce::StringArray args)
    {
        Captured c;
        render::Streams streams;
        streams.out = [&c] (const juce::String& line) { c.out.add (line); };
        streams.err = [&c] (const juce::String& line) { c.err.add (line); };
        c.code = render::run (args, streams);
        return c;
    }

    // Writes a 24-bit guitar-like take. The first channel plays 110 Hz and any other 146.8 Hz, so
    // a stereo take has two different sides. Only the extension "wav" gives a WAV; every other
    // name gets an AIFF.
    juce::File writeTake (const juce::String& name, int channels, double rate = 48000.0, int seconds = 1)
    {
        const auto file = folder.getChildFile (name);
        const auto samples = (int) rate * seconds;
        juce::AudioBuffer<float> buffer (channels, samples);

        for (int c = 0; c < channels; ++c)
        {
            const auto signal = makeGuitarSignal (rate, samples, c == 0 ? 110.0 : 146.8);
            buffer.copyFrom (c, 0, signal.data(), samples);
        }

        std::unique_ptr<juce::AudioFormat> format;
        if (file.hasFileExtension ("wav"))
            format = std::make_unique<juce::WavAudioFormat>();
        else
            format = std::make_unique<juce::AiffAudioFormat>();

        // The writer takes over the stream once it has been created, hence the release. It is
        // destroyed when this function returns, which completes the file's header before the
        // caller can open the file.
        auto stream = file.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), rate, (unsigned int) channels, 24, {}, 0));
        stream.release();
        writer->writeFromAudioSampleBuffer (buffer, 0, samples);
        return file;
    }

    // Reads a whole file through JUCE's own readers, independent of the renderer's. A file that
    // cannot be read gives an empty buffer and leaves the rate argument as it was, so a failed
    // render shows up as a length of 0.
    static juce::AudioBuffer<float> read (const juce::File& file, double* rate = nullptr)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

        if (reader == nullptr)
            return {};

        if (rate != nullptr)
            *rate = reader->sampleRate;

        juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
        return buffer;
    }

    // Files directly in the folder, sorted so that listings compare equal whatever order the file
    // system returns. Hidden files are included, because that flag of JUCE's search is not used to
    // leave them out, so leftover temporary files would show.
    juce::StringArray filesInFolder() const
    {
        juce::StringArray names;
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no))
            names.add (f.getFileName());
        names.sort (false);
        return names;
    }
};

// The lag (in samples, refined between samples) at which b lines up best with a.
double bestLag (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int range)
{
    // Element k belongs to lag k - range, so for a range of 16 index 0 is lag -16 and index 16 is
    // lag 0.
    std::vector<double> scores;

    for (int lag = -range; lag <= range; ++lag)
    {
        // The sum leaves out range samples at each end, so i + lag stays inside b for every lag as
        // long as b is at least as long as a. Each lag also sums the same number of products,
        // which keeps the scores comparable.
        double score = 0;
        for (int i = range; i < a.getNumSamples() - range; ++i)
            score += (double) a.getSample (0, i) * b.getSample (0, i + lag);
        scores.push_back (score);
    }

    // The first and last scores are left out of the search because the refinement needs a
    // neighbour on either side of the peak.
    const auto peak = (int) (std::max_element (scores.begin() + 1, scores.end() - 1) - scores.begin());
    // Puts a parabola through the peak and its neighbours and returns its top. With l = 1, c = 3
    // and r = 2 the shift is 0.5 * (1 - 2) / (1 - 6 + 2), about +0.17, towards the higher
    // neighbour.
    const auto l = scores[(size_t) peak - 1], c = scores[(size_t) peak], r = scores[(size_t) peak + 1];
    return peak - range + 0.5 * (l - r) / (l - 2.0 * c + r);
}
} // namespace

TEST_F (RendererFixture, RendersMonoAndStereoTakesAtTheirRateAndLength)
{
    struct Case
    {
        const char* in;
        const char* out;
        int channels;
        double rate;
        juce::StringArray extra;
    };

    // The rows vary channels, rate, both container families and the conversion from one to the
    // other. The HQ row also covers a take whose length has to survive the oversampler's latency.
    const Case cases[] = {
        { "mono.wav", "mono-out.wav", 1, 48000.0, {} },
        { "stereo.aiff", "stereo-out.wav", 2, 44100.0, { "--bits", "16" } },
        { "stereo96.wav", "stereo96-out.aif", 2, 96000.0, { "--set", "HQ=1" } },
    };

    for (const auto& c : cases)
    {
        const auto input = writeTake (c.in, c.channels, c.rate);
        auto args = c.extra;
        // Options come first and the two paths last. The shared settings add a driven circuit, so
        // the level check below looks at processed sound.
        args.addArray ({ "--quiet", "--set", "DIST=70", "--set", "MODS=4", input.getFullPathName(), folder.getChildFile (c.out).getFullPathName() });
        const auto result = render (args);
        ASSERT_EQ (result.code, 0) << result.err.joinIntoString ("\n");
        // With --quiet, a render without trouble says nothing at all on the error stream.
        EXPECT_TRUE (result.err.isEmpty());

        double rate = 0;
        const auto in = read (input);
        const auto out = read (folder.getChildFile (c.out), &rate);
        EXPECT_EQ (rate, c.rate);
        EXPECT_EQ (out.getNumChannels(), c.channels);
        EXPECT_EQ (out.getNumSamples(), in.getNumSamples());
        // A file of the right shape could still be silent; this low bound on the level rules that
        // out.
        EXPECT_GT (out.getMagnitude (0, out.getNumSamples()), 0.05f);
    }

    // The complete listing: three inputs and three outputs. "mono-out.wav" sorts before "mono.wav"
    // because '-' has a lower character code than '.'.
    EXPECT_EQ (filesInFolder(),
               juce::StringArray ({ "mono-out.wav", "mono.wav", "stereo-out.wav", "stereo.aiff", "stereo96-out.aif", "stereo96.wav" }))
        << "no temporary file is left behind";
}

TEST_F (RendererFixture, HighQualityRenderLinesUpWithTheNormalOne)
{
    const auto input = writeTake ("take.wav", 1);
    const auto normal = folder.getChildFile ("normal.wav");
    const auto hq = folder.getChildFile ("hq.wav");

    ASSERT_EQ (render ({ "--quiet", "--set", "MODS=1", input.getFullPathName(), normal.getFullPathName() }).code, 0);
    ASSERT_EQ (render ({ "--quiet", "--set", "MODS=1", "--set", "HQ=1", input.getFullPathName(), hq.getFullPathName() }).code, 0);

    // A is the normal render and b the HQ one, so a positive lag means that HQ comes later.
    // Without compensation the lag would be about 2.3 samples and miss the bound of 1.
    const auto a = read (normal);
    const auto b = read (hq);
    ASSERT_EQ (a.getNumSamples(), b.getNumSamples());
    // The oversampling filters delay the take by about 2.3 samples and the processor reports 2;
    // what is left is their group delay, well under a sample.
    EXPECT_LT (std::abs (bestLag (a, b, 16)), 1.0);
}

TEST_F (RendererFixture, PowerOffAndBlockSizes)
{
    const auto input = writeTake ("take.wav", 2);
    const auto bypassed = folder.getChildFile ("bypassed.wav");
    // Both the take and the output are 24-bit WAV here, so the samples can be compared exactly; a
    // gain or dither anywhere on the way would show.
    ASSERT_EQ (render ({ "--quiet", "--set", "POWER=0", input.getFullPathName(), bypassed.getFullPathName() }).code, 0);

    const auto in = read (input);
    const auto off = read (bypassed);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < in.getNumSamples(); ++i)
            ASSERT_EQ (off.getSample (c, i), in.getSample (c, i)) << "the footswitch off passes the take";

    // Block lengths of 7 and 4096 with the gate switched on: state carried from block to block, or
    // parameters applied per block, must not make the output depend on --block. Comparing bytes
    // covers the headers too.
    const auto small = folder.getChildFile ("small.wav");
    const auto large = folder.getChildFile ("large.wav");
    ASSERT_EQ (render ({ "--quiet", "--block", "7", "--set", "COMP=30", input.getFullPathName(), small.getFullPathName() }).code, 0);
    ASSERT_EQ (render ({ "--quiet", "--block", "4096", "--set", "COMP=30", input.getFullPathName(), large.getFullPathName() }).code, 0);
    juce::MemoryBlock smallBytes, largeBytes;
    ASSERT_TRUE (small.loadFileAsData (smallBytes) && large.loadFileAsData (largeBytes));
    EXPECT_EQ (smallBytes, largeBytes);
}

TEST_F (RendererFixture, PresetThenSettings)
{
    const auto input = writeTake ("take.wav", 1);
    const auto preset = folder.getChildFile ("Crunch.qvp");
    // The preset stores normalised values, while --set takes the units shown to users: 0.2 is
    // TONE=20, 0.9 is DIST=90 and 0.2857143 is 2/7, MODS=2. Power is 0 in the file, yet the render
    // must come out with the footswitch on.
    preset.replaceWithText (
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Tarnwick_Preset presetName=\"Crunch\" Power=\"0\" Tone=\"0.2\" "
        "Dist=\"0.9\" Level=\"0.5\" InputGain=\"0.5\" OutputGain=\"0.5\" Mix=\"1\" HQ=\"0\" CircuitType=\"0.2857143\" NoiseGate=\"0\"/>\n");

    const auto a = folder.getChildFile ("a.wav");
    const auto b = folder.getChildFile ("b.wav");
    ASSERT_EQ (render ({ "--quiet", "--preset", preset.getFullPathName(), input.getFullPathName(), a.getFullPathName() }).code, 0);
    ASSERT_EQ (render ({ "--quiet", "--set", "TONE=20", "--set", "DIST=90", "--set", "MODS=2", input.getFullPathName(), b.getFullPathName() }).code,
               0);
    // A single sample, well into the take, stands for the whole comparison. With the footswitch
    // off, the first file would hold the dry take at this point.
    EXPECT_EQ (read (a).getSample (0, 20000), read (b).getSample (0, 20000)) << "the preset's values, with the footswitch on";
}

// The same command gives the same output whatever the user's folders hold, and writes nothing but
// its output; --user-init asks for the user's init preset.
TEST_F (RendererFixture, ReproducibleWhateverTheUsersFoldersHold)
{
    const auto input = writeTake ("take.wav", 2);
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto quorvance = PluginSettings::defaultBaseFolder().getChildFile ("Quorvance");
    quorvance.deleteRecursively();

    // On Windows the temporary folder is in the home: this test's takes and outputs are there, and
    // the other test processes' files come and go there while it runs, so it is not watched but
    // for the base folder this process's settings are given, which lies in it (on Linux the
    // temporary folder lies outside the home).
    const auto temporary = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto sharedTemporary = [&temporary, inHome = temporary.isAChildOf (home)] (const juce::File& f)
    { return inHome && (f == temporary || f.isAChildOf (temporary)); };
    const auto base = PluginSettings::defaultBaseFolder();
    auto treeOf = [&home, &base, &sharedTemporary]
    {
        juce::StringArray paths;
        for (const auto& f : home.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
            if (!sharedTemporary (f))
                paths.add (f.getFullPathName());
        for (const auto& f : base.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
            paths.addIfNotAlreadyThere (f.getFullPathName());
        paths.sort (false);
        return paths;
    };

    // What is in one tree and not in the other, for a failure's message.
    auto changes = [] (const juce::StringArray& before, const juce::StringArray& after)
    {
        juce::StringArray lines;
        for (const auto& path : after)
            if (!before.contains (path))
                lines.add ("added " + path);
        for (const auto& path : before)
            if (!after.contains (path))
                lines.add ("removed " + path);
        return lines.joinIntoString ("\n");
    };

    const auto clean = folder.getChildFile ("clean.wav");
    const auto before = treeOf();
    ASSERT_EQ (render ({ "--quiet", "--set", "MODS=4", input.getFullPathName(), clean.getFullPathName() }).code, 0);
    const auto after = treeOf();
    EXPECT_EQ (after, before) << "no folders, no settings file:\n" << changes (before, after);

    // A user whose init preset turns LEVEL down, and whose settings file names odd folders.
    const auto init = quorvance.getChildFile ("Presets/Tarnwick/Mine/00 - INIT.qvp");
    ASSERT_TRUE (init.getParentDirectory().createDirectory());
    ASSERT_TRUE (init.replaceWithText ("<Tarnwick_Preset presetName=\"00 - INIT\" Level=\"0.05\" Tone=\"0.9\"/>"));
    PluginSettings settings;
    settings.loadSettings();
    settings.newsfeedDisabled = false;
    settings.saveSettings();
    ASSERT_TRUE (settings.getSettingsFile().existsAsFile());

    const auto again = folder.getChildFile ("again.wav");
    const auto populated = treeOf();
    ASSERT_EQ (render ({ "--quiet", "--set", "MODS=4", input.getFullPathName(), again.getFullPathName() }).code, 0);
    const auto repopulated = treeOf();
    EXPECT_EQ (repopulated, populated) << changes (populated, repopulated);
    juce::MemoryBlock cleanBytes, againBytes;
    ASSERT_TRUE (clean.loadFileAsData (cleanBytes) && again.loadFileAsData (againBytes));
    EXPECT_TRUE (cleanBytes == againBytes) << "byte for byte";

    const auto withInit = folder.getChildFile ("init.wav");
    ASSERT_EQ (render ({ "--quiet", "--user-init", "--set", "MODS=4", input.getFullPathName(), withInit.getFullPathName() }).code, 0);
    const auto a = read (clean), b = read (withInit);
    EXPECT_LT (b.getMagnitude (0, b.getNumSamples()), 0.5f * a.getMagnitude (0, a.getNumSamples())) << "the init preset's LEVEL";
    quorvance.deleteRecursively();
}

// A factory preset by its name renders as the same values set one by one; a file of that name in
// the working folder would go first, and a name that is neither says where to look.
TEST_F (RendererFixture, FactoryPresetsByName)
{
    const auto input = writeTake ("take.wav", 1);
    const auto byName = folder.getChildFile ("name.wav");
    const auto bySettings = folder.getChildFile ("settings.wav");
    ASSERT_EQ (render ({ "--quiet", "--preset", "JCM Crunch", input.getFullPathName(), byName.getFullPathName() }).code, 0);

    const auto* preset = FactoryPresets::named ("JCM Crunch");
    ASSERT_NE (preset, nullptr);
    // The bank keeps its values in the units that --set accepts, so they can be passed on as text.
    // POWER and HQ are not among them and stay at the renderer's defaults on both sides.
    const juce::StringArray settings { "MODS=" + juce::String (preset->circuit),     "TONE=" + juce::String (preset->tone),
                                       "DIST=" + juce::String (preset->dist),        "LEVEL=" + juce::String (preset->level),
                                       "COMP=" + juce::String (preset->gate),        "IGAIN=" + juce::String (preset->inputGain),
                                       "OGAIN=" + juce::String (preset->outputGain), "MIX=" + juce::String (preset->mix) };
    juce::StringArray args { "--quiet" };
    for (const auto& setting : settings)
        args.addArray ({ "--set", setting });
    args.addArray ({ input.getFullPathName(), bySettings.getFullPathName() });
    ASSERT_EQ (render (args).code, 0);

    const auto a = read (byName), b = read (bySettings);
    ASSERT_EQ (a.getNumSamples(), b.getNumSamples());
    // Every 97th sample, about 495 of the 48000, spread over the whole take.
    for (int i = 0; i < a.getNumSamples(); i += 97)
        ASSERT_EQ (a.getSample (0, i), b.getSample (0, i)) << i;

    // The exit code is 1 and not 2: the command line is well formed, but the name leads to no
    // preset. The message has to name the option that lists the valid ones.
    const auto unknown =
        render ({ "--quiet", "--preset", "No Such Sound", input.getFullPathName(), folder.getChildFile ("x.wav").getFullPathName() });
    EXPECT_EQ (unknown.code, 1);
    EXPECT_TRUE (unknown.err.joinIntoString ("\n").contains ("--list-presets"));

    // The listing has one line per preset and no heading, so its size equals the bank's, and each
    // line begins with the name that --preset accepts.
    const auto listed = render ({ "--list-presets" });
    EXPECT_EQ (listed.code, 0);
    EXPECT_EQ (listed.out.size(), (int) FactoryPresets::bank().size());
    EXPECT_TRUE (listed.out[0].startsWith (FactoryPresets::bank()[0].name));
}

#if !defined(_WIN32) // named pipes, processes and signals are Linux's
TEST_F (RendererFixture, BadInputGetsOneClearLineAndTouchesNothing)
{
    const auto take = writeTake ("take.wav", 1);
    // The output path of most cases below. It already holds text, so a renderer that opened or
    // truncated its output before checking the input would be found out.
    const auto existing = folder.getChildFile ("existing.wav");
    existing.replaceWithText ("keep me");
    folder.getChildFile ("notes.txt").replaceWithText ("not audio");
    writeTake ("surround.wav", 1);
    // JUCE makes the link at the path given as the argument, pointing to the file it is called on:
    // link.wav leads to take.wav. Using it as the output must count as naming the input.
    ASSERT_TRUE (take.createSymbolicLink (folder.getChildFile ("link.wav"), true));
    folder.getChildFile ("sub").createDirectory();
    // A named pipe without a writer blocks whoever opens it for reading in the usual way, so a
    // renderer that did not look at the file type first would hang here instead of failing.
    ASSERT_EQ (::mkfifo (folder.getChildFile ("pipe.qvp").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ (::mkfifo (folder.getChildFile ("pipe.wav").getFullPathName().toRawUTF8(), 0600), 0);

    juce::StringArray threeChannels;
    {
        // Three channels of silence, one more than the renderer takes. The inner scope destroys
        // the writer, and so completes the file, before any case reads it.
        const auto file = folder.getChildFile ("three.wav");
        auto stream = file.createOutputStream();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 48000.0, 3, 16, {}, 0));
        stream.release();
        juce::AudioBuffer<float> silence (3, 100);
        silence.clear();
        writer->writeFromAudioSampleBuffer (silence, 0, 100);
    }

    // Automation files that hold no points, or not a time where the first one should be, and
    // a value of 10 MB.
    for (const auto& [name, text] : { std::pair { "nan.csv", "nan,DIST,3\n1,DIST,4\n" }, std::pair { "inf.csv", "inf,DIST,3\n" },
                                      std::pair { "empty.csv", "" }, std::pair { "header.csv", "Time, id ,VALUE\n" } })
        folder.getChildFile (name).replaceWithText (text);
    // 10 << 20 is 10,485,760 digits. The message must quote the start of the value, not all of it.
    folder.getChildFile ("long.csv").replaceWithText ("0,DIST," + juce::String::repeatedString ("9", 10 << 20) + "\n");
    ASSERT_EQ (::mkfifo (folder.getChildFile ("pipe.csv").getFullPathName().toRawUTF8(), 0600), 0);
    // The link's target, nowhere.wav, does not exist, so the link is there but leads nowhere. As
    // an output it must be refused rather than used to create the target.
    ASSERT_TRUE (folder.getChildFile ("nowhere.wav").createSymbolicLink (folder.getChildFile ("dangling.wav"), true));

    const auto path = [this] (const char* name) { return folder.getChildFile (name).getFullPathName(); };
    // Taken once all fixtures are in place; each case must leave exactly this listing.
    const auto before = filesInFolder();

    struct Case
    {
        // The arguments of one run, and a text that its first error line must contain. Only part
        // of the message is given, so the wording around it can change without touching the table.
        juce::StringArray args;
        const char* mentions;
    };

    const auto automation = [&] (const juce::String& file) {
        return juce::StringArray { "--automation", file, path ("take.wav"), path ("existing.wav") };
    };
    // Puts the option name in front of each sweep. It goes from the last to the first, since an
    // insertion moves only what follows it: { A, B } becomes { --sweep, A, --sweep, B }.
    const auto sweep = [&] (juce::StringArray sweeps)
    {
        for (auto i = sweeps.size(); --i >= 0;)
            sweeps.insert (i, "--sweep");
        sweeps.addArray ({ path ("take.wav"), "-o", path ("grid") });
        return sweeps;
    };

    // Several rows sit right at an edge: IGAIN=-25 is one below its range, DIST=7O ends in a
    // letter, and 1000 * 101 = 101000 points are just over the default limit, which still admits
    // the 100,000 of the shard test. The sweep from 0 to 0.00001 has steps so small that two of
    // them would share a file name.
    const Case cases[] = {
        { { path ("missing.wav"), path ("existing.wav") }, "no such file" },
        { { path ("notes.txt"), path ("existing.wav") }, "not an audio file" },
        { { path ("three.wav"), path ("existing.wav") }, "3 channels" },
        { { "--set", "FUZZ=3", path ("take.wav"), path ("existing.wav") }, "unknown parameter ID \"FUZZ\"" },
        { { "--set", "DIST=150", path ("take.wav"), path ("existing.wav") }, "out of range" },
        { { "--set", "IGAIN=-25", path ("take.wav"), path ("existing.wav") }, "out of range" },
        { { "--set", "DIST=loud", path ("take.wav"), path ("existing.wav") }, "not a number" },
        { { "--set", "DIST=7O", path ("take.wav"), path ("existing.wav") }, "not a number" },
        { { "--set", "DIST", path ("take.wav"), path ("existing.wav") }, "ID=VALUE" },
        { { "--block", "0", path ("take.wav"), path ("existing.wav") }, "--block" },
        { { "--bits", "20", path ("take.wav"), path ("existing.wav") }, "--bits" },
        { { "--bits", "32", path ("take.wav"), path ("out.aiff") }, "takes --bits 16 or 24" },
        { { "--frobnicate", path ("take.wav"), path ("existing.wav") }, "unknown option" },
        { { path ("take.wav") }, "INPUT and OUTPUT" },
        { { path ("take.wav"), path ("take.wav") }, "OUTPUT names the INPUT file" },
        { { path ("take.wav"), path ("link.wav") }, "OUTPUT names the INPUT file" },
        { { path ("take.wav"), path ("nowhere/out.wav") }, "no such folder" },
        { { path ("take.wav"), path ("sub") }, "must end in" },
        { { path ("take.wav"), path ("out.xyz") }, "must end in" },
        { { "--bits", "16", path ("take.wav"), path ("out.ogg") }, "takes no --bits" },
        { { "--preset", path ("missing.qvp"), path ("take.wav"), path ("existing.wav") }, "no such file" },
        { { "--preset", path ("notes.txt"), path ("take.wav"), path ("existing.wav") }, "not a Tarnwick preset" },
        { { "--preset", path ("pipe.qvp"), path ("take.wav"), path ("existing.wav") }, "not a Tarnwick preset" },
        { { path ("pipe.wav"), path ("existing.wav") }, "not a regular file" },
        { { path ("take.wav"), path ("dangling.wav") }, "a symbolic link to a file that cannot be reached" },
        { automation (path ("nan.csv")), "nan.csv line 1: a time is seconds from the take's start, not \"nan\"" },
        { automation (path ("inf.csv")), "inf.csv line 1: a time is seconds from the take's start, not \"inf\"" },
        { automation (path ("empty.csv")), "holds no points" },
        { automation (path ("header.csv")), "holds no points" },
        { automation ("/dev/zero"), "cannot read automation /dev/zero: not a regular file" },
        { automation (path ("pipe.csv")), "not a regular file" },
        { automation (path ("long.csv")), "is not a number: \"99999" },
        { { "--preset", "\x1b]0;retitled\x07\x1b[31m", path ("take.wav"), path ("existing.wav") }, "\\x1b]0;retitled\\x07\\x1b[31m" },
        { sweep ({ "DIST=0:100:1000", "TONE=0:100:1000", "LEVEL=0:100:1000" }), "the sweep's grid has 1000000000 points, more than --max-points" },
        { sweep ({ "DIST=0:100:1000", "TONE=0:100:101" }), "101000 points" },
        { sweep ({ "DIST=0:0.00001:3" }), "--sweep DIST: steps 1 and 2 would both be named DIST=0" },
        { sweep ({ "DIST=0:100:3", "dist=0:50:2" }), "--sweep DIST is given twice" },
        { { folder.getFullPathName(), "-o", folder.getFullPathName() }, "is the input folder itself" },
        { { "--shard", "4/3", path ("take.wav"), "-o", path ("grid") }, "--shard" },
        { { "--sweep", "DIST=0:100:3", path ("missing.wav"), "-o", path ("grid") }, "cannot read " },
    };

    for (const auto& c : cases)
    {
        const auto result = render (c.args);
        // The arguments are cut as well, as one of the cases could otherwise flood the log.
        SCOPED_TRACE (c.args.joinIntoString (" ").substring (0, 300));
        // Only failure is required here; the cases mix usage errors and files that cannot be read,
        // whose codes may differ.
        EXPECT_NE (result.code, 0);
        ASSERT_FALSE (result.err.isEmpty());
        EXPECT_TRUE (result.err[0].startsWith ("tarnwick-render: "));
        EXPECT_TRUE (result.err[0].contains (c.mentions)) << result.err[0].substring (0, 1000);

        // What the user gave is quoted shortened, with its control characters escaped.
        EXPECT_LT (result.err[0].length(), 1000);
        // A path may contain escape sequences that would retitle or recolour a terminal. Tabs and
        // line ends are excluded as well, so that one message stays one line.
        EXPECT_FALSE (result.err[0].containsAnyOf ("\x1b\x07\r\n\t")) << result.err[0];
        EXPECT_EQ (existing.loadFileAsString(), "keep me");
        // No output, and no temporary file beside it, may appear even when the output path was
        // valid.
        EXPECT_EQ (filesInFolder(), before);
    }
}
#endif

// The factory bank is gain-staged: on the demo riff, each preset's output is within 3 dB of the
// dry riff's loudness (RMS over the take), a boost up to 6 dB above it, as the README's table says.
TEST_F (RendererFixture, FactoryBankIsGainStagedOnTheDemoRiff)
{
    const juce::File riff (TARNWICK_DEMO_RIFF);
    ASSERT_TRUE (riff.existsAsFile());

    // Renders the riff with the given arguments and returns channel 0's mean square in decibels,
    // which equals its RMS level: a mean square of 0.01 is 10 * log10 (0.01) = -20 dB. The output
    // file is overwritten by each call.
    auto loudness = [&] (juce::StringArray args)
    {
        const auto output = folder.getChildFile ("out.wav");
        args.insert (0, "--quiet");
        args.addArray ({ riff.getFullPathName(), output.getFullPathName() });
        EXPECT_EQ (render (args).code, 0) << args.joinIntoString (" ");
        const auto take = read (output);
        auto sum = 0.0;
        for (int i = 0; i < take.getNumSamples(); ++i)
            sum += (double) take.getSample (0, i) * take.getSample (0, i);
        return 10.0 * std::log10 (sum / take.getNumSamples());
    };

    // With the footswitch off the riff passes unchanged, so this measures the dry level through
    // the same writing and reading as the presets.
    const auto dry = loudness ({ "--set", "POWER=0" });

    for (const auto& preset : FactoryPresets::bank())
    {
        // A difference of two levels, so the riff's own loudness cancels out. A preset with
        // "Boost" in its name must land between 0 and +6 dB, any other between -3 and +3 dB.
        const auto level = loudness ({ "--preset", preset.name }) - dry;
        const auto boost = juce::String (preset.name).contains ("Boost");
        EXPECT_GE (level, boost ? 0.0 : -3.0) << preset.name;
        EXPECT_LE (level, boost ? 6.0 : 3.0) << preset.name;
    }
}

// Each factory preset sounds as its name says, on a -12 dBFS 440 Hz sine: a boost stays clean
// (under 10 % THD, harmonics over the fundamental), everything else drives the circuit into
// distortion (over 10 %), the edge of breakup only just (under 20 %). The README's table gives
// each figure.
TEST_F (RendererFixture, FactoryPresetsDistortAsTheirNamesSay)
{
    constexpr double rate = 44100.0, frequency = 440.0;
    const auto sine = folder.getChildFile ("sine.wav");
    {
        // Two seconds of sine, of which only the second one is measured. It is written as 32-bit
        // floats, so that rounding to integers adds no harmonics of its own, and the scope closes
        // the file before the first render.
        juce::AudioBuffer<float> buffer (1, (int) (2 * rate));
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (0, i, juce::Decibels::decibelsToGain (-12.0f) * (float) std::sin (2.0 * Dsp::pi * frequency * i / rate));
        auto stream = sine.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (stream.get(), rate, 1, 32, {}, 0));
        stream.release();
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }

    for (const auto& preset : FactoryPresets::bank())
    {
        const auto output = folder.getChildFile ("out.wav");
        ASSERT_EQ (render ({ "--quiet", "--preset", preset.name, sine.getFullPathName(), output.getFullPathName() }).code, 0) << preset.name;
        const auto take = read (output);

        // The second second, a whole number of periods: each harmonic falls on a bin of its own.
        const auto harmonic = [&] (int k)
        {
            // One bin of a Fourier transform: the take is multiplied by a rotating phasor at k
            // times 440 Hz and summed. The result is not scaled, which does not matter because
            // only ratios of such sums are used.
            std::complex<double> sum;
            // Leaving out the first second gives the circuit time to settle. The 44100 samples
            // that remain hold exactly 440 periods, so the fundamental does not leak into the
            // harmonics' bins.
            for (int n = (int) rate; n < 2 * (int) rate; ++n)
                sum += (double) take.getSample (0, n) * std::polar (1.0, -2.0 * Dsp::pi * frequency * k * n / rate);
            return std::abs (sum);
        };

        auto harmonics = 0.0;
        // Harmonics below half the sample rate: 50 * 440 = 22000 is the last one under 22050.
        // Their powers are added, so each amplitude is squared.
        for (int k = 2; k * frequency < rate / 2; ++k)
            harmonics += harmonic (k) * harmonic (k);

        // Harmonics of 6 % and 8 % of the fundamental would give sqrt (0.06^2 + 0.08^2), which is
        // 10 %, the line between clean and driven.
        const auto thd = 100.0 * std::sqrt (harmonics) / harmonic (1);
        const juce::String name (preset.name);

        if (name.contains ("Boost"))
        {
            EXPECT_LT (thd, 10.0) << preset.name << " is a clean boost";
        }
        else
        {
            // This branch also takes the preset at the edge of breakup, so together with the check
            // below it has to lie between 10 % and 20 %.
            EXPECT_GT (thd, 10.0) << preset.name << " drives the circuit";
        }

        if (name.contains ("Edge of Breakup"))
        {
            EXPECT_LT (thd, 20.0) << preset.name << " only just breaks up";
        }
    }
}

TEST_F (RendererFixture, Listings)
{
    const auto params = render ({ "--list-params" });
    EXPECT_EQ (params.code, 0);
    // Ten parameters with one line ahead of them, which puts DIST, the third parameter, at index 3
    // and the input gain, the fifth, at index 5.
    ASSERT_EQ (params.out.size(), 11);
    EXPECT_TRUE (params.out[3].startsWith ("DIST")) << params.out[3];
    EXPECT_TRUE (params.out[5].contains ("Input Gain") && params.out[5].contains ("-24 to 24") && params.out[5].endsWith ("dB"));

    const auto circuits = render ({ "--list-circuits" });
    EXPECT_EQ (circuits.code, 0);
    // Compared in full, since these numbers are what users pass as MODS, and the same order is
    // what normalised values of index / 7 rely on.
    EXPECT_EQ (circuits.out,
               juce::StringArray ({ "0  Default", "1  VK Stock", "2  FAT Ripper", "3  K-Mod", "4  JCM", "5  CGS Mod", "6  Bass Mod", "7  Vintage" }));
}

TEST_F (RendererFixture, TheProgramExitsWithTheCode)
{
    SKIP_WHERE_THE_RENDERER_CANNOT_START();
    // Covers what the calls inside the test process cannot: that main passes the code on to the
    // system and that the message reaches a real stream. in.wav need not exist, because the value
    // is rejected before the input is opened.
    juce::ChildProcess child;
    ASSERT_TRUE (child.start (juce::StringArray { TARNWICK_RENDER_PROGRAM, "--set", "DIST=200", "in.wav", "out.wav" }));
    // Reading goes on until the program closes its output, so the wait afterwards is short. In the
    // other order, a full pipe could stop the program from ever finishing.
    const auto output = child.readAllProcessOutput();
    ASSERT_TRUE (child.waitForProcessToFinish (30000));
    EXPECT_EQ (child.getExitCode(), 2u);
    EXPECT_TRUE (output.startsWith ("tarnwick-render: value of DIST out of range")) << output;
}

// A take with a NaN in it (as a broken upstream plug-in leaves in a float file) and a take at a
// low rate: every output sample is a number, the pedal plays on after the damage, and the damage
// is said.
TEST_F (RendererFixture, DamagedAndLowRateTakesRenderFiniteAndAudible)
{
    struct Case
    {
        double rate;
        // The frame on channel 0 that is replaced by a NaN, or -1 for a take without damage.
        int damagedSample;
        const char* circuit;
    };

    for (const auto& c : { Case { 48000.0, 1000, "MODS=4" }, Case { 11025.0, -1, "MODS=0" }, Case { 8000.0, 500, "MODS=0" } })
    {
        const auto input = folder.getChildFile ("damaged.wav");
        const auto output = folder.getChildFile ("out.wav");
        // JUCE opens an output stream at the end of an existing file, so the take of the previous
        // case has to go first, or the new one would be appended to it.
        input.deleteFile();
        const auto samples = (int) c.rate;
        juce::AudioBuffer<float> buffer (2, samples);

        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, makeGuitarSignal (c.rate, samples, ch == 0 ? 110.0 : 146.8).data(), samples);

        // The take is written with 32 bits per sample, as floats, because integer formats have no
        // way to store a NaN.
        if (c.damagedSample >= 0)
            buffer.setSample (0, c.damagedSample, std::numeric_limits<float>::quiet_NaN());

        {
            auto stream = input.createOutputStream();
            std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (stream.get(), c.rate, 2, 32, {}, 0));
            stream.release();
            writer->writeFromAudioSampleBuffer (buffer, 0, samples);
        }

        const auto result = render ({ "--quiet", "--set", c.circuit, input.getFullPathName(), output.getFullPathName() });
        ASSERT_EQ (result.code, 0) << result.err.joinIntoString ("\n");
        // The damage is reported even under --quiet, in one line for the whole take. The undamaged
        // low-rate take must give no message.
        EXPECT_EQ (result.err.size(), c.damagedSample >= 0 ? 1 : 0) << result.err.joinIntoString ("\n");

        if (c.damagedSample >= 0)
        {
            EXPECT_TRUE (result.err[0].contains ("not numbers")) << result.err[0];
        }

        const auto rendered = read (output);
        ASSERT_EQ (rendered.getNumSamples(), samples);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < samples; ++i)
                ASSERT_TRUE (std::isfinite (rendered.getSample (ch, i))) << c.rate << " channel " << ch << " sample " << i;

        // Looks at the second half of the damaged channel. A NaN that got into a filter's state
        // would stay there, and everything after it would be lost, so sound this late shows that
        // the circuit recovered.
        const auto tail = rendered.getMagnitude (0, samples / 2, samples / 2);
        EXPECT_GT (tail, 0.2f) << c.rate << ": the pedal plays on";
    }
}

// Every format this build writes, written and read back: the lossless ones sample for sample as
// the same render written to WAV at the same depth, the lossy ones with every frame of the take;
// each output also reads back as a take.
TEST_F (RendererFixture, FormatsRoundTrip)
{
    const auto input = writeTake ("take.wav", 2);
    juce::String error;
    // The frame count from the header, read through the renderer's own input class. Every lossless
    // output below must match it.
    const auto frames = render::InputTake::open (input, error)->declaredFrames;
    ASSERT_EQ (frames, 48000);

    // Reads through the renderer's own input class, which also opens the formats that JUCE's basic
    // readers do not know. If the file cannot be opened, the buffer has no channels and the reason
    // is in why.
    auto readAll = [] (const juce::File& file, juce::String& why)
    {
        juce::AudioBuffer<float> all;
        auto take = render::InputTake::open (file, why);

        if (take == nullptr)
            return all;

        all.setSize (take->channels, 0);
        juce::AudioBuffer<float> block (take->channels, 4096);

        for (;;)
        {
            // A short read marks the end. 48000 frames are 11 full blocks and one of 2944; a
            // length that is a multiple of 4096 would end with a read of 0 frames.
            const auto got = take->read (block, 0, 4096);
            // Grows the buffer by what was read and keeps its contents (the third argument), then
            // copies the new frames into the last got places.
            all.setSize (take->channels, all.getNumSamples() + got, true);
            for (int c = 0; c < take->channels; ++c)
                all.copyFrom (c, all.getNumSamples() - got, block, c, 0, got);
            if (got < 4096)
                return all;
        }
    };

    struct Case
    {
        const char* name;
        const char* bits;   // empty: the format's own
        const char* sameAs; // a WAV written at the same depth, or empty for a lossy format
    };

    // The three WAV rows come first because later rows are compared with the files they leave. A
    // null sameAs marks such a reference, which is checked for length only. The rows without a
    // depth also pin the defaults: 32-bit floats for W64 and RF64, 24 bits for AIFF and FLAC.
    const Case cases[] = {
        { "out16.wav", "16", nullptr },  { "out24.wav", "24", nullptr },
        { "out32.wav", "32", nullptr },  { "out.w64", "", "out32.wav" },
        { "out.rf64", "", "out32.wav" }, { "out16.aiff", "16", "out16.wav" },
        { "out.aif", "", "out24.wav" },  { "out16.flac", "16", "out16.wav" },
        { "out.flac", "", "out24.wav" }, { "out.ogg", "", "" },
        { "out.opus", "", "" },          { "out.mp3", "", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto output = folder.getChildFile (c.name);

        // A build whose sound file library has no MP3 encoder (the Windows build's) refuses MP3
        // before it renders, and says why.
        juce::String unavailable;
        // An output format can be asked for before any rendering. Only MP3 may be missing; any
        // other format that this build cannot write goes on to the render below and fails there.
        if (!render::OutputFormat::forFile (output, {}, unavailable) && juce::String (c.name) == "out.mp3")
        {
            const auto refused = render ({ "--quiet", input.getFullPathName(), output.getFullPathName() });
            EXPECT_NE (refused.code, 0);
            EXPECT_TRUE (refused.err.joinIntoString ("\n").contains ("MP3 cannot be written by this build")) << refused.err.joinIntoString ("\n");
            // The refusal has to come before the output is created, so not even an empty file may
            // exist.
            EXPECT_FALSE (output.exists());
            continue;
        }

        juce::StringArray args { "--quiet", "--set", "MODS=4" };
        if (juce::String (c.bits).isNotEmpty())
            args.addArray ({ "--bits", c.bits });
        args.addArray ({ input.getFullPathName(), output.getFullPathName() });
        const auto result = render (args);
        ASSERT_EQ (result.code, 0) << result.err.joinIntoString ("\n");

        juce::String why;
        const auto written = readAll (output, why);
        ASSERT_EQ (written.getNumChannels(), 2) << why;

        // Lossless rows, including the WAV references, have a null or non-empty sameAs; the lossy
        // ones have an empty one and go to the other branch.
        if (c.sameAs == nullptr || juce::String (c.sameAs).isNotEmpty())
        {
            EXPECT_EQ (written.getNumSamples(), frames);

            if (c.sameAs != nullptr)
            {
                // libsndfile scales floats to integers slightly differently per format: up to
                // one step of the depth apart; float files are identical.
                const auto reference = readAll (folder.getChildFile (c.sameAs), why);
                // The depth is read from the reference's name: one step is 1/32768 at 16 bits and
                // 1/8388608 at 24 bits, and 0 for floats, which turns the comparison into exact
                // equality.
                const auto step = juce::String (c.sameAs).contains ("16")   ? 1.0f / 32768.0f
                                  : juce::String (c.sameAs).contains ("24") ? 1.0f / 8388608.0f
                                                                            : 0.0f;
                ASSERT_EQ (reference.getNumSamples(), written.getNumSamples());
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < frames; ++i)
                        ASSERT_LE (std::abs (written.getSample (ch, i) - reference.getSample (ch, i)), step) << ch << " " << i;
            }
        }
        else
        {
            // A lossy encoder may pad the end to its frame size, never lose the take.
            EXPECT_GE (written.getNumSamples(), frames);
            // 4800 frames are a tenth of a second at 48 kHz, the most that padding may add. The
            // level check over the take's own length then makes sure that those frames are not
            // silent.
            EXPECT_LT (written.getNumSamples(), frames + 4800);
            EXPECT_GT (written.getMagnitude (0, (int) frames), 0.1f);
        }

        // Each written file is also a take the renderer reads.
        const auto back = folder.getChildFile ("back.wav");
        // Uses the file just written as an input, with the footswitch off so that the circuit
        // plays no part in it.
        EXPECT_EQ (render ({ "--quiet", "--set", "POWER=0", output.getFullPathName(), back.getFullPathName() }).code, 0);
        back.deleteFile();
    }

    // The footswitch off through a lossless format at the take's own depth gives the take.
    const auto flac = folder.getChildFile ("dry.flac");
    // The take has 24 bits and so does FLAC by default, so no rounding happens on the way and each
    // sample must come back exactly.
    ASSERT_EQ (render ({ "--quiet", "--set", "POWER=0", input.getFullPathName(), flac.getFullPathName() }).code, 0);
    juce::String why;
    const auto in = readAll (input, why), dry = readAll (flac, why);
    ASSERT_EQ (dry.getNumSamples(), in.getNumSamples());
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < in.getNumSamples(); ++i)
            ASSERT_EQ (dry.getSample (ch, i), in.getSample (ch, i));
}

namespace
{
// Builds the four bytes one by one, lowest first, so the result does not depend on the machine's
// byte order: 0x01020304 becomes 04 03 02 01. Zero bytes stay in the string, because it is made
// from a list and not from a C string. Values above 32 bits lose their upper part.
std::string le32 (juce::uint64 v) { return { (char) (v & 0xff), (char) ((v >> 8) & 0xff), (char) ((v >> 16) & 0xff), (char) ((v >> 24) & 0xff) }; }
std::string le16 (unsigned v) { return { (char) (v & 0xff), (char) ((v >> 8) & 0xff) }; }
// Highest byte first, as AIFF wants it, where RIFF takes the lowest first.
std::string be32 (juce::uint64 v) { return { (char) ((v >> 24) & 0xff), (char) ((v >> 16) & 0xff), (char) ((v >> 8) & 0xff), (char) (v & 0xff) }; }
std::string be16 (unsigned v) { return { (char) ((v >> 8) & 0xff), (char) (v & 0xff) }; }

// A chunk as it stands in the file: its size field may declare anything.
std::string chunk (const char* id, const std::string& payload, juce::int64 declared = -1, bool bigEndian = false)
{
    // Without a declared size the chunk is well formed: its real length, and a zero byte after an
    // odd payload. With one, the payload follows exactly as given, so chunk ("junk", "abc", 3) is
    // 4 + 4 + 3 = 11 bytes and the next chunk starts at an odd offset.
    const auto size = (juce::uint64) (declared >= 0 ? declared : (juce::int64) payload.size());
    return std::string (id, 4) + (bigEndian ? be32 (size) : le32 (size)) + payload +
           (payload.size() % 2 != 0 && declared < 0 ? std::string (1, '\0') : "");
}

std::string wavFmt (unsigned channels = 1, unsigned rate = 48000, unsigned bits = 16)
{
    // Plain PCM, format tag 1. The last fields follow from the others: for one channel at 48000 Hz
    // and 16 bits the byte rate is 96000 and a frame takes 2 bytes.
    return chunk ("fmt ", le16 (1) + le16 (channels) + le32 (rate) + le32 (rate * channels * bits / 8) + le16 (channels * bits / 8) + le16 (bits));
}

// The RIFF size counts everything after itself, so it covers the four letters of "WAVE" as well as
// the chunks.
std::string riff (const std::string& chunks) { return "RIFF" + le32 (4 + chunks.size()) + "WAVE" + chunks; }

// 4800 frames of a quiet 16-bit tone.
std::string pcm16 (int frames = 4800)
{
    // Two bytes per frame, so 4800 frames are 9600 bytes. The cast to a 16-bit integer and then to
    // unsigned keeps the two's complement bits of negative samples, of which le16 takes the lowest
    // 16.
    std::string bytes;
    for (int i = 0; i < frames; ++i)
        bytes += le16 ((unsigned) (juce::int16) (8000.0 * std::sin (0.05 * i)));
    return bytes;
}

// An AIFF: FORM, COMM (80-bit extended rate 48000), SSND.
std::string aiff (unsigned channels, unsigned bits, const std::string& extra, int frames = 4800)
{
    // The length of 10 has to be given, since a string made from the literal alone would end at
    // its first zero byte.
    const std::string rate48k ("\x40\x0E\xBB\x80\x00\x00\x00\x00\x00\x00", 10);
    // COMM may declare any sample size, while the sound data below is written as 16-bit samples
    // whatever it says; this is how the file with 65,520 bits per sample comes about.
    const auto comm = chunk ("COMM", be16 (channels) + be32 ((juce::uint64) frames) + be16 (bits) + rate48k, -1, true);
    std::string samples;
    for (int i = 0; i < frames * (int) channels; ++i)
        samples += be16 ((unsigned) (juce::int16) (8000.0 * std::sin (0.05 * i)));
    // The two zeros are the offset and block size fields that SSND has ahead of its samples.
    const auto ssnd = chunk ("SSND", be32 (0) + be32 (0) + samples, -1, true);
    // The extra chunk goes between COMM and SSND, so a reader meets it before it reaches the
    // sound.
    const auto body = std::string ("AIFF") + comm + extra + ssnd;
    return "FORM" + be32 (body.size()) + body;
}
} // namespace

// Takes made to break a reader: each gives one clear line and a non-zero exit, or renders exactly
// the frames the file holds; nothing is left beside the output either way.
TEST_F (RendererFixture, HostileTakesFailClearlyOrRenderTheirRealFrames)
{
    const auto audio = pcm16();
    std::string extensible;
    {
        // 200 channels, WAVE_FORMAT_EXTENSIBLE.
        const unsigned channels = 200;
        // The channel count is far above what the renderer takes, in a file that is otherwise
        // consistent: 200 channels of 2 bytes make 400 bytes a frame, and the data chunk holds 10
        // frames of silence.
        const auto fmt = chunk ("fmt ", le16 (0xfffe) + le16 (channels) + le32 (48000) + le32 (48000 * channels * 2) + le16 (channels * 2) +
                                            le16 (16) + le16 (22) + le16 (16) + le32 (0) +
                                            std::string ("\x01\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71", 16));
        extensible = riff (fmt + chunk ("data", std::string (channels * 2 * 10, '\0')));
    }

    std::string rf64;
    {
        // A 64-bit size is stored as two 32-bit halves, the lower one first. A lower half of 0 and
        // an upper half of 256 give 256 * 2^32 = 2^40 bytes.
        const auto ds64 = chunk ("ds64", le32 (0) + le32 (0) + le32 (0) + le32 (256) /* data: 2^40 */ + le32 (0) + le32 (0) + le32 (0));
        // In an RF64 file, 0xffffffff in a 32-bit size field means that the real size is in ds64.
        // The declared 2^40 bytes are thus what a reader will believe, though 9600 are there.
        const auto body = std::string ("WAVE") + ds64 + wavFmt() + chunk ("data", audio, 0xffffffff);
        rf64 = "RF64" + le32 (0xffffffff) + body;
    }

    struct Case
    {
        const char* what;
        std::string bytes;
        const char* extension;
        int frames;             // the frames it holds, or -1: it must be refused
        bool endsEarly = false; // its header declares more frames than it holds: a warning says so
    };

    // The frame counts are what the bytes really hold. For the truncated file, the headers take 12
    // + 24 + 8 = 44 bytes, so 2000 bytes of data are left, which is 1000 frames. Chunks that only
    // surround the sound, however wrong their sizes, must not change the count.
    const Case cases[] = {
        { "a LIST/adtl chunk longer than the file", riff (wavFmt() + chunk ("data", audio) + chunk ("LIST", "adtl", 0x7ffffff0)), "wav", 4800 },
        { "an AIFF of 65,520 bits per sample", aiff (1, 65520, {}), "aiff", -1 },
        { "a cue chunk declaring 2^31 cue points", riff (wavFmt() + chunk ("cue ", le32 (0x80000000)) + chunk ("data", audio)), "wav", 4800 },
        { "a MARK chunk of 65,535 markers", aiff (1, 16, chunk ("MARK", be16 (65535) + std::string (65535 * 8, '\0'), -1, true)), "aiff", 4800 },
        { "a 25-byte AIFF", aiff (1, 16, {}).substr (0, 25), "aiff", -1 },
        { "200 channels", extensible, "wav", -1 },
        { "a data size of 4 GB for 9.6 KB", riff (wavFmt() + chunk ("data", audio, 0xfffffff0)), "wav", 4800, true },
        { "an RF64 data size of 2^40", rf64, "wav", 4800, true },
        { "a truncated data chunk", riff (wavFmt() + chunk ("data", audio)).substr (0, 44 + 2000), "wav", 1000, true },
        { "a rate of 10^9 Hz", riff (wavFmt (1, 1000000000) + chunk ("data", audio)), "wav", -1 },
        { "no data chunk", riff (wavFmt()), "wav", -1 },
        { "data before fmt", riff (chunk ("data", audio) + wavFmt()), "wav", -1 },
        // Found by fuzzing: libsndfile's log quotes the sample's name, a byte that is not UTF-8.
        { "an MPC 2000 sample whose name is not UTF-8",
          std::string ("\x01\x04\x80\x00\xff\xff\x48\x60\x5c\x46\x46\x46\x46\x66\x46\x84\x84\x84\x84\x84\x84\x84\x84\x84\x84\x84\x08"
                       "\x6f\x3e\x00\x18\x6b\x3e\x00\x60\x00\x00\x46\x46\x46\x46\x46\x46\x46\x46\x46\x46\x23\x46\xb4\x22\x00\x00",
                       53),
          "wav", 2 },
        { "an odd chunk without its pad byte", riff (wavFmt() + chunk ("junk", "abc", 3) + chunk ("data", audio)), "wav", 4800 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto in = folder.getChildFile (juce::String ("hostile.") + c.extension);
        ASSERT_TRUE (in.replaceWithData (c.bytes.data(), c.bytes.size()));
        const auto outFolder = folder.getChildFile ("out");
        // Each case gets an empty output folder, so whatever is found in it afterwards comes from
        // this run.
        outFolder.deleteRecursively();
        ASSERT_TRUE (outFolder.createDirectory());
        const auto out = outFolder.getChildFile ("out.wav");

        const auto result = render ({ "--quiet", in.getFullPathName(), out.getFullPathName() });

        // Either outcome is accepted where a frame count is given, as long as it is a clean one; a
        // row with -1 has to be refused, so a render there fails at once.
        if (result.code == 0)
        {
            const auto rendered = read (out);
            EXPECT_NE (c.frames, -1) << "rendered " << rendered.getNumSamples() << " frames";
            EXPECT_EQ (rendered.getNumSamples(), c.frames);
            // The warning must appear exactly when the header promises more than the file holds,
            // so needless warnings fail as well.
            EXPECT_EQ (result.err.joinIntoString ("\n").contains (" ends early: its header declares "), c.endsEarly)
                << result.err.joinIntoString ("\n");
        }
        else
        {
            ASSERT_EQ (result.err.size(), 1) << result.err.joinIntoString ("\n");
            EXPECT_TRUE (result.err[0].startsWith ("tarnwick-render: cannot read ")) << result.err[0];
            // Counts files and folders of any name, temporary ones included.
            EXPECT_EQ (outFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0);
        }
    }
}

// Whole folders at once: every take below the folder lands in FOLDER under its own name, a take
// that fails is reported while the others render, and the outputs are the same bytes whatever
// the number of threads.
TEST_F (RendererFixture, BatchRendersFoldersAndReportsTheTakesThatFail)
{
    const auto takes = folder.getChildFile ("takes");
    ASSERT_TRUE (takes.getChildFile ("sub").createDirectory());
    writeTake ("takes/a.wav", 2).moveFileTo (takes.getChildFile ("a.wav"));
    writeTake ("takes/c.aiff", 1).moveFileTo (takes.getChildFile ("c.aiff"));
    // Makes the FLAC take with the renderer itself, with the footswitch off. It lies in a
    // subfolder, so it is found only with -r.
    ASSERT_EQ (render ({ "--quiet", "--set", "POWER=0", takes.getChildFile ("a.wav").getFullPathName(),
                         takes.getChildFile ("sub/b.flac").getFullPathName() })
                   .code,
               0);
    // The first has a take's extension and counts as a take that fails; the second is passed over
    // because of its extension. Together with a.wav, c.aiff and sub/b.flac that makes 4 takes.
    takes.getChildFile ("broken.wav").replaceWithText ("RIFF but not really");
    takes.getChildFile ("notes.txt").replaceWithText ("not a take");

    // Without --quiet, because the summary line on standard output is checked too. Only the output
    // folder and the number of threads differ between two calls.
    auto batch = [&] (const char* jobs, const juce::File& out) {
        return render ({ "--set", "MODS=4", "--set", "DIST=70", takes.getFullPathName(), "-o", out.getFullPathName(), "-r", "-j", jobs });
    };

    const auto one = folder.getChildFile ("one"), four = folder.getChildFile ("four");
    const auto first = batch ("1", one);
    // One bad take makes the exit code 1, even though the other three have been rendered.
    EXPECT_EQ (first.code, 1) << "one take failed";
    ASSERT_EQ (first.err.size(), 1) << first.err.joinIntoString ("\n");
    EXPECT_TRUE (first.err[0].contains ("broken.wav"));
    EXPECT_TRUE (first.out[first.out.size() - 1].startsWith ("3 of 4 takes rendered, 1 failed")) << first.out.joinIntoString ("\n");

    juce::StringArray written;
    // Paths relative to the output folder, with forward slashes so that the expected list is the
    // same on Windows. It shows that subfolders are kept and that each output has its take's
    // format.
    for (const auto& f : one.findChildFiles (juce::File::findFiles, true, "*"))
        written.add (f.getRelativePathFrom (one).replaceCharacter ('\\', '/'));
    written.sort (false);
    EXPECT_EQ (written, juce::StringArray ({ "a.wav", "c.aiff", "sub/b.flac" }));

    EXPECT_EQ (batch ("4", four).code, 1);
    for (const auto& name : written)
    {
        // The files are compared whole, so the order in which threads finish must leave no trace
        // in them, headers included.
        juce::MemoryBlock x, y;
        ASSERT_TRUE (one.getChildFile (name).loadFileAsData (x) && four.getChildFile (name).loadFileAsData (y));
        EXPECT_TRUE (x == y) << name << ": -j 1 and -j 4 give the same bytes";
    }

    // --format picks the outputs' format; the same take renders as it does alone.
    const auto flacs = folder.getChildFile ("flacs");
    // A single take with -o goes the batch way too. The folder need not exist beforehand, and the
    // output keeps the take's name with the new extension.
    EXPECT_EQ (render ({ "--quiet", "--set", "MODS=4", "--set", "DIST=70", takes.getChildFile ("a.wav").getFullPathName(), "-o",
                         flacs.getFullPathName(), "--format", "flac" })
                   .code,
               0);
    const auto alone = folder.getChildFile ("alone.flac");
    ASSERT_EQ (
        render ({ "--quiet", "--set", "MODS=4", "--set", "DIST=70", takes.getChildFile ("a.wav").getFullPathName(), alone.getFullPathName() }).code,
        0);
    juce::MemoryBlock x, y;
    ASSERT_TRUE (flacs.getChildFile ("a.flac").loadFileAsData (x) && alone.loadFileAsData (y));
    EXPECT_TRUE (x == y);
}

// An automation ramp renders the same samples as the processor driven by the same ramp through
// its API in 64-sample blocks, whatever --block is; a CSV file gives the same as the option.
TEST_F (RendererFixture, AutomationRampsRenderAsTheProcessorDrivenByTheSameRamp)
{
    const auto input = writeTake ("take.wav", 2);
    const auto ramp = folder.getChildFile ("ramp.wav");
    // A --block of 1000 is no multiple of 64. The result must still match the 64-sample blocks
    // used below, so automation has a grid of its own, independent of the block option.
    ASSERT_EQ (render ({ "--quiet", "--block", "1000", "--set", "MODS=4", "--automate", "DIST=0.2:10,0.8:90", input.getFullPathName(),
                         ramp.getFullPathName() })
                   .code,
               0);

    const auto csv = folder.getChildFile ("ramp.csv");
    // A heading, rows out of time order and an ID in lower case, all of which must be accepted and
    // give the same ramp.
    csv.replaceWithText ("time,ID,value\n0.8,DIST,90\n0.2,dist,10\n");
    const auto fromFile = folder.getChildFile ("file.wav");
    ASSERT_EQ (
        render ({ "--quiet", "--set", "MODS=4", "--automation", csv.getFullPathName(), input.getFullPathName(), fromFile.getFullPathName() }).code,
        0);

    // The processor, driven as the renderer promises: a quarter second of silence first, the
    // value at each 64-sample block's start time.
    TarnwickAudioProcessor processor (false, false);
    processor.prepareToPlay (48000.0, 64);
    processor.powerParam->setValueNotifyingHost (1.0f);
    // setParameter takes the value in the units of --set, here circuit 4, whereas
    // setValueNotifyingHost above takes a normalised one.
    render::setParameter (*processor.modsParam, 4.0);
    const auto take = read (input);
    // A quarter of a second at 48 kHz. It is not a multiple of 64: 187 blocks end at 11968, so the
    // take's first sample falls on index 32 of the next block.
    const auto preRoll = 12000;
    juce::AudioBuffer<float> expected (2, take.getNumSamples());
    juce::MidiBuffer midi;
    const render::Automation automation { "DIST", { { 0.2, 10.0 }, { 0.8, 90.0 } } };

    // q counts processed samples from the start of the silence, and the take's own position is q -
    // 12000. The last block reaches past the end of the take and is filled up with silence.
    for (int q = 0; q < preRoll + take.getNumSamples(); q += 64)
    {
        juce::AudioBuffer<float> block (2, 64);
        block.clear();
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i)
                if (const auto t = q + i - preRoll; t >= 0 && t < take.getNumSamples())
                    block.setSample (c, i, take.getSample (c, t));

        // Set before the block is processed, from the time of its first sample. The first block
        // lies at (0 - 12000) / 48000 = -0.25 s, so the automation is also asked for times before
        // the take.
        render::setParameter (*processor.distParam, automation.valueAt ((q - preRoll) / 48000.0));
        processor.processBlock (block, midi);

        // Keeps only what belongs to the take: the output of the silence ahead of it and of the
        // filling behind it is dropped.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i)
                if (const auto t = q + i - preRoll; t >= 0 && t < take.getNumSamples())
                    expected.setSample (c, t, block.getSample (c, i));
    }

    for (const auto& file : { ramp, fromFile })
    {
        const auto rendered = read (file);
        ASSERT_EQ (rendered.getNumSamples(), take.getNumSamples());
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < take.getNumSamples(); ++i)
                ASSERT_EQ (rendered.getSample (c, i), expected.getSample (c, i)) << file.getFileName() << " " << c << " " << i;
    }

    // An HQ switch on the way keeps the take's length and place.
    const auto hq = folder.getChildFile ("hq.wav");
    // HQ changes the latency in the middle of the render, and the output must still have one frame
    // for each frame of the take.
    ASSERT_EQ (render ({ "--quiet", "--automate", "HQ=0:0,0.5:1", input.getFullPathName(), hq.getFullPathName() }).code, 0);
    EXPECT_EQ (read (hq).getNumSamples(), take.getNumSamples());

    // Seven million rows (63 MB), out of order: the same ramp as its two points.
    {
        std::string rows;
        // Each row has 9 bytes with its line end, so 3.5 million pairs are exactly 63,000,000
        // bytes and the string never has to grow.
        rows.reserve (63000000);
        for (int i = 0; i < 3500000; ++i)
            rows += ".8,MIX,9\n.2,MIX,1\n";
        const auto many = folder.getChildFile ("many.csv");
        ASSERT_TRUE (many.replaceWithData (rows.data(), rows.size()));
        const auto fromMany = folder.getChildFile ("many.wav"), fromTwo = folder.getChildFile ("two.wav");
        ASSERT_EQ (render ({ "--quiet", "--automation", many.getFullPathName(), input.getFullPathName(), fromMany.getFullPathName() }).code, 0);
        // The same two points given once. Equal bytes mean that the repeated points neither shift
        // the ramp nor change its slope.
        ASSERT_EQ (render ({ "--quiet", "--automate", "MIX=0.2:1,0.8:9", input.getFullPathName(), fromTwo.getFullPathName() }).code, 0);
        juce::MemoryBlock x, y;
        ASSERT_TRUE (fromMany.loadFileAsData (x) && fromTwo.loadFileAsData (y));
        EXPECT_TRUE (x == y);
    }

    // Four kinds of mistake, a time that is no number, a value out of range, an unknown ID and a
    // missing list of points, all end with the usage code 2.
    for (const auto& bad : { "DIST=0:10,x:20", "DIST=0:200", "FUZZ=0:1", "DIST" })
        EXPECT_EQ (render ({ "--quiet", "--automate", bad, input.getFullPathName(), hq.getFullPathName() }).code, 2) << bad;
}

// A sweep renders one take once per point of the grid, named after its settings, with an index
// of every parameter's value; each output is the take rendered with those settings.
TEST_F (RendererFixture, SweepsRenderAGridWithAnIndex)
{
    const auto input = writeTake ("take.wav", 1);
    const auto out = folder.getChildFile ("sweep");
    // A sweep is written as first:last:count, so MODS takes 3 and 4 and DIST takes 40, 50 and 60:
    // 2 * 3 = 6 points.
    const auto result = render (
        { "--quiet", "--set", "TONE=30", "--sweep", "MODS=3:4:2", "--sweep", "DIST=40:60:3", input.getFullPathName(), "-o", out.getFullPathName() });
    ASSERT_EQ (result.code, 0) << result.err.joinIntoString ("\n");

    juce::StringArray lines;
    lines.addLines (out.getChildFile ("index.csv").loadFileAsString());
    lines.removeEmptyStrings();
    // The heading and six rows, after empty lines are removed.
    ASSERT_EQ (lines.size(), 7);
    EXPECT_EQ (lines[0], "file,POWER,TONE,DIST,LEVEL,IGAIN,OGAIN,MIX,HQ,MODS,COMP");
    // The file name lists the swept parameters in the order given, while the columns hold every
    // parameter in its fixed order. TONE is 30 in each row because --set applies to the whole
    // grid, and the rest are defaults with the power on.
    EXPECT_EQ (lines[1], "MODS=3_DIST=40.wav,1,30,40,50,0,0,100,0,3,0");
    // The last row has both sweeps at their ends. The first row and this one fix the order of the
    // grid.
    EXPECT_TRUE (lines[6].startsWith ("MODS=4_DIST=60.wav,1,30,60,"));

    // Renders a middle point on its own, so the sweep is compared with settings that are neither
    // the first nor the last of the grid.
    const auto alone = folder.getChildFile ("alone.wav");
    ASSERT_EQ (
        render ({ "--quiet", "--set", "TONE=30", "--set", "MODS=4", "--set", "DIST=50", input.getFullPathName(), alone.getFullPathName() }).code, 0);
    juce::MemoryBlock x, y;
    ASSERT_TRUE (out.getChildFile ("MODS=4_DIST=50.wav").loadFileAsData (x) && alone.loadFileAsData (y));
    EXPECT_TRUE (x == y);

    // Without -o the last path is an ordinary output file, which cannot take three renders, so the
    // command line is refused.
    EXPECT_EQ (render ({ "--quiet", "--sweep", "DIST=0:100:3", input.getFullPathName(), alone.getFullPathName() }).code, 2) << "a sweep needs -o";
}

// A data set spread over machines: a sweep rendered as three shards gives the same outputs and,
// with the shards' parts of the index put one after the other, the same index as one run.
TEST_F (RendererFixture, ShardsOfASweepAddUpToTheWholeRun)
{
    const auto input = writeTake ("take.wav", 1).getFullPathName();
    // Ends with "-o" on purpose: each run below appends its own folder as the next argument.
    const juce::StringArray grid { "--quiet", "--sweep", "MODS=2:4:3", "--sweep", "DIST=10:90:3", input, "-o" };
    const auto whole = folder.getChildFile ("whole"), shards = folder.getChildFile ("shards");

    auto args = grid;
    args.add (whole.getFullPathName());
    ASSERT_EQ (render (args).code, 0);

    juce::String merged;
    for (int k = 1; k <= 3; ++k)
    {
        args = grid;
        // The shards share one output folder, and each writes an index named after its own part,
        // so they cannot overwrite one another's.
        args.addArray ({ shards.getFullPathName(), "--shard", juce::String (k) + "/3" });
        const auto part = render (args);
        ASSERT_EQ (part.code, 0) << part.err.joinIntoString ("\n");
        merged += shards.getChildFile ("index-" + juce::String (k) + "-of-3.csv").loadFileAsString();
    }

    // Equal text means that the parts are consecutive and that the heading appears once, in the
    // first of them.
    EXPECT_EQ (merged, whole.getChildFile ("index.csv").loadFileAsString());

    juce::StringArray names;
    for (const auto& f : whole.findChildFiles (juce::File::findFiles, false, "*.wav"))
        names.add (f.getFileName());
    // 3 * 3 points. Were the list empty, the loop below would pass without comparing anything.
    ASSERT_EQ (names.size(), 9);

    for (const auto& name : names)
    {
        juce::MemoryBlock x, y;
        ASSERT_TRUE (whole.getChildFile (name).loadFileAsData (x) && shards.getChildFile (name).loadFileAsData (y)) << name;
        EXPECT_TRUE (x == y) << name;
    }

    // The last point of a grid of 100,000 is found and rendered alone; --max-points bounds the
    // grid, whatever part of it is asked for.
    const auto big = folder.getChildFile ("big");
    // 1000 * 100 points in as many shards leave one point for each. The last has both parameters
    // at 100, and rendering it must not require the other 99,999.
    const auto last = render (
        { "--quiet", "--sweep", "DIST=0:100:1000", "--sweep", "TONE=0:100:100", input, "-o", big.getFullPathName(), "--shard", "100000/100000" });
    ASSERT_EQ (last.code, 0) << last.err.joinIntoString ("\n");
    // The file is compared with its line end. There is no heading, since this is not the first
    // shard.
    EXPECT_EQ (big.getChildFile ("index-100000-of-100000.csv").loadFileAsString(), "DIST=100_TONE=100.wav,1,100,100,50,0,0,100,0,0,0\r\n");
    EXPECT_TRUE (big.getChildFile ("DIST=100_TONE=100.wav").existsAsFile());
    // Shard 1 would render a single point, but the limit is checked against the whole grid, which
    // is one point larger than 99999.
    EXPECT_EQ (render ({ "--quiet", "--max-points", "99999", "--sweep", "DIST=0:100:1000", "--sweep", "TONE=0:100:100", input, "-o",
                         big.getFullPathName(), "--shard", "1/100000" })
                   .code,
               2);
}

// A symbolic link as the output is written through: its target takes the render, the link stays.
TEST_F (RendererFixture, AnOutputThatIsASymbolicLinkIsWrittenThrough)
{
    const auto input = writeTake ("take.wav", 1);
    const auto target = folder.getChildFile ("sub/target.wav");
    ASSERT_TRUE (target.create());
    ASSERT_TRUE (target.replaceWithText ("old"));
    const auto link = folder.getChildFile ("link.wav");
#if defined(_WIN32)
    if (!target.createSymbolicLink (link, true))
        GTEST_SKIP() << "this Windows account may not create symbolic links";
#else
    ASSERT_TRUE (target.createSymbolicLink (link, true));
#endif

    ASSERT_EQ (render ({ "--quiet", input.getFullPathName(), link.getFullPathName() }).code, 0);
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (read (target).getNumSamples(), 48000);
    EXPECT_EQ (folder.getChildFile ("sub").getNumberOfChildFiles (juce::File::findFiles, "*"), 1) << "nothing else beside the target";
}

// An existing output is replaced whole, over and over; an OUTPUT that is the INPUT by another
// name (the same path, a hard link to it, on Windows the name in other letter cases) is refused
// and the take stays as it was.
TEST_F (RendererFixture, AnExistingOutputIsReplacedButNeverTheInput)
{
    const auto input = writeTake ("take.wav", 1);
    juce::MemoryBlock take;
    ASSERT_TRUE (input.loadFileAsData (take));

    const auto output = folder.getChildFile ("out.wav");
    ASSERT_TRUE (output.replaceWithText ("old"));
    for (const auto* dist : { "DIST=20", "DIST=90" })
    {
        ASSERT_EQ (render ({ "--quiet", "--set", dist, input.getFullPathName(), output.getFullPathName() }).code, 0) << dist;
        EXPECT_EQ (read (output).getNumSamples(), 48000) << dist;
    }

    const auto hardLink = folder.getChildFile ("hard.wav");
    const auto native = [] (const juce::File& f) { return std::filesystem::path (FileSystem::nativePath (f.getFullPathName())); };
    std::error_code error;
    std::filesystem::create_hard_link (native (input), native (hardLink), error);
    ASSERT_FALSE (error) << error.message();

    juce::StringArray namesOfTheInput { input.getFullPathName(), hardLink.getFullPathName() };
#if defined(_WIN32)
    namesOfTheInput.add (folder.getChildFile ("TAKE.WAV").getFullPathName());
#endif
    for (const auto& name : namesOfTheInput)
    {
        const auto result = render ({ "--quiet", input.getFullPathName(), name });
        EXPECT_EQ (result.code, 2) << name;
        ASSERT_FALSE (result.err.isEmpty()) << name;
        EXPECT_TRUE (result.err[0].contains ("OUTPUT names the INPUT file")) << result.err[0];
        juce::MemoryBlock after;
        ASSERT_TRUE (input.loadFileAsData (after));
        EXPECT_TRUE (after == take) << name;
    }

    EXPECT_EQ (filesInFolder(), (juce::StringArray { "hard.wav", "out.wav", "take.wav" })) << "no temporary file left";
}

// Out of memory, the renderer says so in one line and exits with 1, never aborts.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TARNWICK_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TARNWICK_UNDER_SANITIZER 1
#endif
#endif

#if !defined(_WIN32) // named pipes, processes and signals are Linux's
TEST_F (RendererFixture, OutOfMemoryIsOneLine)
{
    SKIP_WHERE_THE_RENDERER_CANNOT_START();
#ifdef TARNWICK_UNDER_SANITIZER
    GTEST_SKIP() << "a sanitizer's runtime needs more address space than the limit this test sets";
#else
    const auto input = writeTake ("take.wav", 1).getFullPathName().toStdString();
    const std::string program = TARNWICK_RENDER_PROGRAM, out = folder.getChildFile ("grid").getFullPathName().toStdString();
    const auto errors = folder.getChildFile ("errors.txt").getFullPathName().toStdString();

    const auto child = ::fork();
    ASSERT_GE (child, 0);

    if (child == 0)
    {
        // A billion points, allowed: more bookkeeping than 2 GB of address space holds.
        const rlimit limit { 2ull << 30, 2ull << 30 };
        ::setrlimit (RLIMIT_AS, &limit);
        ::freopen (errors.c_str(), "w", stderr);
        ::execl (program.c_str(), program.c_str(), "--quiet", "--max-points", "1000000000", "--sweep", "DIST=0:100:1000", "--sweep",
                 "TONE=0:100:1000", "--sweep", "LEVEL=0:100:1000", input.c_str(), "-o", out.c_str(), (char*) nullptr);
        ::_exit (127);
    }

    int status = 0;
    ASSERT_EQ (::waitpid (child, &status, 0), child);
    ASSERT_TRUE (WIFEXITED (status)) << "status " << status;
    EXPECT_EQ (WEXITSTATUS (status), 1);
    EXPECT_EQ (juce::File (errors).loadFileAsString(), "tarnwick-render: out of memory\n");
#endif
}
#endif

#if !defined(_WIN32) // named pipes, processes and signals are Linux's
// An interrupted render leaves nothing behind, however it is interrupted and however many renders
// run at once: the temporary outputs go with the process.
TEST_F (RendererFixture, AnInterruptedRenderLeavesNothingBehind)
{
    SKIP_WHERE_THE_RENDERER_CANNOT_START();
    const std::string program = TARNWICK_RENDER_PROGRAM;
    const auto out = folder.getChildFile ("out");
    ASSERT_TRUE (out.createDirectory());

    // Two folders of 200 takes (links to one file each): takes of a minute, long enough that 100
    // renders at once are all under way before the first ends however busy the machine is, and
    // takes of a second, which end one after the other.
    const auto minuteTake = writeTake ("minute.wav", 2, 48000.0, 60).getFullPathName().toStdString();
    const auto secondTake = writeTake ("second.wav", 2, 48000.0, 1).getFullPathName().toStdString();
    const auto minutes = folder.getChildFile ("minutes"), seconds = folder.getChildFile ("seconds");

    for (const auto& [take, takes] : { std::pair { minuteTake, minutes }, std::pair { secondTake, seconds } })
    {
        ASSERT_TRUE (takes.createDirectory());
        for (int i = 0; i < 200; ++i)
            ASSERT_EQ (::link (take.c_str(), takes.getChildFile ("t" + juce::String (i) + ".wav").getFullPathName().toRawUTF8()), 0);
    }

    auto temporaries = [&out]
    {
        auto n = 0;
        for (const auto& f : out.findChildFiles (juce::File::findFiles, false, ".*"))
            n += f.getFileName().endsWith (".tmp") ? 1 : 0;
        return n;
    };

    struct Case
    {
        const char* what;
        int signalNumber;
        std::vector<std::string> args;
        int temporariesFirst; // the signal comes once more temporary outputs than this exist
        int seconds;          // the takes' length
    };

    auto batch = [&] (const juce::File& takes, std::vector<std::string> args)
    {
        args.insert (args.end(), { takes.getFullPathName().toStdString(), "-o", out.getFullPathName().toStdString() });
        return args;
    };

    const Case cases[] = {
        { "one render, SIGTERM",
          SIGTERM,
          { "--quiet", "--set", "HQ=1", minuteTake, out.getChildFile ("out.wav").getFullPathName().toStdString() },
          0,
          60 },
        { "100 at once, Ctrl+C", SIGINT, batch (minutes, { "--quiet", "-j", "100" }), 64, 60 },
        { "100 at once, the terminal closed", SIGHUP, batch (minutes, { "--quiet", "-j", "100" }), 64, 60 },
        { "standard output closed", SIGPIPE, batch (seconds, { "-j", "4" }), -1, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        out.deleteRecursively();
        ASSERT_TRUE (out.createDirectory());

        int pipeEnds[2];
        ASSERT_EQ (::pipe (pipeEnds), 0);
        std::vector<const char*> argv { program.c_str() };
        for (const auto& a : c.args)
            argv.push_back (a.c_str());
        argv.push_back (nullptr);

        const auto child = ::fork();
        ASSERT_GE (child, 0);

        if (child == 0)
        {
            ::dup2 (pipeEnds[1], STDOUT_FILENO);
            ::close (pipeEnds[0]);
            ::close (pipeEnds[1]);
            std::signal (SIGPIPE, SIG_DFL);
            ::execv (program.c_str(), const_cast<char* const*> (argv.data()));
            ::_exit (127);
        }

        ::close (pipeEnds[1]);

        // SIGPIPE: nobody reads, so the first line the renderer writes, once its first take is
        // done and three more are under way, ends it. The other signals are sent once enough
        // temporary outputs exist: the renders are under way.
        if (c.signalNumber != SIGPIPE)
        {
            auto status = 0, seen = 0;
            auto ended = false;
            const auto underWay = runMessageLoopUntil (
                [&]
                {
                    ended = ::waitpid (child, &status, WNOHANG) == child;
                    seen = temporaries();
                    return ended || seen > c.temporariesFirst;
                },
                120000);

            ASSERT_FALSE (ended) << "the renderer ended before it was interrupted, status " << status << ", " << seen << " temporaries seen last";
            ASSERT_TRUE (underWay) << "the renders started: " << seen << " temporaries seen last";
            ::kill (child, c.signalNumber);
        }

        ::close (pipeEnds[0]);
        int status = 0;
        ASSERT_EQ (::waitpid (child, &status, 0), child);
        EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == c.signalNumber) << "status " << status;
        EXPECT_EQ (temporaries(), 0);

        // What was written is complete: every output reads to the take's full length.
        for (const auto& f : out.findChildFiles (juce::File::findFiles, false, "*.wav"))
            EXPECT_EQ (read (f).getNumSamples(), c.seconds * 48000) << f.getFileName();
    }
}
#endif

#if !defined(_WIN32) // Windows names are UTF-16: there are no names that are not text
// File names are bytes: a take whose name is not UTF-8 renders, alone and in a batch, into
// outputs that keep its bytes.
TEST_F (RendererFixture, TakesWhoseNamesAreNotUtf8)
{
    namespace fs = std::filesystem;
    const auto base = folder.getFullPathName().toStdString();
    ASSERT_EQ (fs::create_directory (base + "/in"), true);
    fs::rename (writeTake ("take.wav", 1).getFullPathName().toStdString(), base + "/in/t\xff\xfe.wav");

    const auto single = render ({ "--quiet", pathFromBytes (base + "/in/t\xff\xfe.wav"), pathFromBytes (base + "/o\xff.flac") });
    EXPECT_EQ (single.code, 0) << single.err.joinIntoString ("\n");
    EXPECT_TRUE (fs::is_regular_file (base + "/o\xff.flac"));

    const auto batch = render ({ "--quiet", pathFromBytes (base + "/in"), "-o", pathFromBytes (base + "/out") });
    EXPECT_EQ (batch.code, 0) << batch.err.joinIntoString ("\n");
    EXPECT_TRUE (fs::is_regular_file (base + "/out/t\xff\xfe.wav"));

    // The framework's own folder iteration (the fixture's clean-up) cannot read such names.
    for (const auto* path : { "/o\xff.flac", "/in", "/out" })
        fs::remove_all (base + path);
}
#endif
