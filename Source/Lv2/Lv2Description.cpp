/*
 * Builds three Turtle documents as strings and writes them into the bundle's folder. writeBundle
 * creates a short-lived processor whose parameters supply the control ports' names, ranges and
 * defaults; Lv2Ports supplies indices, symbols and URIs, and FactoryPresets the bank. The manifest
 * names the same subjects as the two detailed documents, so both sides form their URIs through the
 * same helpers. The text is joined by hand: each helper has to leave exactly the separators and
 * closing marks that its caller expects.
 */
#include "Lv2Description.h"

#include "DSP/CircuitModel.h"
#include "Lv2Ports.h"
#include "PluginIdentity.h"
#include "State/FactoryPresets.h"
#include "TarnwickAudioProcessor.h"

namespace Lv2Description
{
namespace
{
// Each document starts with this whole block. A prefix that a document does not use does no harm,
// but a prefixed name without its line here makes the Turtle unreadable.
const char* const prefixes = "@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .\n"
                             "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
                             "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
                             "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                             "@prefix opts:  <http://lv2plug.in/ns/ext/options#> .\n"
                             "@prefix pg:    <http://lv2plug.in/ns/ext/port-groups#> .\n"
                             "@prefix pprop: <http://lv2plug.in/ns/ext/port-props#> .\n"
                             "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                             "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                             "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                             "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                             "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
                             "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                             "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n\n";

// Nothing is escaped here, so the text has to be a valid URI already.
juce::String uri (const char* text) { return "<" + juce::String (text) + ">"; }

// A decimal as Turtle reads one: always with a point.
juce::String number (double value)
{
    // Six fixed decimals, then the spare zeros go: 0.5 becomes "0.500000" and then "0.5", while 20
    // becomes "20.000000" and stops at "20.0". Anything that rounds to zero at six decimals is
    // written as zero.
    auto text = juce::String (value, 6);

    while (text.endsWithChar ('0') && !text.endsWith (".0"))
        text = text.dropLastCharacters (1);

    return text;
}

// The port group of a stereo plug-in's inputs or outputs.
juce::String groupUri (const Lv2Ports::Variant& variant, bool input) { return "<" + juce::String (variant.uri) + (input ? "#input>" : "#output>"); }

// Backslashes are doubled first; the other way round, the backslash put before a quote would
// itself be doubled and the quote would end the string early. Line breaks are not escaped, so the
// text must be a single line.
juce::String quoted (const juce::String& text) { return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\""; }

// The bank of a circuit type's factory presets, as the preset menu's sub-menu of that type.
juce::String bankUri (int circuit) { return "<" + juce::String (Lv2Ports::stereoUri()) + "#bank-" + juce::String (circuit + 1) + ">"; }

// The URI of a factory preset of a plug-in: numbered in the editor's order, so that hosts that
// sort by URI list them so.
juce::String presetUri (const char* pluginUri, size_t index, const FactoryPreset& preset)
{
    // Each character that is not a letter or digit becomes a hyphen of its own, so a first preset
    // called "A & B" ends in "#preset-01-a---b". The number keeps URIs apart when two names give
    // the same slug. Renaming or reordering presets changes their URIs.
    juce::String slug;

    for (auto c : juce::String (preset.name).toLowerCase())
        slug << (juce::CharacterFunctions::isLetterOrDigit (c) ? juce::String::charToString (c) : juce::String ("-"));

    return "<" + juce::String (pluginUri) + "#preset-" + juce::String ((int) index + 1).paddedLeft ('0', 2) + "-" + slug + ">";
}

// Returns the control ports separated by commas, with none after the last one, because plugin()
// adds the comma before the audio ports.
juce::String controlPorts (TarnwickAudioProcessor& processor)
{
    juce::StringArray ports;
    // Port i describes parameter i. Lv2Instance pairs its control ports with the same list by
    // position, so the order of the list is part of the plug-in's interface.
    const auto parameters = processor.getParameterList();

    for (uint32_t i = 0; i < Lv2Ports::numControls; ++i)
    {
        const auto& p = *parameters[i];
        const auto id = p.getParameterID();
        juce::String port;
        port << "\t[\n\t\ta lv2:InputPort , lv2:ControlPort ;\n"
             << "\t\tlv2:index " << (int) i << " ;\n"
             << "\t\tlv2:symbol " << quoted (Lv2Ports::controlSymbols[i]) << " ;\n"
             << "\t\tlv2:name " << quoted (p.getName (1024)) << " ;\n";

        // The circuit is described by its whole number from 0 to numTypes - 1, with the default
        // converted by circuitTypeFor just as Lv2Instance does for this port.
        if (i == Lv2Ports::circuitPort)
        {
            port << "\t\tlv2:default " << VK_NewFloatParameter::circuitTypeFor (p.getDefaultValue()) << " ;\n"
                 << "\t\tlv2:minimum 0 ;\n\t\tlv2:maximum " << (CircuitModel::numTypes - 1) << " ;\n"
                 << "\t\tlv2:portProperty lv2:integer , lv2:enumeration ;\n";

            // One named point per type lets a host offer the circuits by name instead of as bare
            // numbers.
            for (int type = 0; type < CircuitModel::numTypes; ++type)
                port << "\t\tlv2:scalePoint [ rdfs:label " << quoted (CircuitModel::shortName (type)) << " ; rdf:value " << type << " ] ;\n";
        }
        else
        {
            // getDefaultValue is normalised, so it goes through toPlainValue first; the range's
            // ends are in plain units already.
            port << "\t\tlv2:default " << number (p.toPlainValue (p.getDefaultValue())) << " ;\n"
                 << "\t\tlv2:minimum " << number (p.range.start) << " ;\n"
                 << "\t\tlv2:maximum " << number (p.range.end) << " ;\n";

            // The ids are tested before the units, so a switch never gets a unit. A parameter with
            // any other unit label is written without one.
            if (id == "POWER" || id == "HQ")
                port << "\t\tlv2:portProperty lv2:toggled ;\n";
            else if (p.unitLabel == "dB")
                port << "\t\tunits:unit units:db ;\n";
            else if (p.unitLabel == "%")
                port << "\t\tunits:unit units:pc ;\n";

            // For HQ this is a second lv2:portProperty statement. Turtle adds it to the toggled
            // one above rather than replacing it.
            if (id == "HQ")
                port << "\t\tlv2:portProperty pprop:causesArtifacts ;\n";
        }

        // Both branches end with " ;" and a line break. The first trim drops the break, the next
        // call the semicolon, the last trim the space, and then the bracket closes. A property
        // line added above must also end with a semicolon, or its last real character is cut off
        // here.
        port = port.trimEnd().dropLastCharacters (1).trimEnd() + "\n\t]";
        ports.add (port);
    }

    return ports.joinIntoString (" ,\n");
}

// The indices come from the variant's layout, which Lv2Instance::connectPort compares against too,
// so the description and the running plug-in number their ports alike.
juce::String audioAndHostPorts (const Lv2Ports::Variant& variant)
{
    const auto& layout = variant.layout;
    const auto stereo = layout.channels == 2;
    juce::StringArray ports;

    for (const auto input : { true, false })
    {
        for (int c = 0; c < layout.channels; ++c)
        {
            // Mono ports are plain "in" and "out"; stereo ones become "in_l", "in_r", "out_l" and
            // "out_r". Hosts identify ports by symbol, so changing one breaks what they have
            // saved.
            const juce::String side = stereo ? (c == 0 ? "_l" : "_r") : "";
            const juce::String sideName = stereo ? (c == 0 ? " Left" : " Right") : "";
            juce::String port;
            port << "\t[\n\t\ta lv2:" << (input ? "InputPort" : "OutputPort") << " , lv2:AudioPort ;\n"
                 << "\t\tlv2:index " << (int) (input ? layout.audioIn (c) : layout.audioOut (c)) << " ;\n"
                 << "\t\tlv2:symbol \"" << (input ? "in" : "out") << side << "\" ;\n"
                 << "\t\tlv2:name \"" << (input ? "In" : "Out") << sideName << "\"";

            // Only stereo ports name a group, since plugin() declares the groups only for two
            // channels. The semicolon comes first because the name line above ends without one.
            if (stereo)
                port << " ;\n\t\tpg:group " << groupUri (variant, input) << " ;\n\t\tlv2:designation pg:" << (c == 0 ? "left" : "right");

            port << "\n\t]";
            ports.add (port);
        }
    }

    // The last three ports are whole blocks that close their own brackets, so they need no
    // trimming. Lv2Instance::run writes this one after each processed block.
    ports.add ("\t[\n\t\ta lv2:OutputPort , lv2:ControlPort ;\n\t\tlv2:index " + juce::String ((int) layout.latency()) +
               " ;\n\t\tlv2:symbol \"latency\" ;\n\t\tlv2:name \"Latency\" ;\n\t\tlv2:designation lv2:latency ;\n"
               "\t\tlv2:portProperty lv2:reportsLatency , lv2:integer , pprop:notOnGUI ;\n\t\tunits:unit units:frame\n\t]");
    // The default of 1 means processing: run treats a value that is not above zero as the host's
    // bypass.
    ports.add ("\t[\n\t\ta lv2:InputPort , lv2:ControlPort ;\n\t\tlv2:index " + juce::String ((int) layout.enabled()) +
               " ;\n\t\tlv2:symbol \"enabled\" ;\n\t\tlv2:name \"Enabled\" ;\n\t\tlv2:designation lv2:enabled ;\n"
               "\t\tlv2:default 1 ;\n\t\tlv2:minimum 0 ;\n\t\tlv2:maximum 1 ;\n\t\tlv2:portProperty lv2:toggled , pprop:notOnGUI\n\t]");
    ports.add ("\t[\n\t\ta lv2:InputPort , lv2:ControlPort ;\n\t\tlv2:index " + juce::String ((int) layout.freeWheeling()) +
               " ;\n\t\tlv2:symbol \"freewheel\" ;\n\t\tlv2:name \"Free Wheeling\" ;\n\t\tlv2:designation lv2:freeWheeling ;\n"
               "\t\tlv2:default 0 ;\n\t\tlv2:minimum 0 ;\n\t\tlv2:maximum 1 ;\n\t\tlv2:portProperty lv2:toggled , pprop:notOnGUI\n\t]");

    return ports.joinIntoString (" ,\n");
}

// Writes one plug-in's complete statement. The two port lists form a single lv2:port value, so the
// comma between them and the full stop after them are added here.
juce::String plugin (const Lv2Ports::Variant& variant, TarnwickAudioProcessor& processor)
{
    juce::String text;
    // state:interface is announced here because the descriptor's extension_data function hands it
    // out; the two have to stay in step.
    text << uri (variant.uri) << "\n"
         << "\ta lv2:Plugin , lv2:DistortionPlugin , doap:Project ;\n"
         << "\tdoap:name " << quoted (variant.name) << " ;\n"
         << "\tdoap:maintainer [\n\t\tfoaf:name " << quoted (PluginIdentity::manufacturerName) << " ;\n"
         << "\t\tfoaf:homepage <" << PluginIdentity::webAddress << "> ;\n"
         << "\t\tfoaf:mbox <" << PluginIdentity::supportEmail << ">\n\t] ;\n"
         << "\tlv2:minorVersion " << PluginIdentity::versionComponent (0) << " ;\n"
         << "\tlv2:microVersion " << PluginIdentity::versionComponent (1) << " ;\n"
         << "\tlv2:optionalFeature lv2:hardRTCapable , urid:map , opts:options ;\n"
         << "\tlv2:extensionData state:interface ;\n"
         << "\tui:ui " << uri (Lv2Ports::uiUri()) << " ;\n"
         << "\tlv2:port\n"
         << controlPorts (processor) << " ,\n"
         << audioAndHostPorts (variant) << " .\n\n";

    // These subjects are what the stereo audio ports point to with pg:group; both sides get the
    // URI from groupUri.
    if (variant.layout.channels == 2)
        for (const auto input : { true, false })
            text << groupUri (variant, input) << "\n\ta pg:StereoGroup , pg:" << (input ? "InputGroup" : "OutputGroup") << " ;\n\tlv2:symbol \""
                 << (input ? "input" : "output") << "\" ;\n\trdfs:label \"" << (input ? "Input" : "Output") << "\" .\n\n";

    return text;
}

juce::String pluginsAndUi (TarnwickAudioProcessor& processor, const juce::String& binaryName)
{
    juce::String text (prefixes);

    // One processor serves all variants, because their control ports are the same and only the
    // audio ports and groups depend on the variant.
    for (const auto& variant : Lv2Ports::variants())
        text << plugin (variant, processor);

    // The properties of the plug-ins' state.
    text << uri (Lv2Ports::documentKey()) << "\n\ta rdf:Property ;\n\trdfs:label \"state document\" ;\n"
         << "\trdfs:comment \"The plug-in's state as the XML document of a host's saved state.\" ;\n\trdfs:range atom:String .\n\n"
         << uri (Lv2Ports::factoryPresetKey()) << "\n\ta rdf:Property ;\n\trdfs:label \"factory preset\" ;\n"
         << "\trdfs:comment \"The name of the factory preset a preset of the bundle stands for.\" ;\n\trdfs:range atom:String .\n\n";

    // The extension data named here are the two interfaces that lv2ui_descriptor returns. A host
    // without one of the required features cannot open the UI.
    text << uri (Lv2Ports::uiUri()) << "\n"
         << "\ta ui:X11UI ;\n"
         << "\tlv2:binary <" << binaryName << "> ;\n"
         << "\tlv2:requiredFeature ui:parent , ui:idleInterface , <http://lv2plug.in/ns/ext/instance-access> ;\n"
         << "\tlv2:optionalFeature ui:resize , ui:touch ;\n"
         << "\tlv2:extensionData ui:idleInterface , ui:resize .\n";
    return text;
}

// The bank is written once for every variant, because a preset's URI and its lv2:appliesTo belong
// to a single plug-in.
juce::String presets()
{
    juce::String text (prefixes);
    const auto& bank = FactoryPresets::bank();

    for (const auto& variant : Lv2Ports::variants())
    {
        for (size_t i = 0; i < bank.size(); ++i)
        {
            const auto& preset = bank[i];
            // Hosts look up the port by symbol, so each one has to match its control port's symbol
            // exactly. Power is set to 1 in every preset, so loading one also switches the plug-in
            // on. The values are written as they stand and must be in the ports' units; circuit 2
            // comes out as "2.0".
            const std::pair<const char*, float> values[] = { { "power", 1.0f },
                                                             { "tone", preset.tone },
                                                             { "dist", preset.dist },
                                                             { "level", preset.level },
                                                             { "in_gain", preset.inputGain },
                                                             { "out_gain", preset.outputGain },
                                                             { "mix", preset.mix },
                                                             { "circuit", (float) preset.circuit },
                                                             { "gate", preset.gate } };
            juce::StringArray ports;

            // The ports alone do not make the preset: its state also carries the preset's name,
            // which Lv2Instance::restore looks up before any other property.
            for (const auto& [symbol, value] : values)
                ports.add ("[ lv2:symbol \"" + juce::String (symbol) + "\" ; pset:value " + number (value) + " ]");

            // HQ stays as it is: a preset never changes it.
            text << presetUri (variant.uri, i, preset) << "\n"
                 << "\ta pset:Preset ;\n"
                 << "\tlv2:appliesTo " << uri (variant.uri) << " ;\n"
                 << "\trdfs:label " << quoted (preset.name) << " ;\n"
                 << "\tpset:bank " << bankUri (preset.circuit) << " ;\n"
                 << "\tlv2:port " << ports.joinIntoString (" ,\n\t\t") << " ;\n"
                 << "\tstate:state [ " << uri (Lv2Ports::factoryPresetKey()) << " " << quoted (preset.name) << " ] .\n\n";
        }
    }

    return text;
}

// Hosts read the manifest while scanning, so it holds only short entries, and rdfs:seeAlso leads
// to the document with the details.
juce::String manifest (const juce::String& binaryName)
{
    juce::String text (prefixes);

    for (const auto& variant : Lv2Ports::variants())
        text << uri (variant.uri) << "\n\ta lv2:Plugin ;\n\tlv2:binary <" << binaryName << "> ;\n\trdfs:seeAlso <Tarnwick.ttl> .\n\n";

    text << uri (Lv2Ports::uiUri()) << "\n\ta ui:X11UI ;\n\tlv2:binary <" << binaryName << "> ;\n\trdfs:seeAlso <Tarnwick.ttl> .\n\n";

    // Every circuit type gets a bank, whether or not a preset uses it. The label is the type's
    // full name, while the port's scale points use the short one.
    for (int circuit = 0; circuit < CircuitModel::numTypes; ++circuit)
        text << bankUri (circuit) << "\n\ta pset:Bank ;\n\trdfs:label " << quoted (CircuitModel::typeName (circuit)) << " .\n\n";

    const auto& bank = FactoryPresets::bank();

    // The same variant, index and preset go into presetUri as in presets(), so both documents
    // speak of the same subject.
    for (const auto& variant : Lv2Ports::variants())
        for (size_t i = 0; i < bank.size(); ++i)
            text << presetUri (variant.uri, i, bank[i]) << "\n\ta pset:Preset ;\n\tlv2:appliesTo " << uri (variant.uri)
                 << " ;\n\trdfs:seeAlso <presets.ttl> .\n\n";

    return text;
}
} // namespace

bool writeBundle (const juce::File& bundle, const juce::String& binaryName, juce::String& error)
{
    // A JUCE processor takes its wrapper type while it is constructed, so the type is set just
    // before and put back afterwards; otherwise a processor created later would count as LV2 too.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
    TarnwickAudioProcessor processor (false, false);
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    // All three texts are complete before the first file is touched.
    const std::pair<const char*, juce::String> files[] = { { "manifest.ttl", manifest (binaryName) },
                                                           { "Tarnwick.ttl", pluginsAndUi (processor, binaryName) },
                                                           { "presets.ttl", presets() } };

    for (const auto& [name, text] : files)
    {
        const auto file = bundle.getChildFile (name);

        // The arguments ask for UTF-8 without a byte order mark and for plain line feeds on every
        // platform. The first failure ends the loop, and files written before it stay in the
        // folder.
        if (!file.replaceWithText (text, false, false, "\n"))
        {
            error = "cannot write " + file.getFullPathName();
            return false;
        }
    }

    return true;
}
} // namespace Lv2Description
