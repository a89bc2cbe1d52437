// The XML half of the safe reader: expat builds the framework's element tree and stops at the
// first thing our documents never hold.

#include "SafeDocumentReader.h"
#include "Utf8Check.h"

#include <expat.h>

#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

namespace SafeDocumentReader
{
bool isRepresentableInXml (juce::juce_wchar c) noexcept
{
    const auto code = (juce::uint32) c;
    return code == 0x9 || code == 0xa || code == 0xd || (code >= 0x20 && code <= 0xd7ff) || (code >= 0xe000 && code <= 0xfffd) ||
           (code >= 0x10000 && code <= 0x10ffff);
}

juce::String representableInXml (const juce::String& text)
{
    juce::String result;
    result.preallocateBytes (text.getNumBytesAsUTF8());

    for (auto p = text.getCharPointer(); !p.isEmpty();)
        if (const auto c = p.getAndAdvance(); isRepresentableInXml (c))
            result += juce::String::charToString (c);

    return result;
}

namespace
{
// Settings files of older versions have a root tag that starts with a digit, which XML does not
// allow and expat refuses. Such element names reach expat behind this prefix, which the tree
// builder takes off again.
const char* const numericNamePrefix = "_tkw_numeric_";

// The length of a character reference ("&#1;", "&#x1F;") at text[i] to a character that XML 1.0
// cannot hold, or 0 when there is none.
size_t unrepresentableReferenceAt (const char* text, size_t size, size_t i)
{
    if (i + 3 >= size || text[i] != '&' || text[i + 1] != '#')
        return 0;

    const auto hex = text[i + 2] == 'x';
    auto k = i + (hex ? 3 : 2);
    juce::uint32 code = 0;
    auto digits = 0;

    for (; k < size && digits <= 8; ++k, ++digits)
    {
        const auto c = text[k];
        const auto value = c >= '0' && c <= '9'          ? c - '0'
                           : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                           : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                         : -1;

        if (value < 0)
            break;

        code = code * (hex ? 16u : 10u) + (juce::uint32) value;
    }

    if (digits == 0 || digits > 8 || k >= size || text[k] != ';')
        return 0;

    return isRepresentableInXml ((juce::juce_wchar) code) ? 0 : k + 1 - i;
}

// Older builds wrote control characters of preset names as references that XML 1.0 (and expat)
// refuses, so their sessions and presets would not load: such references are dropped.
std::string preparedForExpat (const char* text, size_t size)
{
    std::string result;
    result.reserve (size + 64);

    for (size_t i = 0; i < size; ++i)
    {
        if (const auto skip = unrepresentableReferenceAt (text, size, i); skip > 0)
        {
            i += skip - 1;
            continue;
        }

        result.push_back (text[i]);

        if (text[i] != '<')
            continue;

        // Outside markup a raw "<" always opens a tag: element names follow "<" or "</".
        auto next = i + 1;

        if (next < size && text[next] == '/')
            result.push_back (text[++i]), ++next;

        if (next < size && text[next] >= '0' && text[next] <= '9')
            result += numericNamePrefix;
    }

    return result;
}

// Builds the framework's element tree from expat's events, and stops the parse at the first
// thing our documents never hold.
struct TreeBuilder
{
    explicit TreeBuilder (XML_Parser p) : parser (p) {}

    void refuse()
    {
        refused = true;
        XML_StopParser (parser, XML_FALSE);
    }

    void flushText()
    {
        if (pendingText.getDataSize() == 0)
            return;

        auto text = juce::String::fromUTF8 (static_cast<const char*> (pendingText.getData()), (int) pendingText.getDataSize());
        pendingText.reset();

        if (!open.empty() && text.containsNonWhitespaceChars())
            open.back()->addChildElement (juce::XmlElement::createTextElement (text));
    }

    void start (const XML_Char* name, const XML_Char** attributes)
    {
        flushText();
        auto tag = juce::String::fromUTF8 (name);

        if (tag.startsWith (numericNamePrefix))
            tag = tag.substring ((int) std::strlen (numericNamePrefix));

        if ((int) open.size() >= maxDepth || (root != nullptr && open.empty()))
            return refuse();

        auto element = std::make_unique<juce::XmlElement> (tag);
        auto count = 0;

        // The element's attributes are added one by one, each after a search of those already
        // there (expat has refused duplicates): the bounds on their number and on the steps of
        // those searches keep the whole parse linear in the document's size, and the bound on
        // different names keeps the framework's shared pool of names small.
        for (auto* a = attributes; *a != nullptr; a += 2)
        {
            attributeSteps += count;

            if (++count > maxAttributes || attributeSteps > maxAttributeSteps)
                return refuse();

            if (names.size() < (size_t) maxAttributeNames || names.count (a[0]) != 0)
                names.emplace (a[0]);
            else
                return refuse();

            const auto attributeName = juce::String::fromUTF8 (a[0]);

            if (!juce::Identifier::isValidIdentifier (attributeName))
                return refuse();

            element->setAttribute (juce::Identifier (attributeName), juce::String::fromUTF8 (a[1]));
        }

        auto* raw = element.get();

        if (open.empty())
            root = std::move (element);
        else
            open.back()->addChildElement (element.release());

        open.push_back (raw);
    }

    void end()
    {
        flushText();

        if (!open.empty())
            open.pop_back();
    }

    XML_Parser parser;
    std::unique_ptr<juce::XmlElement> root;
    std::vector<juce::XmlElement*> open;
    juce::MemoryOutputStream pendingText;
    std::unordered_set<std::string> names;
    int64_t attributeSteps = 0;
    bool refused = false;
};

TreeBuilder& builderOf (void* userData) { return *static_cast<TreeBuilder*> (userData); }

void XMLCALL onStart (void* userData, const XML_Char* name, const XML_Char** attributes) { builderOf (userData).start (name, attributes); }
void XMLCALL onEnd (void* userData, const XML_Char*) { builderOf (userData).end(); }
void XMLCALL onText (void* userData, const XML_Char* text, int length) { builderOf (userData).pendingText.write (text, (size_t) length); }
void XMLCALL onProcessingInstruction (void* userData, const XML_Char*, const XML_Char*) { builderOf (userData).refuse(); }

void XMLCALL onDoctype (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int) { builderOf (userData).refuse(); }

void XMLCALL
onEntityDeclaration (void* userData, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*)
{
    builderOf (userData).refuse();
}

struct ParserDeleter
{
    void operator() (XML_Parser p) const { XML_ParserFree (p); }
};
} // namespace

std::unique_ptr<juce::XmlElement> parseXml (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0 || numBytes > maxDocumentBytes || !isValidUtf8 (data, numBytes))
        return nullptr;

    // The declared encoding is ignored: our documents are UTF-8, as the framework reads them.
    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser (XML_ParserCreate ("UTF-8"));

    if (parser == nullptr)
        return nullptr;

    TreeBuilder builder (parser.get());
    XML_SetUserData (parser.get(), &builder);
    XML_SetElementHandler (parser.get(), onStart, onEnd);
    XML_SetCharacterDataHandler (parser.get(), onText);
    XML_SetProcessingInstructionHandler (parser.get(), onProcessingInstruction);
    XML_SetStartDoctypeDeclHandler (parser.get(), onDoctype);
    XML_SetEntityDeclHandler (parser.get(), onEntityDeclaration);
    XML_SetParamEntityParsing (parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);

    const auto text = preparedForExpat (static_cast<const char*> (data), numBytes);
    const auto status = XML_Parse (parser.get(), text.data(), (int) text.size(), XML_TRUE);

    if (status != XML_STATUS_OK || builder.refused || !builder.open.empty())
        return nullptr;

    return std::move (builder.root);
}

std::unique_ptr<juce::XmlElement> parseXmlChunk (const void* data, int numBytes)
{
    constexpr juce::uint32 chunkMagic = 0x21324356;

    if (data == nullptr || numBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != chunkMagic)
        return nullptr;

    const auto declaredLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (declaredLength <= 0)
        return nullptr;

    const auto* text = static_cast<const char*> (data) + 8;
    const auto length = (size_t) juce::jmin (numBytes - 8, declaredLength);
    const auto* end = std::find (text, text + length, '\0');
    return parseXml (text, (size_t) (end - text));
}
} // namespace SafeDocumentReader
