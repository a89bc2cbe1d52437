// The LV2 bundle as the hosts that reach it through its ports see it (lv2apply, jalv's console,
// ecasound, pedalboards): loaded with lilv, described, instantiated, driven through its control
// ports, its state saved and restored, its presets applied. No display is needed.

#include "DSP/CircuitModel.h"
#include "State/FactoryPresets.h"
#include "TarnwickAudioProcessor.h"
#include "support/GuitarSignal.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/port-props/port-props.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/units/units.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Both the plug-in instance and the directly driven processor use this rate and block size, so
// their outputs can be compared sample for sample.
constexpr double rate = 48000.0;
constexpr int block = 512;
const std::string stereoUri = TARNWICK_LV2_URI;
// Built from the string above, which must stay declared first: globals in one source file are
// initialised in order of declaration.
const std::string monoUri = stereoUri + "-mono";
// The order is part of the contract: entry i is the symbol of port i and belongs to parameter i.
const char* const symbols[] = { "power", "tone", "dist", "level", "in_gain", "out_gain", "mix", "hq", "circuit", "gate" };

// The URID map a host gives its plug-ins.
struct UridMap
{
    // The two C structures carry a pointer back to this object, so it must stay where it was
    // built; copying it would leave the handles on the old one.
    UridMap()
    {
        map.handle = this;
        // A lambda without captures converts to the plain function pointer LV2 expects; the object
        // comes back through the handle.
        map.map = [] (LV2_URID_Map_Handle h, const char* uri) { return static_cast<UridMap*> (h)->idOf (uri); };
        unmap.handle = this;
        unmap.unmap = [] (LV2_URID_Unmap_Handle h, LV2_URID id) { return static_cast<UridMap*> (h)->uriOf (id); };
    }

    LV2_URID idOf (const char* uri)
    {
        // Ids count from 1, since 0 means "no id" in LV2. The first URI gets 1, the next new one
        // 2, and a repeated URI gets the id it already has.
        auto [it, added] = ids.emplace (uri, (LV2_URID) (uris.size() + 1));
        if (added)
            uris.push_back (it->first.c_str());
        // The list keeps pointers into the map's own keys. Map entries do not move when others are
        // added, so the pointers last as long as the map.
        return it->second;
    }

    const char* uriOf (LV2_URID id) const { return id >= 1 && id <= uris.size() ? uris[id - 1] : nullptr; }

    std::map<std::string, LV2_URID> ids;
    std::vector<const char*> uris;
    LV2_URID_Map map {};
    LV2_URID_Unmap unmap {};
};

// The bundle, loaded into a world of its own.
struct Bundle
{
    Bundle()
    {
        world = lilv_world_new();
        auto* path = lilv_new_file_uri (world, nullptr, TARNWICK_LV2_BUNDLE "/");
        // Loads this one bundle and nothing from the system's LV2 path, so installed plug-ins
        // cannot affect the result. The slash at the end of the path is needed, as a bundle's URI
        // names a directory.
        lilv_world_load_bundle (world, path);
        lilv_node_free (path);
    }

    ~Bundle() { lilv_world_free (world); }

    // Returns null when the bundle lists no such plug-in. What is returned belongs to the world
    // and must not be freed or used after the Bundle is gone.
    const LilvPlugin* plugin (const std::string& uri) const
    {
        auto* node = lilv_new_uri (world, uri.c_str());
        const auto* found = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), node);
        lilv_node_free (node);
        return found;
    }

    // The caller owns the new node and frees it with lilv_node_free, before the world goes.
    LilvNode* uri (const char* text) const { return lilv_new_uri (world, text); }

    LilvWorld* world = nullptr;
};

// An instance with every port connected, as a host runs it.
struct Instance
{
    // Prepares the features, instantiates the plug-in, gives every port its memory and activates
    // it. The plug-in keeps addresses of members of this object, so an Instance must not be copied
    // or moved, and the Bundle must outlive it.
    Instance (const Bundle& bundle, const std::string& uri) : plugin (bundle.plugin (uri))
    {
        options[0] = { LV2_OPTIONS_INSTANCE, 0, urids.idOf (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), urids.idOf (LV2_ATOM__Int), &maxBlock };
        // An entry of zeros ends the option list, which carries no count.
        options[1] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };
        mapFeature = { LV2_URID__map, &urids.map };
        unmapFeature = { LV2_URID__unmap, &urids.unmap };
        optionsFeature = { LV2_OPTIONS__options, options };

        // An unknown URI leaves the instance pointer null, which the tests assert on before they
        // use the object.
        if (plugin == nullptr)
            return;

        instance = lilv_plugin_instantiate (plugin, rate, features);
        const auto numPorts = lilv_plugin_get_num_ports (plugin);
        controls.assign (numPorts, 0.0f);
        // Only the defaults are wanted, so the minimum and maximum are skipped. Each control port
        // thus starts at the value the bundle declares for it.
        lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, controls.data());

        for (uint32_t p = 0; p < numPorts; ++p)
        {
            const auto* port = lilv_plugin_get_port_by_index (plugin, p);
            auto* audio = lilv_new_uri (bundle.world, LV2_CORE__AudioPort);
            auto* input = lilv_new_uri (bundle.world, LV2_CORE__InputPort);

            if (lilv_port_is_a (plugin, port, audio))
            {
                auto& buffers = lilv_port_is_a (plugin, port, input) ? ins : outs;
                buffers.emplace_back ((size_t) block, 0.0f);
                lilv_instance_connect_port (instance, p, buffers.back().data());
            }
            else
            {
                // The vector has its full size already and never grows, so the address of each
                // element holds for the instance's whole life.
                lilv_instance_connect_port (instance, p, &controls[p]);
            }

            lilv_node_free (audio);
            lilv_node_free (input);
        }

        // Connected once all exist: the vectors above no longer move.
        for (uint32_t p = 0, in = 0, out = 0; p < numPorts; ++p)
        {
            const auto* port = lilv_plugin_get_port_by_index (plugin, p);
            auto* audio = lilv_new_uri (bundle.world, LV2_CORE__AudioPort);
            auto* input = lilv_new_uri (bundle.world, LV2_CORE__InputPort);

            // Inputs and outputs are counted separately in port order, the same order in which
            // their buffers were added above.
            if (lilv_port_is_a (plugin, port, audio))
                lilv_instance_connect_port (instance, p, lilv_port_is_a (plugin, port, input) ? ins[in++].data() : outs[out++].data());

            lilv_node_free (audio);
            lilv_node_free (input);
        }

        // Activation comes last, after every port has its memory.
        lilv_instance_activate (instance);
    }

    ~Instance()
    {
        if (instance != nullptr)
        {
            // LV2 wants an active instance deactivated before it is cleaned up.
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
    }

    // An unknown symbol records a test failure and falls back to port 0, so the caller still gets
    // a valid index and the test runs on to report the rest.
    uint32_t index (const char* symbol) const
    {
        for (uint32_t p = 0; p < lilv_plugin_get_num_ports (plugin); ++p)
            if (std::strcmp (lilv_node_as_string (lilv_port_get_symbol (plugin, lilv_plugin_get_port_by_index (plugin, p))), symbol) == 0)
                return p;

        ADD_FAILURE() << "no port " << symbol;
        return 0;
    }

    // The reference is the port's own memory: a value written here is seen at the next run, and an
    // output such as latency is current only after one.
    float& control (const char* symbol) { return controls[index (symbol)]; }

    // Runs a signal through, a block at a time; what came out of each channel.
    std::vector<std::vector<float>> play (const std::vector<std::vector<float>>& input)
    {
        // One output list per audio output. The input must have at least as many channels as the
        // plug-in, all equally long. The plug-in is not reset between calls, so a second call
        // continues the sound of the first.
        std::vector<std::vector<float>> output (outs.size());

        for (size_t start = 0; start < input[0].size(); start += block)
        {
            // The last block may be short: 0.4 s is 19200 samples, 37 blocks of 512 and a rest of
            // 256.
            const auto n = std::min ((size_t) block, input[0].size() - start);

            for (size_t c = 0; c < ins.size(); ++c)
                std::copy (input[c].begin() + (long) start, input[c].begin() + (long) (start + n), ins[c].begin());

            lilv_instance_run (instance, (uint32_t) n);

            for (size_t c = 0; c < outs.size(); ++c)
                output[c].insert (output[c].end(), outs[c].begin(), outs[c].begin() + (long) n);
        }

        return output;
    }

    // The plug-in's own state, as the document it saves.
    std::unique_ptr<juce::XmlElement> savedDocument()
    {
        // Receives the one property that holds the document. The key is built on the stereo URI
        // for the mono plug-in too.
        struct Saved
        {
            LV2_URID key;
            juce::String text;
        } saved { urids.idOf ((stereoUri + "#document").c_str()), {} };

        const auto* state = static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));

        // A plug-in without the state interface yields null, as does text that is not valid XML;
        // callers check for it.
        if (state == nullptr)
            return nullptr;

        state->save (
            lilv_instance_get_handle (instance),
            [] (LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t, uint32_t)
            {
                // The handle is the pointer to the local structure passed below. Other keys are
                // accepted and ignored, and the length stops at the first zero byte, so a stored
                // terminator does not matter.
                auto& into = *static_cast<Saved*> (handle);
                if (key == into.key)
                    into.text = juce::String::fromUTF8 (static_cast<const char*> (value), (int) strnlen (static_cast<const char*> (value), size));
                return LV2_STATE_SUCCESS;
            },
            &saved, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features);

        return juce::parseXML (saved.text);
    }

    // The features and options below point at this map and at the block length, so all of them
    // live in the instance beside what uses them.
    UridMap urids;
    int32_t maxBlock = block;
    LV2_Options_Option options[2] {};
    LV2_Feature mapFeature {}, unmapFeature {}, optionsFeature {};
    // The closing null ends the feature list for the host library and the plug-in.
    const LV2_Feature* features[4] { &mapFeature, &unmapFeature, &optionsFeature, nullptr };
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    std::vector<float> controls;
    std::vector<std::vector<float>> ins, outs;
};

std::vector<std::vector<float>> guitar (int channels, double seconds)
{
    // The first channel gets 110.0 and any other 164.8, so swapped or doubled channels would not
    // pass unnoticed in a stereo comparison.
    std::vector<std::vector<float>> signal;
    for (int c = 0; c < channels; ++c)
        signal.push_back (makeGuitarSignal (rate, (int) (seconds * rate), c == 0 ? 110.0 : 164.8, 0.4f));
    return signal;
}

// The same signal through the processor itself, set up as an LV2 instance is (its defaults),
// with one parameter set to a plain value as the renderer sets one.
std::vector<std::vector<float>> throughTheProcessor (const std::vector<std::vector<float>>& input, int parameter, float plain)
{
    // The processor learns its wrapper type while it is constructed, so the type is set just
    // before and put back at once, or later processors would take it over.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
    TarnwickAudioProcessor processor (false, false);
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    if (input.size() == 1)
    {
        // The processor is switched to mono before it is prepared, so that preparation already
        // sees the final channel count.
        juce::AudioProcessor::BusesLayout mono;
        mono.inputBuses.add (juce::AudioChannelSet::mono());
        mono.outputBuses.add (juce::AudioChannelSet::mono());
        processor.setBusesLayout (mono);
    }

    processor.prepareToPlay (rate, block);
    processor.reset();

    // A negative index leaves all parameters at their defaults.
    if (parameter >= 0)
    {
        auto& p = *processor.getParameterList()[(size_t) parameter];
        // The plain value is limited to the parameter's range and then scaled to 0 to 1. A tone of
        // -3 thus becomes the start of its range, which is what the port is expected to make of
        // it.
        p.setValueNotifyingHost (p.range.convertTo0to1 (juce::jlimit (p.range.start, p.range.end, plain)));
    }

    std::vector<std::vector<float>> output (input.size());
    juce::MidiBuffer midi;

    for (size_t start = 0; start < input[0].size(); start += block)
    {
        const auto n = std::min ((size_t) block, input[0].size() - start);
        // The buffer has exactly the length of this block, short last one included, as the
        // plug-in's run call does.
        juce::AudioBuffer<float> buffer ((int) input.size(), (int) n);

        for (size_t c = 0; c < input.size(); ++c)
            std::copy (input[c].begin() + (long) start, input[c].begin() + (long) (start + n), buffer.getWritePointer ((int) c));

        processor.processBlock (buffer, midi);

        for (size_t c = 0; c < input.size(); ++c)
            output[c].insert (output[c].end(), buffer.getReadPointer ((int) c), buffer.getReadPointer ((int) c) + n);
    }

    return output;
}
} // namespace

// What a console host lists: ten control inputs in the parameters' order, with their plain
// ranges, defaults, units and kinds, then the audio, the latency and the host's switches.
TEST (Lv2Bundle, DescribesTheParametersAsControlPorts)
{
    Bundle bundle;
    // Built as an LV2 instance would be, because the port defaults are compared with this
    // processor's and the power default is expected to be on.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
    TarnwickAudioProcessor processor (false, false);
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    auto* unit = bundle.uri (LV2_UNITS__unit);
    auto* toggled = bundle.uri (LV2_CORE__toggled);
    auto* integer = bundle.uri (LV2_CORE__integer);
    auto* enumeration = bundle.uri (LV2_CORE__enumeration);
    auto* reportsLatency = bundle.uri (LV2_CORE__reportsLatency);
    auto* designation = bundle.uri (LV2_CORE__designation);
    auto* control = bundle.uri (LV2_CORE__ControlPort);
    auto* input = bundle.uri (LV2_CORE__InputPort);
    auto* audio = bundle.uri (LV2_CORE__AudioPort);

    for (const auto& [uri, channels] : { std::pair { stereoUri, 2u }, std::pair { monoUri, 1u } })
    {
        SCOPED_TRACE (uri);
        const auto* plugin = bundle.plugin (uri);
        ASSERT_NE (plugin, nullptr);
        // Ten parameters, one input and one output per channel, then latency, enabled and
        // freewheel: 17 ports in stereo, 15 in mono.
        ASSERT_EQ (lilv_plugin_get_num_ports (plugin), 10 + 2 * channels + 3);
        EXPECT_EQ (lilv_plugin_get_num_ports_of_class (plugin, audio, input, nullptr), channels);
        EXPECT_TRUE (lilv_plugin_has_latency (plugin));
        // The latency port follows the audio ports directly: index 14 in stereo, 12 in mono.
        EXPECT_EQ (lilv_plugin_get_latency_port_index (plugin), 10 + 2 * channels);

        std::vector<float> minimum (lilv_plugin_get_num_ports (plugin)), maximum (minimum.size()), defaults (minimum.size());
        lilv_plugin_get_port_ranges_float (plugin, minimum.data(), maximum.data(), defaults.data());
        const auto parameters = processor.getParameterList();

        for (uint32_t i = 0; i < 10; ++i)
        {
            const auto& p = *parameters[i];
            const auto* port = lilv_plugin_get_port_by_index (plugin, i);
            SCOPED_TRACE (symbols[i]);
            EXPECT_STREQ (lilv_node_as_string (lilv_port_get_symbol (plugin, port)), symbols[i]);
            EXPECT_TRUE (lilv_port_is_a (plugin, port, control) && lilv_port_is_a (plugin, port, input));
            // The name is a new node and must be freed; the symbol above belongs to the port and
            // must not be.
            auto* name = lilv_port_get_name (plugin, port);
            EXPECT_EQ (juce::String (lilv_node_as_string (name)), p.getName (1024));
            lilv_node_free (name);
            EXPECT_EQ (minimum[i], p.range.start);
            EXPECT_EQ (maximum[i], p.range.end);
            // The parameter keeps its default on the 0 to 1 scale, while the port states it in
            // plain units, hence the conversion.
            EXPECT_EQ (defaults[i], p.toPlainValue (p.getDefaultValue()));

            const auto id = p.getParameterID();
            EXPECT_EQ (lilv_port_has_property (plugin, port, toggled), id == "POWER" || id == "HQ");
            EXPECT_EQ (lilv_port_has_property (plugin, port, integer), id == "MODS");
            EXPECT_EQ (lilv_port_has_property (plugin, port, enumeration), id == "MODS");

            // A parameter without a known unit label must have no unit in the bundle either: the
            // node is then null and compares as an empty string. Freeing null is allowed.
            auto* units = lilv_port_get (plugin, port, unit);
            const juce::String expectedUnit = p.unitLabel == "dB" ? LV2_UNITS__db : p.unitLabel == "%" ? LV2_UNITS__pc : "";
            EXPECT_EQ (juce::String (units != nullptr ? lilv_node_as_uri (units) : ""), expectedUnit);
            lilv_node_free (units);
        }

        EXPECT_EQ (defaults[0], 1.0f) << "an LV2 instance starts with the footswitch on";

        // The circuit port names each type as the face's circuit menu does.
        auto* points = lilv_port_get_scale_points (plugin, lilv_plugin_get_port_by_index (plugin, 8));
        // Keyed by the circuit's number, as the order in which the bundle's scale points come back
        // is not to be relied on.
        std::map<int, juce::String> labels;
        LILV_FOREACH (scale_points, it, points)
        {
            const auto* point = lilv_scale_points_get (points, it);
            labels[(int) lilv_node_as_float (lilv_scale_point_get_value (point))] = lilv_node_as_string (lilv_scale_point_get_label (point));
        }
        lilv_scale_points_free (points);
        // The count is asserted first, because looking up a missing number in the map would
        // quietly add an empty label.
        ASSERT_EQ (labels.size(), (size_t) CircuitModel::numTypes);
        for (int type = 0; type < CircuitModel::numTypes; ++type)
            EXPECT_EQ (labels[type], CircuitModel::shortName (type));

        // Checks one of the three ports behind the audio ports by symbol and designation, the
        // latter being how a host recognises its purpose.
        const auto hostSwitch = [&] (uint32_t index, const char* expectedSymbol, const char* expectedDesignation)
        {
            const auto* port = lilv_plugin_get_port_by_index (plugin, index);
            EXPECT_STREQ (lilv_node_as_string (lilv_port_get_symbol (plugin, port)), expectedSymbol);
            auto* designated = lilv_port_get (plugin, port, designation);
            EXPECT_EQ (juce::String (designated != nullptr ? lilv_node_as_uri (designated) : ""), expectedDesignation);
            lilv_node_free (designated);
        };
        hostSwitch (10 + 2 * channels, "latency", LV2_CORE__latency);
        EXPECT_TRUE (lilv_port_has_property (plugin, lilv_plugin_get_port_by_index (plugin, 10 + 2 * channels), reportsLatency));
        hostSwitch (11 + 2 * channels, "enabled", LV2_CORE_PREFIX "enabled");
        hostSwitch (12 + 2 * channels, "freewheel", LV2_CORE_PREFIX "freeWheeling");

        // The editor as an X11 UI that needs what the editor needs and nothing else.
        auto* uis = lilv_plugin_get_uis (plugin);
        ASSERT_EQ (lilv_uis_size (uis), 1u);
        const auto* ui = lilv_uis_get (uis, lilv_uis_begin (uis));
        auto* x11 = bundle.uri (LV2_UI__X11UI);
        EXPECT_TRUE (lilv_ui_is_a (ui, x11));
        lilv_node_free (x11);
        auto* required = bundle.uri (LV2_CORE__requiredFeature);
        auto* features = lilv_world_find_nodes (bundle.world, lilv_ui_get_uri (ui), required, nullptr);
        juce::StringArray needed;
        LILV_FOREACH (nodes, it, features)
        needed.add (lilv_node_as_uri (lilv_nodes_get (features, it)));
        // The nodes come in no fixed order, so they are sorted before the joined text is compared.
        // The exact match also fails on any additional required feature.
        needed.sort (false);
        EXPECT_EQ (needed.joinIntoString (" "), "http://lv2plug.in/ns/ext/instance-access " LV2_UI__idleInterface " " LV2_UI__parent);
        lilv_nodes_free (features);
        lilv_node_free (required);
        lilv_uis_free (uis);
    }

    // These nodes serve both plug-ins, so they are freed once after the loop, while the world
    // still exists.
    for (auto* node : { unit, toggled, integer, enumeration, reportsLatency, designation, control, input, audio })
        lilv_node_free (node);
}

// Each control port changes the sound exactly as its plain value set on the processor does (as
// the renderer sets it), in the stereo and the mono plug-in; values a host sends a hair off a
// circuit's number select that circuit.
TEST (Lv2Bundle, EveryPortChangesTheSoundAsThePlainValueDoes)
{
    Bundle bundle;

    struct Case
    {
        const char* symbol;
        float value;
    };

    // Besides ordinary settings the list has circuit numbers between whole ones, such as 2.999999
    // and 5.4, and values outside the range, such as a dist of 140 and a tone of -3.
    const Case cases[] = { { "power", 0.0f },    { "tone", 80.0f },   { "dist", 90.0f }, { "level", 12.5f },  { "in_gain", -6.0f },
                           { "out_gain", 7.5f }, { "mix", 40.0f },    { "hq", 1.0f },    { "circuit", 3.0f }, { "circuit", 2.999999f },
                           { "circuit", 5.4f },  { "circuit", 7.0f }, { "gate", 60.0f }, { "dist", 140.0f },  { "tone", -3.0f } };

    for (const auto& [uri, channels] : { std::pair { stereoUri, 2 }, std::pair { monoUri, 1 } })
    {
        const auto input = guitar (channels, 0.4);
        // Rendered once per channel layout with nothing set, as the sound every case must differ
        // from.
        const auto defaults = throughTheProcessor (input, -1, 0.0f);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (uri + ": " + c.symbol + " " + std::to_string (c.value));
            // A new instance for each case, so no filter state or earlier port value leaks into
            // the comparison.
            Instance instance (bundle, uri);
            ASSERT_NE (instance.instance, nullptr);
            // Written before the first run, so the value applies from the first sample, as it does
            // in the processor set up for comparison.
            instance.control (c.symbol) = c.value;

            // The port's index serves as the parameter's index, which holds because the first ten
            // ports follow the parameter order.
            const auto parameter = (int) instance.index (c.symbol);
            const auto heard = instance.play (input);
            const auto expected = throughTheProcessor (input, parameter, c.value);

            ASSERT_EQ (heard.size(), expected.size());
            for (size_t ch = 0; ch < heard.size(); ++ch)
                EXPECT_EQ (heard[ch], expected[ch]) << "channel " << ch;

            // Without this check, a value ignored on both sides would still count as equal.
            EXPECT_NE (heard, defaults) << "the port changes the sound";
            if (juce::String (c.symbol) == "hq")
            {
                // HQ is the one case here expected to delay the sound; in all the others it stays
                // off and the port must report 0.
                EXPECT_GT (instance.control ("latency"), 0.0f) << "the oversampler's latency, reported";
            }
            else
            {
                EXPECT_EQ (instance.control ("latency"), 0.0f);
            }
        }
    }
}

// A host's own bypass (the enabled port) fades the pedal to the dry signal, as the footswitch
// does, with POWER left as it is.
TEST (Lv2Bundle, TheEnabledPortBypassesLikeTheFootswitch)
{
    Bundle bundle;
    const auto input = guitar (2, 0.3);

    Instance bypassed (bundle, stereoUri);
    ASSERT_NE (bypassed.instance, nullptr);
    bypassed.control ("enabled") = 0.0f;
    // Parameter 0 is power, so the reference is the processor with its footswitch off, from the
    // first sample on.
    EXPECT_EQ (bypassed.play (input), throughTheProcessor (input, 0, 0.0f)) << "disabled plays as the footswitch off";
    EXPECT_EQ (bypassed.control ("power"), 1.0f);
}

// A session saved with the framework's LV2 wrapper (which earlier versions were built with)
// brings back every value, the preset's name and the other A | B slot; the ports, which that
// wrapper did not have and so stay at their defaults, undo none of it.
TEST (Lv2Bundle, AStateWrittenByTheFrameworkWrapperRestoresEveryValue)
{
    Bundle bundle;
    Instance instance (bundle, stereoUri);
    ASSERT_NE (instance.instance, nullptr);

    auto* subject = bundle.uri ("urn:tarnwick:session-state");
    // The state is read with the instance's own map, since the ids in it mean something only to
    // the map that issued them.
    auto* state = lilv_state_new_from_file (bundle.world, &instance.urids.map, subject,
                                            TARNWICK_TESTS_DIR "/data/lv2-state-written-by-the-framework-wrapper.ttl");
    lilv_node_free (subject);
    ASSERT_NE (state, nullptr);
    // No callback for port values is given: whatever comes back must come through the plug-in's
    // own state.
    lilv_state_restore (state, instance.instance, nullptr, nullptr, 0, instance.features);
    lilv_state_free (state);
    // The ports still hold their defaults during this run, which is where they could overwrite the
    // restored values.
    instance.play (guitar (2, 0.05));

    const auto document = instance.savedDocument();
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getStringAttribute ("presetName"), "Session Sound");

    // The document stores values from 0 to 1, not plain ones: 4.0 / 7.0 is circuit 4 on a scale
    // from 0 to 7.
    const std::pair<const char*, double> values[] = { { "Power", 1.0 },    { "Tone", 0.3 },        { "Dist", 0.8 },
                                                      { "Level", 0.25 },   { "InputGain", 0.625 }, { "OutputGain", 0.4375 },
                                                      { "Mix", 0.9 },      { "HQ", 1.0 },          { "CircuitType", 4.0 / 7.0 },
                                                      { "NoiseGate", 0.2 } };

    for (const auto& [name, value] : values)
        EXPECT_NEAR (document->getDoubleAttribute (name), value, 1.0e-6) << name;

    const auto* slot = document->getChildByName ("Compare") != nullptr ? document->getChildByName ("Compare")->getChildByName ("Slot") : nullptr;
    ASSERT_NE (slot, nullptr);
    EXPECT_EQ (slot->getStringAttribute ("presetName"), "Other Sound");
    // The other slot's tone, 0.7, differs from the current 0.3, so mixing up the two slots would
    // be noticed.
    EXPECT_NEAR (slot->getDoubleAttribute ("Tone"), 0.7, 1.0e-6);
}

// The plug-in's own state round trip: the values set through the ports, the preset's name,
// restored into a new instance whose ports then change nothing until the host sets them.
TEST (Lv2Bundle, StateRoundTripsIntoANewInstance)
{
    Bundle bundle;
    Instance first (bundle, stereoUri);
    ASSERT_NE (first.instance, nullptr);
    // Three values away from their defaults; one short run then carries them from the ports into
    // the plug-in before its state is taken.
    first.control ("dist") = 77.0f;
    first.control ("circuit") = 6.0f;
    first.control ("mix") = 35.0f;
    first.play (guitar (2, 0.05));

    // The callback offers no port values and the directories are left out, so the saved state
    // holds what the plug-in itself stores and the restore below cannot get help from the ports.
    auto* state = lilv_state_new_from_instance (
        first.plugin, first.instance, &first.urids.map, nullptr, nullptr, nullptr, nullptr,
        [] (const char*, void*, uint32_t* size, uint32_t* type) -> const void*
        {
            *size = 0;
            *type = 0;
            return nullptr;
        },
        nullptr, 0, first.features);
    ASSERT_NE (state, nullptr);
    const auto text = juce::String (lilv_state_to_string (bundle.world, &first.urids.map, &first.urids.unmap, state, "urn:tarnwick:test", nullptr));
    EXPECT_TRUE (text.contains ("Tarnwick_Preset")) << "the state is the document, as text";

    Instance second (bundle, stereoUri);
    ASSERT_NE (second.instance, nullptr);
    // Read again from text with the second instance's map: each instance hands out its own ids, so
    // the first one's state object could not simply be passed on.
    auto* reread = lilv_state_new_from_string (bundle.world, &second.urids.map, text.toRawUTF8());
    ASSERT_NE (reread, nullptr);
    lilv_state_restore (reread, second.instance, nullptr, nullptr, 0, second.features);
    lilv_state_free (reread);
    lilv_state_free (state);

    const auto input = guitar (2, 0.2);
    const auto heardFirst = first.play (input);
    const auto heardSecond = second.play (input);
    // Taken after the second instance has played with its ports still at their defaults, so it
    // shows that those did not override the restored 77, 6 and 35.
    const auto saved = second.savedDocument();
    ASSERT_NE (saved, nullptr);
    EXPECT_NEAR (saved->getDoubleAttribute ("Dist"), 0.77, 1.0e-6);
    EXPECT_NEAR (saved->getDoubleAttribute ("CircuitType"), 6.0 / 7.0, 1.0e-6);
    EXPECT_NEAR (saved->getDoubleAttribute ("Mix"), 0.35, 1.0e-6);

    // The host sets a port afterwards: that one change applies.
    second.control ("dist") = 10.0f;
    // The changed port is noticed during a run, so one is needed before the document is read.
    second.play (guitar (2, 0.05));
    EXPECT_NEAR (second.savedDocument()->getDoubleAttribute ("Dist"), 0.10, 1.0e-6);
    // The mix port still holds its default while the restored 0.35 stays, so only the port that
    // changed was applied.
    EXPECT_NEAR (second.savedDocument()->getDoubleAttribute ("Mix"), 0.35, 1.0e-6);
}

// The factory bank, as hosts list it (by the presets' URIs, which follow the face's order):
// each applies its values through the ports, and its name through the state.
TEST (Lv2Bundle, PresetsApplyTheirValuesThroughThePorts)
{
    Bundle bundle;
    const auto& bank = FactoryPresets::bank();

    for (const auto& uri : { stereoUri, monoUri })
    {
        SCOPED_TRACE (uri);
        const auto* plugin = bundle.plugin (uri);
        ASSERT_NE (plugin, nullptr);
        auto* presetClass = bundle.uri ("http://lv2plug.in/ns/ext/presets#Preset");
        // Presets are separate resources that refer to the plug-in; this finds those of the preset
        // class that name this one.
        auto* presets = lilv_plugin_get_related (plugin, presetClass);
        lilv_node_free (presetClass);

        std::vector<std::string> uris;
        LILV_FOREACH (nodes, it, presets)
        uris.emplace_back (lilv_node_as_uri (lilv_nodes_get (presets, it)));
        lilv_nodes_free (presets);
        // Sorting the URIs gives the order of the bank, so entry i of both lists is the same
        // preset.
        std::sort (uris.begin(), uris.end());
        ASSERT_EQ (uris.size(), bank.size());

        for (size_t i = 0; i < bank.size(); ++i)
        {
            const auto& preset = bank[i];
            SCOPED_TRACE (preset.name);
            Instance instance (bundle, uri);
            ASSERT_NE (instance.instance, nullptr);

            auto* node = bundle.uri (uris[i].c_str());
            // The preset's values become available to the world only once its resource is loaded,
            // so this must come before the state is built from it.
            lilv_world_load_resource (bundle.world, node);
            auto* state = lilv_state_new_from_world (bundle.world, &instance.urids.map, node);
            lilv_node_free (node);
            ASSERT_NE (state, nullptr);
            EXPECT_STREQ (lilv_state_get_label (state), preset.name) << "listed in the face's order";

            // Restoring works on two ways at once: the callback writes the preset's port values
            // into the connected memory, and the plug-in receives its own state, the preset's name
            // included.
            lilv_state_restore (
                state, instance.instance,
                [] (const char* symbol, void* self, const void* value, uint32_t size, uint32_t)
                {
                    // Only values the size of a float are taken, as the control ports hold floats.
                    if (size == sizeof (float))
                        static_cast<Instance*> (self)->control (symbol) = *static_cast<const float*> (value);
                },
                &instance, 0, instance.features);
            lilv_state_free (state);

            // Plain values, as the ports take them. Power is expected on in every preset; hq is
            // not compared.
            const std::pair<const char*, float> values[] = { { "power", 1.0f },
                                                             { "tone", preset.tone },
                                                             { "dist", preset.dist },
                                                             { "level", preset.level },
                                                             { "in_gain", preset.inputGain },
                                                             { "out_gain", preset.outputGain },
                                                             { "mix", preset.mix },
                                                             { "circuit", (float) preset.circuit },
                                                             { "gate", preset.gate } };
            for (const auto& [symbol, value] : values)
                EXPECT_FLOAT_EQ (instance.control (symbol), value) << symbol;

            // 0.02 s is 960 samples, one full block and a short one, enough for the ports to reach
            // the plug-in before its document is read. The channel count comes from the instance,
            // so this fits the mono one too.
            instance.play (guitar ((int) instance.ins.size(), 0.02));
            const auto document = instance.savedDocument();
            ASSERT_NE (document, nullptr);
            EXPECT_EQ (document->getStringAttribute ("presetName"), preset.name);
            // The bank holds plain percent and the document 0 to 1, hence the division by 100.
            EXPECT_NEAR (document->getDoubleAttribute ("Dist"), preset.dist / 100.0, 1.0e-6);
        }
    }
}
