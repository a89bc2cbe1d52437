#include "SafeDocumentReader.h"

#include <expat.h>

#include <cstring>
#include <string>
#include <vector>

namespace SafeDocumentReader
{
namespace
{
// Settings files of older versions have a root tag that starts with a digit, which XML does not
// allow and expat refuses. Such element names reach expat behind this prefix, which the tree
// builder takes off again.
const char* const numericNamePrefix = "_tkw_numeric_";

std::string withNumericNamesPrefixed (const char* text, size_t size)
{
    std::string result;
    result.reserve (size + 64);

    for (size_t i = 0; i < size; ++i)
    {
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

        for (auto* a = attributes; *a != nullptr; a += 2)
        {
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

bool isHexDigit (char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isDigit (char c) { return c >= '0' && c <= '9'; }

// Reads the digits at text[i], at most maxDigits of them; returns how many there were, or -1
// when there are more.
int countDigits (const char* text, size_t size, size_t i, int maxDigits)
{
    int count = 0;

    while (i + (size_t) count < size && isDigit (text[i + (size_t) count]))
        if (++count > maxDigits)
            return -1;

    return count;
}

// A JSON number at text[i], in the shapes the framework's parser reads without overflowing:
// returns the index after it, or 0 when it is refused.
size_t skipNumber (const char* text, size_t size, size_t i)
{
    if (text[i] == '-')
        ++i;

    if (i >= size || !isDigit (text[i]))
        return 0;

    if (text[i] == '0')
    {
        ++i;
    }
    else
    {
        const auto digits = countDigits (text, size, i, 15);

        if (digits < 0)
            return 0;

        i += (size_t) digits;
    }

    if (i < size && text[i] == '.')
    {
        const auto digits = countDigits (text, size, ++i, 15);

        if (digits <= 0)
            return 0;

        i += (size_t) digits;
    }

    if (i < size && (text[i] == 'e' || text[i] == 'E'))
    {
        ++i;

        if (i < size && (text[i] == '+' || text[i] == '-'))
            ++i;

        const auto digits = countDigits (text, size, i, 3);

        if (digits <= 0)
            return 0;

        i += (size_t) digits;
    }

    // The framework reads a number up to the next delimiter; anything glued to it is refused.
    if (i < size && (isDigit (text[i]) || text[i] == '.' || text[i] == 'e' || text[i] == 'E' || text[i] == '-' || text[i] == '+'))
        return 0;

    return i;
}

// A JSON string starting at the quote text[i]: returns the index after its closing quote, or 0
// when it is unfinished or holds an escape that is not plain JSON or names a surrogate or NUL.
size_t skipString (const char* text, size_t size, size_t i)
{
    for (++i; i < size; ++i)
    {
        if (text[i] == '"')
            return i + 1;

        if (text[i] != '\\')
            continue;

        if (++i >= size)
            return 0;

        if (text[i] == 'u')
        {
            if (i + 4 >= size)
                return 0;

            for (size_t k = 1; k <= 4; ++k)
                if (!isHexDigit (text[i + k]))
                    return 0;

            const auto code = juce::String (text + i + 1, 4).getHexValue32();

            if (code == 0 || (code >= 0xd800 && code <= 0xdfff))
                return 0;

            i += 4;
        }
        else if (juce::String ("\"\\/bfnrt").indexOfChar ((juce::juce_wchar) (unsigned char) text[i]) < 0)
        {
            return 0;
        }
    }

    return 0;
}

bool isAcceptableJson (const char* text, size_t size)
{
    int depth = 0;
    size_t i = 0;

    while (i < size)
    {
        const auto c = text[i];

        if (c == '"')
        {
            i = skipString (text, size, i);

            if (i == 0)
                return false;
        }
        else if (c == '-' || isDigit (c))
        {
            i = skipNumber (text, size, i);

            if (i == 0)
                return false;
        }
        else
        {
            if (c == '[' || c == '{')
            {
                if (++depth > maxDepth)
                    return false;
            }
            else if (c == ']' || c == '}')
            {
                if (--depth < 0)
                    return false;
            }

            ++i;
        }
    }

    return true;
}
// Whether bytes are well-formed UTF-8: no overlong forms, surrogates or values past U+10FFFF.
bool isValidUtf8 (const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const unsigned char*> (data);
    size_t i = 0;

    while (i < numBytes)
    {
        const auto lead = bytes[i];

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        int length = 0;
        juce::uint32 minimum = 0, code = 0;

        if (lead >= 0xc2 && lead <= 0xdf)
        {
            length = 2;
            minimum = 0x80;
            code = lead & 0x1fu;
        }
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            length = 3;
            minimum = 0x800;
            code = lead & 0x0fu;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            length = 4;
            minimum = 0x10000;
            code = lead & 0x07u;
        }
        else
        {
            return false;
        }

        if (i + (size_t) length > numBytes)
            return false;

        for (int k = 1; k < length; ++k)
        {
            const auto next = bytes[i + (size_t) k];

            if ((next & 0xc0) != 0x80)
                return false;

            code = (code << 6) | (next & 0x3fu);
        }

        if (code < minimum || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;

        i += (size_t) length;
    }

    return true;
}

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

    const auto text = withNumericNamesPrefixed (static_cast<const char*> (data), numBytes);
    const auto status = XML_Parse (parser.get(), text.data(), (int) text.size(), XML_TRUE);

    if (status != XML_STATUS_OK || builder.refused || !builder.open.empty())
        return nullptr;

    return std::move (builder.root);
}

std::unique_ptr<juce::XmlElement> parseXml (const juce::File& file)
{
    if (!file.existsAsFile() || file.getSize() > (juce::int64) maxDocumentBytes)
        return nullptr;

    juce::FileInputStream stream (file);

    if (!stream.openedOk())
        return nullptr;

    // Read one byte past the limit, so that a file that grows while it is read is refused too.
    juce::MemoryBlock bytes;
    stream.readIntoMemoryBlock (bytes, (ssize_t) maxDocumentBytes + 1);
    return parseXml (bytes.getData(), bytes.getSize());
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

juce::Result parseJson (const void* data, size_t numBytes, juce::var& result)
{
    result = juce::var();
    const auto* text = static_cast<const char*> (data);

    if (data == nullptr || numBytes > maxDocumentBytes || !isValidUtf8 (data, numBytes) || !isAcceptableJson (text, numBytes))
        return juce::Result::fail ("refused");

    return juce::JSON::parse (juce::String::fromUTF8 (text, (int) numBytes), result);
}
} // namespace SafeDocumentReader
