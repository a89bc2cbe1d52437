// The standalone app as a Linux guitarist runs it: on a JACK server (here one of the tests' own,
// on the dummy backend), its ports connected to a client of the tests' own that plays a tone and
// records what comes back.
#include "TarnwickAudioProcessor.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <limits>
#include <thread>
#include <vector>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using namespace std::chrono_literals;

constexpr double rate = 48000.0;

// Polls until the condition holds or the time is up; returns whether it held.
template <typename Condition>
bool waitFor (Condition condition, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;

    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;

        std::this_thread::sleep_for (20ms);
    }

    return true;
}

// A program started with fork and exec, ended (SIGTERM, then SIGKILL) when this goes.
struct Program
{
    explicit Program (std::vector<std::string> args)
    {
        pid = fork();

        if (pid == 0)
        {
            std::vector<char*> argv;
            for (auto& a : args)
                argv.push_back (a.data());
            argv.push_back (nullptr);

            // Ended with the test, also when a sanitizer ends it early: a server left running
            // would keep the test's output open, and its runner waiting.
            prctl (PR_SET_PDEATHSIG, SIGTERM);

            // Quiet: the server and the app talk a lot on their outputs.
            (void) freopen ("/dev/null", "w", stdout);
            execvp (argv[0], argv.data());
            _exit (127);
        }
    }

    ~Program()
    {
        if (pid <= 0)
            return;

        kill (pid, SIGTERM);

        if (!waitFor ([this] { return waitpid (pid, nullptr, WNOHANG) == pid; }, 3000ms))
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
    }

    bool running() const { return pid > 0 && waitpid (pid, nullptr, WNOHANG) == 0; }

    pid_t pid = -1;
};

// Plays a 220 Hz tone (330 Hz on the right) at -10 dBFS from one client and records what a second
// client hears, both by the server's frame time: two clients, so that the graph through the app
// has no cycle.
struct ToneClient
{
    static constexpr size_t capacity = (size_t) rate * 30;

    ToneClient()
    {
        // Exactly these names, which the app's settings give as its devices: the server would
        // otherwise rename a client whose name is taken ("-01").
        const auto options = (jack_options_t) (JackNoStartServer | JackUseExactName);
        source = jack_client_open (sourceName, options, nullptr);
        sink = jack_client_open (sinkName, options, nullptr);

        if (source == nullptr || sink == nullptr)
            return;

        for (int c = 0; c < 2; ++c)
        {
            outputs[c] = jack_port_register (source, ("out_" + std::to_string (c + 1)).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
            inputs[c] = jack_port_register (sink, ("in_" + std::to_string (c + 1)).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
            played[c].assign (capacity, 0.0f);
            heard[c].assign (capacity, 0.0f);
        }

        start = jack_frame_time (source);
        jack_set_process_callback (source, play, this);
        jack_set_process_callback (sink, record, this);
        jack_activate (source);
        jack_activate (sink);
    }

    ~ToneClient()
    {
        for (auto* client : { source, sink })
            if (client != nullptr)
                jack_client_close (client);
    }

    bool ready() const { return source != nullptr && sink != nullptr; }

    static int play (jack_nframes_t frames, void* arg)
    {
        auto& self = *static_cast<ToneClient*> (arg);
        const auto at = (size_t) (frameTime (self.source) - self.start);

        for (int c = 0; c < 2; ++c)
        {
            auto* out = static_cast<float*> (jack_port_get_buffer (self.outputs[c], frames));

            for (jack_nframes_t i = 0; i < frames; ++i)
            {
                const auto t = (double) (at + i) / rate;
                out[i] = 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * (c == 0 ? 220.0 : 330.0) * t);

                if (at + i < capacity)
                    self.played[c][at + i] = out[i];
            }
        }

        self.playedTo.store (std::min (at + frames, capacity));
        return 0;
    }

    static int record (jack_nframes_t frames, void* arg)
    {
        auto& self = *static_cast<ToneClient*> (arg);
        const auto at = (size_t) (frameTime (self.sink) - self.start);

        for (int c = 0; c < 2; ++c)
        {
            const auto* in = static_cast<const float*> (jack_port_get_buffer (self.inputs[c], frames));

            for (jack_nframes_t i = 0; i < frames && at + i < capacity; ++i)
            {
                self.heard[c][at + i] = in[i];

                if (std::abs (in[i]) > 0.05f && self.firstHeard.load() == notYet)
                    self.firstHeard.store (at + i);
            }
        }

        self.now.store (std::min (at + frames, capacity));
        return 0;
    }

    bool connected() const { return jack_port_connected (inputs[0]) > 0 && jack_port_connected (outputs[0]) > 0; }

    // Every port of the server with what it is connected to, for a failure's message.
    std::string graph() const
    {
        std::string text;
        const auto** ports = jack_get_ports (sink, nullptr, nullptr, 0);

        for (auto** p = ports; p != nullptr && *p != nullptr; ++p)
        {
            text += std::string ("\n  ") + *p;

            if (const auto** peers = jack_port_get_all_connections (sink, jack_port_by_name (sink, *p)))
            {
                for (auto** q = peers; *q != nullptr; ++q)
                    text += std::string (" -> ") + *q;
                jack_free (peers);
            }
        }

        jack_free (ports);
        return text;
    }

    static jack_nframes_t frameTime (jack_client_t* client) { return jack_last_frame_time (client); }

    static constexpr const char* sourceName = "tarnwick-test-source";
    static constexpr const char* sinkName = "tarnwick-test-sink";

    jack_client_t* source = nullptr;
    jack_client_t* sink = nullptr;
    jack_port_t* outputs[2] {};
    jack_port_t* inputs[2] {};
    std::vector<float> played[2], heard[2];
    jack_nframes_t start = 0;
    static constexpr size_t notYet = std::numeric_limits<size_t>::max();
    std::atomic<size_t> now { 0 }, playedTo { 0 }; // what the recording and the tone have reached
    std::atomic<size_t> firstHeard { notYet };     // the first sample heard from the app
};

// A desktop sound card as PipeWire shows it to JACK clients: one client whose outputs are the
// monitors of what it plays, then what it captures, and whose inputs play.
struct CardClient
{
    CardClient()
    {
        client = jack_client_open (name, (jack_options_t) (JackNoStartServer | JackUseExactName), nullptr);

        if (client == nullptr)
            return;

        for (const auto* port : { "monitor_FL", "monitor_FR", "capture_FL", "capture_FR" })
            jack_port_register (client, port, JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);

        for (const auto* port : { "playback_FL", "playback_FR" })
            jack_port_register (client, port, JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);

        jack_activate (client);
    }

    ~CardClient()
    {
        if (client != nullptr)
            jack_client_close (client);
    }

    // The app's ports that a port of the card is connected to, joined by spaces.
    std::string peersOf (const char* port) const
    {
        std::string peers;

        if (const auto** connections = jack_port_get_all_connections (client, jack_port_by_name (client, (std::string (name) + ":" + port).c_str())))
        {
            for (auto** c = connections; *c != nullptr; ++c)
                peers += (peers.empty() ? "" : " ") + std::string (*c);
            jack_free (connections);
        }

        return peers;
    }

    static constexpr const char* name = "tarnwick-test-card";
    jack_client_t* client = nullptr;
};

// The app's own settings file: JACK with the given input and output devices, input not muted,
// and the plug-in state that the app restores at start.
void writeAppSettings (bool footswitchOn, const char* inputDevice = ToneClient::sourceName, const char* outputDevice = ToneClient::sinkName)
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Tarnwick";
    options.filenameSuffix = ".settings";
    options.folderName = "~/.config";
    juce::PropertiesFile settings (options);

    juce::XmlElement setup ("DEVICESETUP");
    setup.setAttribute ("deviceType", "JACK");
    setup.setAttribute ("audioOutputDeviceName", outputDevice);
    setup.setAttribute ("audioInputDeviceName", inputDevice);
    setup.setAttribute ("audioDeviceRate", rate);
    settings.setValue ("audioSetup", &setup);
    settings.setValue ("shouldMuteInput", false);

    TarnwickAudioProcessor processor (false);
    processor.powerParam->setValueNotifyingHost (footswitchOn ? 1.0f : 0.0f);
    processor.modsParam->setValueNotifyingHost (processor.modsParam->getValueForText ("JCM"));
    processor.distParam->setValueNotifyingHost (0.8f);
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    settings.setValue ("filterState", state.toBase64Encoding());
    ASSERT_TRUE (settings.saveIfNeeded());
}

// The share of the 1024-sample stretches of [from, to) in which what was heard equals (within
// 1e-5 of the tone's peak) what was played some number of samples earlier. Stretch by stretch,
// because the dummy backend runs without real-time priority: on a busy machine a late cycle (an
// xrun) may spoil one and shift what follows.
float shareHeardUnchanged (const std::vector<float>& played, const std::vector<float>& heard, size_t from, size_t to)
{
    constexpr size_t stretch = 1024;

    auto matchesAt = [&] (size_t start, size_t lag)
    {
        for (size_t i = start; i < start + stretch && i < to; ++i)
            if (std::abs (heard[i] - played[i - lag]) > 0.3f * 1.0e-5f)
                return false;
        return true;
    };

    auto matching = 0, stretches = 0;

    for (size_t start = from; start < to; start += stretch, ++stretches)
        for (size_t lag = 0; lag < 8192 && lag <= start; ++lag)
            if (matchesAt (start, lag))
            {
                ++matching;
                break;
            }

    return (float) matching / (float) stretches;
}

struct StandaloneOnJack : ::testing::Test
{
    void SetUp() override
    {
        // The app plays only once its window is up.
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "no display: the standalone's JACK test is skipped";

        // A server name of our own keeps clear of any server the machine runs.
        setenv ("JACK_DEFAULT_SERVER", ("tarnwick-test-" + std::to_string (getpid())).c_str(), 1);
        server = std::make_unique<Program> (
            std::vector<std::string> { "jackd", "--no-realtime", "--timeout", "10000", "-d", "dummy", "-r", "48000", "-p", "4096" });

        // While the server comes up, one of the two clients may open and the other not: the
        // half-open pair is closed before the next try, so that its names are free again.
        const auto openTheClients = [this]
        {
            tone.reset();
            tone = std::make_unique<ToneClient>();
            return tone->ready();
        };

        if (!waitFor (openTheClients, 5000ms))
            GTEST_SKIP() << "jackd could not be started here: the standalone's JACK test is skipped";
    }

    void TearDown() override
    {
        tone.reset();
        server.reset();
    }

    // Runs the app until a second of its output is recorded; false if it never connects. The
    // second heard lies in [heardFrom, heardTo) of the recording.
    bool playThroughTheApp()
    {
        tone->firstHeard.store (ToneClient::notYet);
        Program app ({ TARNWICK_STANDALONE_PROGRAM });

        // A sanitizer build of the app on a busy machine takes its time to start.
        if (!waitFor ([&] { return tone->connected() || !app.running(); }, 60000ms) || !app.running())
        {
            graphWithoutTheTone = tone->graph();
            return false;
        }

        const auto** ports = jack_get_ports (tone->sink, "^Tarnwick:", nullptr, 0);
        appPorts = 0;
        for (auto** p = ports; p != nullptr && *p != nullptr; ++p)
            ++appPorts;
        jack_free (ports);

        // Past the app's first sound and the pedal's fade-in (a sanitizer build of the app may
        // miss its first cycles).
        // Never heard: the next second's silence is what the test looks at.
        heardFrom = waitFor ([&] { return tone->firstHeard.load() != ToneClient::notYet; }, 60000ms)
                        ? std::max (tone->now.load(), tone->firstHeard.load() + (size_t) (0.5 * rate))
                        : tone->now.load();
        heardTo = heardFrom + (size_t) rate;
        return heardTo < ToneClient::capacity && waitFor ([&] { return tone->now.load() >= heardTo && tone->playedTo.load() >= heardTo; }, 10000ms);
    }

    std::unique_ptr<Program> server;
    std::unique_ptr<ToneClient> tone;
    std::string graphWithoutTheTone;
    int appPorts = 0;
    size_t heardFrom = 0, heardTo = 0;
};
} // namespace

TEST_F (StandaloneOnJack, ThePedalPlaysThroughJackPortsNamedAfterTheApp)
{
    struct Case
    {
        bool footswitchOn;
        const char* what;
    };

    for (const auto& c : { Case { false, "off: the input passes unchanged" }, Case { true, "on: the tone comes back distorted" } })
    {
        SCOPED_TRACE (c.what);
        writeAppSettings (c.footswitchOn);
        ASSERT_TRUE (playThroughTheApp()) << "the app did not connect to the test clients' ports; the server's ports:" << graphWithoutTheTone;

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto unchanged = shareHeardUnchanged (tone->played[ch], tone->heard[ch], heardFrom, heardTo);

            const auto heardPeak = *std::max_element (tone->heard[ch].begin() + (long) heardFrom, tone->heard[ch].begin() + (long) heardTo);
            EXPECT_GT (heardPeak, 0.05f) << "channel " << ch << ": the app is heard";

            if (c.footswitchOn)
                EXPECT_EQ (unchanged, 0.0f) << "channel " << ch;
            else
                EXPECT_GE (unchanged, 0.5f) << "channel " << ch;
        }

        EXPECT_EQ (appPorts, 4) << "two inputs and two outputs, named after the app";
    }
}

// A card whose one client offers monitor ports before its capture ports: the app, with no input
// channels chosen, listens to the capture ports, never to the monitors of what it plays.
TEST_F (StandaloneOnJack, TheDefaultInputOfACardIsItsCapturePorts)
{
    CardClient card;
    ASSERT_NE (card.client, nullptr);
    writeAppSettings (true, CardClient::name, CardClient::name);

    Program app ({ TARNWICK_STANDALONE_PROGRAM });
    const auto listening = [&] { return !card.peersOf ("capture_FL").empty() && !card.peersOf ("capture_FR").empty(); };
    ASSERT_TRUE (waitFor ([&] { return listening() || !app.running(); }, 60000ms) && app.running())
        << "the app never listened to the capture ports; the server's ports:" << tone->graph();

    // The app names its input ports after the card's channels they take (the third and fourth).
    EXPECT_EQ (card.peersOf ("capture_FL"), "Tarnwick:in_3");
    EXPECT_EQ (card.peersOf ("capture_FR"), "Tarnwick:in_4");
    EXPECT_EQ (card.peersOf ("monitor_FL"), "");
    EXPECT_EQ (card.peersOf ("monitor_FR"), "");
    EXPECT_EQ (card.peersOf ("playback_FL"), "Tarnwick:out_1");
}
