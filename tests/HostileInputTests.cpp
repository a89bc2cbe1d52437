/*
 * Feeds damaged, oversized and deeply nested XML and JSON to the plug-in's readers of state,
 * presets, settings and news, and checks that they refuse it while still taking what the plug-in
 * writes itself. For XML, a table of input makers is crossed with a table of entry points: each
 * maker can build its input around the entry point's own valid document, so wrongly taking it
 * shows as a changed value. News feed answers travel through a loopback server and a download
 * thread instead. The remaining tests call the document and number readers directly, to pin down
 * where accepting ends and refusing or saturating begins.
 */
#include "Newsfeed/VK_NewsfeedProcessor.h"
#include "State/PluginSettings.h"
#include "State/SafeDocumentReader.h"
#include "State/XmlNumbers.h"
#include "TarnwickAudioProcessor.h"
#include "support/LoopbackServer.h"
#include "support/NewsfeedDownload.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

// Every outside document (host chunk, preset file, settings file, news file, feed answer) is
// fed the inputs that once hung or crashed the framework's parsers, through the real entry
// points. Each must end at once with the refusal the entry point documents.
namespace
{
std::string repeated (const std::string& text, int times)
{
    std::string result;
    // Sized once up front, because some inputs repeat their text 200,000 times.
    result.reserve (text.size() * (size_t) times);

    for (int i = 0; i < times; ++i)
        result += text;

    return result;
}

// count attributes of different short names (four letters), from the first-th name on.
std::string manyAttributes (int count, int first)
{
    std::string result;
    // The index is written as four base-26 digits, so names stay distinct up to 26^4 = 456,976.
    // Index 1000 gives 0, 1, 12, 12, which is "abmm". Each attribute takes 8 bytes with its
    // leading space, so 110,000 of them come to 880,000 bytes, less than the 1 MiB of the size
    // case: the count has to be refused, not the length.
    for (int i = first; i < first + count; ++i)
        result += std::string { ' ', (char) ('a' + i / 17576 % 26), (char) ('a' + i / 676 % 26), (char) ('a' + i / 26 % 26), (char) ('a' + i % 26) } +
                  "=\"\"";
    return result;
}

// One document of an entry point: its opening tag with attributes that would change something
// if applied, a child, and its closing tag.
struct Document
{
    // The open tag must end in a plain ">", since makers that add attributes cut off its last
    // character and put it back after them. The child may be empty.
    std::string open, child, close;

    std::string whole() const { return open + child + close; }
};

// An input built around the entry point's document would change something if it were let through.
// Makers that ignore the document mainly check that the call returns at all.
struct HostileXml
{
    const char* name;
    std::function<std::string (const Document&)> make;
};

// The nesting, attribute and size cases are well-formed XML, so a check of syntax alone would let
// them pass; they have to fail on a limit. The size case adds the full permitted number of bytes
// as spaces, so with the tags around them it is over the limit for every entry point.
const HostileXml hostileXml[] = {
    { "processing instruction inside content (endless loop)", [] (const Document&) { return std::string ("<a><?x?>x"); } },
    { "processing instruction inside our document", [] (const Document& d) { return d.open + d.child + "<?x?>" + d.close; } },
    { "200000 open elements (stack overflow)", [] (const Document& d) { return d.open + d.child + repeated ("<a>", 200000); } },
    { "nesting deeper than 64, closed",
      [] (const Document& d) { return d.open + d.child + repeated ("<a>", 70) + repeated ("</a>", 70) + d.close; } },
    { "invalid UTF-8 ending an attribute (read past the end)", [] (const Document&) { return std::string ("<a b=\"\xEF"); } },
    { "invalid UTF-8 inside our document",
      [] (const Document& d) { return d.open.substr (0, d.open.size() - 1) + " x=\"\xC3\x28\">" + d.child + d.close; } },
    { "unfinished character reference (read past the end)", [] (const Document&) { return std::string ("<a>&#x"); } },
    { "unfinished reference inside our document", [] (const Document& d) { return d.open + d.child + "&#x"; } },
    { "entity declarations", [] (const Document& d) { return "<!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>" + d.whole(); } },
    { "110,000 attributes on the root (each added after a search of those before)",
      [] (const Document& d) { return d.open.substr (0, d.open.size() - 1) + manyAttributes (110000, 0) + ">" + d.child + d.close; } },
    { "60,000 attributes on a child (an A/B slot)",
      [] (const Document& d) { return d.open + d.child + "<Compare shown=\"B\"><Slot" + manyAttributes (60000, 0) + "/></Compare>" + d.close; } },
    { "50 children of 2,000 attributes each",
      [] (const Document& d) { return d.open + d.child + repeated ("<a" + manyAttributes (2000, 0) + "/>", 50) + d.close; } },
    { "5,000 different attribute names over 5 children",
      [] (const Document& d)
      {
          // Child i starts at name i * 1000, so the five children use names 0 to 4999 with none in
          // common. The case before it repeats the same 2,000 names in every child.
          std::string children;
          for (int i = 0; i < 5; ++i)
              children += "<a" + manyAttributes (1000, i * 1000) + "/>";
          return d.open + d.child + children + d.close;
      } },
    { "larger than 1 MiB",
      [] (const Document& d) { return d.open + d.child + std::string ((size_t) SafeDocumentReader::maxDocumentBytes, ' ') + d.close; } },
};

// How each entry point is driven, and how a refusal shows there.
struct EntryPoint
{
    const char* name;
    // Must be a document whose effect apply can detect, as the hostile inputs are built from it.
    Document document;
    // Feeds the bytes through the entry point; returns whether the document was applied.
    std::function<bool (const std::string&)> apply;
};

struct HostileInput : ::testing::Test
{
    juce::TemporaryFile folderHolder { "", juce::TemporaryFile::useHiddenFile };
    // Declared after folderHolder because it is initialised from it. The temporary path is used as
    // a folder here, not as a file.
    juce::File folder = folderHolder.getFile();

    void SetUp() override { folder.createDirectory(); }
    // The holder can delete only a file or an empty folder, so the contents have to go before it
    // is destroyed.
    void TearDown() override { folder.deleteRecursively(); }

    // Creates missing parent folders, so a name may contain subfolders. The bytes are written
    // unconverted, which keeps invalid UTF-8 as it is, and they replace what the previous input
    // left under the same name.
    juce::File write (const juce::String& name, const std::string& bytes)
    {
        auto file = folder.getChildFile (name);
        file.getParentDirectory().createDirectory();
        file.replaceWithData (bytes.data(), bytes.size());
        return file;
    }

    // Each call gets a new processor, so no input sees the effects of an earlier one. Dist is set
    // to 0.25, which a float holds exactly, while the state document carries 0.9; any value other
    // than 0.25 afterwards counts as applied, a reset to the default included.
    static bool appliedToProcessor (const std::function<void (TarnwickAudioProcessor&)>& feed)
    {
        TarnwickAudioProcessor processor (false);
        processor.distParam->setValueNotifyingHost (0.25f);
        feed (processor);
        return processor.distParam->getValue() != 0.25f;
    }

    // Some of the functions capture the fixture for its folder, so the entries must not outlive
    // it.
    std::vector<EntryPoint> entryPoints()
    {
        const Document state { "<Tarnwick_Preset presetName=\"applied\" Dist=\"0.9\">", "", "</Tarnwick_Preset>" };

        return {
            { "host chunk", state,
              [] (const std::string& bytes)
              {
                  // The framework's binary XML layout, built by hand because its own writer takes
                  // only a parsed element and could not carry broken text: the marker that reads
                  // "VC2!" in little-endian order, the length in bytes, the text and a closing
                  // zero.
                  juce::MemoryOutputStream chunk;
                  chunk.writeInt (0x21324356);
                  chunk.writeInt ((int) bytes.size());
                  chunk.write (bytes.data(), bytes.size());
                  chunk.writeByte (0);
                  return appliedToProcessor ([&] (auto& p) { p.setStateInformation (chunk.getData(), (int) chunk.getDataSize()); });
              } },
            { "preset file", state,
              [this] (const std::string& bytes)
              {
                  const auto file = write ("preset.qvp", bytes);
                  return appliedToProcessor ([&] (auto& p) { p.loadPresetFile (file); });
              } },
            { "settings file",
              { "<QRVPLG_1416329015_Plugin_Settings pluginName=\"Tarnwick\" settingsVersion=\"3\" savedWidth=\"1234\">", "",
                "</QRVPLG_1416329015_Plugin_Settings>" },
              [this] (const std::string& bytes)
              {
                  const auto file = write ("Quorvance/Settings/Tarnwick.qvs", bytes);
                  PluginSettings settings (folder);
                  settings.loadSettings();
                  // Read back after the load to compare with what was written. An accepted
                  // document may be rewritten, so a savedWidth of 1234 also satisfies the check.
                  juce::MemoryBlock after;
                  file.loadFileAsData (after);
                  EXPECT_TRUE (after.matches (bytes.data(), bytes.size()) || settings.savedWidth == 1234)
                      << "a refused settings file is not rewritten";
                  return settings.savedWidth == 1234;
              } },
            { "news file",
              { "<NEWSFEED>", "<NEWS_ITEM newsID=\"3\" newsRead=\"1\" isForThisPlugin=\"0\"/>", "</NEWSFEED>" },
              [this] (const std::string& bytes)
              {
                  // The path is set before the load, which reads from it. The visible effect is a
                  // stored item, not an attribute of the root, so this document is the one that
                  // needs a child.
                  quorvance::VK_NewsfeedProcessor store;
                  store.newsfeedFile = write ("newsfeed.xml", bytes).getFullPathName();
                  store.loadStoredStates();
                  return !store.storedStates.isEmpty();
              } },
        };
    }
};
} // namespace

TEST_F (HostileInput, XmlEntryPointsRefuseWhatCouldHangOrCrashTheParser)
{
    for (auto& entry : entryPoints())
    {
        // The valid document goes first as a control: if it had no effect, the refusals below
        // would prove nothing.
        EXPECT_TRUE (entry.apply (entry.document.whole())) << entry.name << ": our own document is applied";

        for (const auto& input : hostileXml)
            EXPECT_FALSE (entry.apply (input.make (entry.document))) << entry.name << ": " << input.name;
    }
}

TEST (HostileFeed, AnswersThatCouldCrashTheParserOrOverflowAnIdLeaveNoItems)
{
    struct Case
    {
        const char* name;
        std::string answer;
        // The identifiers expected to survive, in feed order. An empty list means that nothing is
        // kept, whether the answer is refused as a whole or its items are skipped one by one.
        std::vector<int> ids;
    };

    // The two cases with a surviving item show that one bad identifier does not cost the others:
    // 3e9 is above 2147483647 and is dropped, while 5 in the same answer stays.
    const Case cases[] = {
        { "200000 open arrays (stack overflow)", repeated ("[", 200000), {} },
        { "20-digit integer (signed overflow)", "[12345678901234567890]", {} },
        { "ten-digit exponent (out-of-range conversion)", "[1e9999999999]", {} },
        { "identifier above 32 bits is skipped", R"([{"id": 3e9, "tags": "news"}, {"id": 5, "tags": "news"}])", { 5 } },
        { "identifier beyond double range", R"([{"id": 1e400, "tags": "news"}])", {} },
        { "identifier below 32 bits", R"([{"id": -3e9, "tags": "news"}, {"id": -7, "tags": "news"}])", { -7 } },
        { "identifier as an overlong text", R"([{"id": "99999999999999999999", "tags": "news"}])", {} },
        { "lone surrogate escape", R"([{"id": 4, "title": "\ud800", "tags": "news"}])", {} },
        { "unfinished string", R"([{"id": 4, "tags": "news)", {} },
        // The framework's parser reads single-quoted strings too: a looser check took the
        // double quote inside one for the start of a string and skipped what followed.
        { "60000 open arrays behind a quote in single quotes (stack overflow)", "['\"'," + repeated ("[", 60000), {} },
        { "overlong integer behind a quote in single quotes", "['\"', 12345678901234567890, '\"']", {} },
        { "overlong exponent behind a quote in single quotes", "['\"', 1e9999999999, '\"']", {} },
        { "single-quoted item", R"([{'id': 4, 'tags': 'news'}])", {} },
        { "trailing comma", R"([{"id": 4, "tags": "news"},])", {} },
        { "two documents", R"([{"id": 4, "tags": "news"}] [])", {} },
    };

    for (const auto& c : cases)
    {
        LoopbackServer server ({ 200, juce::String (c.answer) });
        auto thread = download (serviceAt (server.address()), 5000);
        // Checked before the items are read, so an empty list comes from the answer's content and
        // not from a download still under way. Refused answers must finish too.
        ASSERT_TRUE (thread->downloadFinished.load()) << c.name;

        std::vector<int> ids;
        for (const auto& item : thread->items)
            ids.push_back (item.newsID);

        EXPECT_EQ (ids, c.ids) << c.name;
    }
}

TEST (SafeDocumentReader, JsonNumbersAndNestingWithinTheLimits)
{
    // The number cases sit on both sides of the limits: a run of 15 digits passes and 16 fails, an
    // exponent of 308 passes and 1000 fails. Most of the others break JSON's grammar in ways a
    // lenient parser might let through.
    const std::pair<const char*, bool> cases[] = {
        { "[123456789012345, -0.5, 1.25e-300, 0, 1E+308]", true },
        { "[1234567890123456]", false },
        { "[0.1234567890123456]", false },
        { "[1e1000]", false },
        { "[01]", false },
        { "[-]", false },
        { "[1.]", false },
        { "{\"a\": \"\\u00e9\\n\"}", true },
        { "{\"a\": \"\\x\"}", false },
        { " {\"a\": [true, false, null, {}, [], \"\"]}\r\n", true },
        { "['a']", false },
        { "[1, 2,]", false },
        { "{\"a\" 1}", false },
        { "{\"a\": 1,}", false },
        { "{1: 2}", false },
        { "[1] [2]", false },
        { "[tru]", false },
        { "[\"a\tb\"]", false },
        { "[/*x*/1]", false },
        { "", false },
    };

    for (const auto& [text, accepted] : cases)
    {
        juce::var result;
        EXPECT_EQ (SafeDocumentReader::parseJson (text, std::strlen (text), result).wasOk(), accepted) << text;
    }

    // 64 levels are the deepest accepted and 65 the first refused, so both sides of the limit are
    // held.
    const auto deep = repeated ("[", 64) + repeated ("]", 64);
    const auto tooDeep = repeated ("[", 65) + repeated ("]", 65);
    juce::var result;
    EXPECT_TRUE (SafeDocumentReader::parseJson (deep.data(), deep.size(), result).wasOk());
    EXPECT_FALSE (SafeDocumentReader::parseJson (tooDeep.data(), tooDeep.size(), result).wasOk());
}

// What the plug-in writes itself, at its largest, always reads back as the framework reads it.
TEST_F (HostileInput, OurOwnDocumentsAtTheirLargestAreNeverRefused)
{
    // Both readers must succeed and agree; passing false makes the order of attributes count as
    // well.
    auto readsAsTheFrameworkDoes = [] (const juce::File& file)
    {
        auto ours = SafeDocumentReader::parseXml (file);
        auto framework = juce::parseXML (file);
        return ours != nullptr && framework != nullptr && ours->isEquivalentTo (framework.get(), false);
    };

    // A state with a long preset name full of markup and non-ASCII text, every value off-grid.
    TarnwickAudioProcessor processor (false);
    // The 13 characters repeated 500 times make a name of 6,500. They cover the characters that
    // XML must escape, UTF-8 sequences of two, three and four bytes, and the tab and line breaks
    // that an attribute keeps only if they are escaped.
    processor.currentPresetName = juce::String::repeatedString (juce::String::fromUTF8 ("<&\"'> \xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb8 \t\r\n"), 500);
    for (auto* p : processor.getParameterList())
        p->setValueNotifyingHost (0.123456789f);

    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    auto restored = SafeDocumentReader::parseXmlChunk (chunk.getData(), (int) chunk.getSize());
    ASSERT_NE (restored, nullptr);
    // The framework's reader is given the same bytes, so a difference can come only from the
    // reading, not from the writing.
    EXPECT_TRUE (restored->isEquivalentTo (juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize()).get(), false));

    juce::XmlElement preset ("Tarnwick_Preset");
    processor.isSavingPreset = true;
    processor.writeStateDocument (preset);
    const auto presetFile = folder.getChildFile ("long.qvp");
    ASSERT_TRUE (preset.writeTo (presetFile));
    EXPECT_TRUE (readsAsTheFrameworkDoes (presetFile));

    // Settings with long folder paths and many custom settings, under a folder with an odd name
    // (markup characters where the system allows them in names).
#if defined(_WIN32)
    const auto oddName = juce::String::fromUTF8 ("B\xc3\xa4se & 'Folder'");
#else
    const auto oddName = juce::String::fromUTF8 ("B\xc3\xa4se & <\"Folder\">");
#endif
    PluginSettings settings (folder.getChildFile (oddName));
    settings.loadSettings();
    // Extends the path that loadSettings left, so the load has to come first. 300 times 11
    // characters add 3,300.
    settings.presetsPath = settings.presetsPath + juce::String::repeatedString ("sub folder/", 300);
    for (int i = 0; i < 500; ++i)
        settings.customSettings.push_back ({ "setting" + juce::String (i), i * 0.5, i });
    settings.saveSettings();
    EXPECT_TRUE (readsAsTheFrameworkDoes (settings.getSettingsFile()));

    // A news file of many items.
    quorvance::VK_NewsfeedProcessor store;
    store.newsfeedFile = folder.getChildFile ("newsfeed.xml").getFullPathName();
    // Identifiers count down from the largest int, so all have ten digits, and the remainders by 2
    // and 3 produce every combination of the two flags.
    for (int i = 0; i < 5000; ++i)
        store.newsItems.add ({ std::numeric_limits<int>::max() - i, "Title", "https://x.example/", "news", i % 2 == 0, i % 3 == 0 });
    store.writeNewsfeedFile();
    EXPECT_TRUE (readsAsTheFrameworkDoes (juce::File (store.newsfeedFile)));
}

// Found by fuzzing the host chunk: the framework's number reading overflows on overlong digit
// runs and exponents. Our documents' numbers are read by a reader that saturates instead.
TEST (HostileNumbers, OverlongNumbersSaturateInsteadOfOverflowing)
{
    // Reading skips leading spaces, takes one sign and stops at the first character that does not
    // fit: " -3.25e2 dB" gives -3.25 * 100 = -325, and "0x10" gives the 0 before the x. Text
    // without a leading number gives 0.
    const std::pair<const char*, double> numbers[] = {
        { "0.5", 0.5 },
        { " -3.25e2 dB", -325.0 },
        { "777777777777777777777777e7777777777540", std::numeric_limits<double>::infinity() },
        { "1e-99999999999", 0.0 },
        { "-1e99999999999999999999999", -std::numeric_limits<double>::infinity() },
        { "0.0001e-999999999999999999999", 0.0 },
        { "+2.5", 2.5 },
        { "+-5", 0.0 },
        { "4.9e-324", 4.9406564584124654e-324 },
        { "0.1", 0.1 },
        { "0x10", 0.0 },
        { "nan", 0.0 },
        { "", 0.0 },
    };

    // Compared exactly, so "0.1" must give the same double as the compiler's literal, and
    // "4.9e-324" the smallest one above zero.
    for (const auto& [text, value] : numbers)
        EXPECT_EQ (parseNumber (text), value) << text;

    const std::pair<const char*, int> integers[] = {
        { "12abc", 12 },
        { " -7", -7 },
        { "99999999999999999999", std::numeric_limits<int>::max() },
        { "-99999999999999999999", std::numeric_limits<int>::min() },
        { "x", 0 },
    };

    for (const auto& [text, value] : integers)
        EXPECT_EQ (parseInteger (text), value) << text;

    const juce::String text = "<Tarnwick_Preset Tone=\"777777777777777777777777e7777777777540\" Dist=\"-1e99999999999\" "
                              "newCurrentWidth=\"99999999999999999999\"/>";
    juce::MemoryOutputStream chunk;
    chunk.writeInt (0x21324356);
    // Here the text has no closing zero, so its end is given by this length alone.
    chunk.writeInt ((int) text.getNumBytesAsUTF8());
    chunk << text;

    TarnwickAudioProcessor processor (false);
    processor.setStateInformation (chunk.getData(), (int) chunk.getDataSize());
    // Unlike malformed XML, a document with overlong numbers is applied: the infinities end at the
    // parameter's limits of 1 and 0, and the width at the largest int. Both parameters start at
    // 0.5, so either result shows that the value was read.
    EXPECT_EQ (processor.toneParam->getValue(), 1.0f);
    EXPECT_EQ (processor.distParam->getValue(), 0.0f);
    EXPECT_EQ (processor.defaultEditorWidth, std::numeric_limits<int>::max());
}
