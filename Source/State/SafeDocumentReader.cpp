#include "SafeDocumentReader.h"

#include "FileNameBytes.h"

#include <expat.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

        // Control characters stand in JSON strings only as escapes.
        if ((unsigned char) text[i] < 0x20)
            return 0;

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

bool isJsonSpace (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Whether the text is one strict JSON value (RFC 8259) nested at most maxDepth deep, with the
// numbers and strings above. The framework's parser reads more than JSON (single-quoted
// strings, for one), and whatever it reads beyond the grammar could hide nesting or numbers
// from a looser check: only the grammar itself is let through.
bool isAcceptableJson (const char* text, size_t size)
{
    enum class Want
    {
        value,
        valueOrClose,
        keyOrClose,
        key,
        colon,
        commaOrClose
    };

    char open[maxDepth];
    int depth = 0;
    auto want = Want::value;
    auto complete = false;
    size_t i = 0;

    const auto literalAt = [&] (const char* word)
    {
        const auto length = std::strlen (word);
        return size - i >= length && std::memcmp (text + i, word, length) == 0;
    };

    for (;;)
    {
        while (i < size && isJsonSpace (text[i]))
            ++i;

        if (i >= size)
            return complete;

        if (complete)
            return false;

        const auto c = text[i];
        auto valueEnded = false;

        switch (want)
        {
            case Want::valueOrClose:
            case Want::value:
                if (want == Want::valueOrClose && c == ']')
                {
                    ++i;
                    --depth;
                    valueEnded = true;
                }
                else if (c == '[' || c == '{')
                {
                    if (depth >= maxDepth)
                        return false;

                    open[depth++] = c;
                    want = c == '[' ? Want::valueOrClose : Want::keyOrClose;
                    ++i;
                }
                else if (c == '"')
                {
                    if ((i = skipString (text, size, i)) == 0)
                        return false;

                    valueEnded = true;
                }
                else if (c == '-' || isDigit (c))
                {
                    if ((i = skipNumber (text, size, i)) == 0)
                        return false;

                    valueEnded = true;
                }
                else if (literalAt ("true") || literalAt ("null"))
                {
                    i += 4;
                    valueEnded = true;
                }
                else if (literalAt ("false"))
                {
                    i += 5;
                    valueEnded = true;
                }
                else
                {
                    return false;
                }
                break;

            case Want::keyOrClose:
            case Want::key:
                if (want == Want::keyOrClose && c == '}')
                {
                    ++i;
                    --depth;
                    valueEnded = true;
                }
                else if (c == '"' && (i = skipString (text, size, i)) != 0)
                {
                    want = Want::colon;
                }
                else
                {
                    return false;
                }
                break;

            case Want::colon:
                if (c != ':')
                    return false;

                ++i;
                want = Want::value;
                break;

            case Want::commaOrClose:
                if (c == ',')
                {
                    ++i;
                    want = open[depth - 1] == '[' ? Want::value : Want::key;
                }
                else if (c == (open[depth - 1] == '[' ? ']' : '}'))
                {
                    ++i;
                    --depth;
                    valueEnded = true;
                }
                else
                {
                    return false;
                }
                break;
        }

        if (valueEnded)
        {
            complete = depth == 0;
            want = Want::commaOrClose;
        }
    }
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

    const auto text = preparedForExpat (static_cast<const char*> (data), numBytes);
    const auto status = XML_Parse (parser.get(), text.data(), (int) text.size(), XML_TRUE);

    if (status != XML_STATUS_OK || builder.refused || !builder.open.empty())
        return nullptr;

    return std::move (builder.root);
}

std::unique_ptr<juce::XmlElement> parseXml (const juce::File& file)
{
    juce::MemoryBlock bytes;
    return readRegularFile (file, bytes) ? parseXml (bytes.getData(), bytes.getSize()) : nullptr;
}

bool readRegularFile (const juce::File& file, juce::MemoryBlock& bytes)
{
    bytes.reset();

    // Opened without waiting (a named pipe would block until a writer came), then refused
    // unless it is a regular file: the type is checked on what was opened, not on the name.
    const auto fd = ::open (bytesOfPath (file.getFullPathName()).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

    if (fd < 0)
        return false;

    struct stat info
    {
    };
    auto ok = ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && info.st_size <= (off_t) maxDocumentBytes;

    // Read one byte past the size it had when opened, so that a file that grows while it is
    // read (past the limit, or at all: a read of a file being rewritten) is refused too.
    if (ok)
    {
        bytes.setSize ((size_t) info.st_size + 1);
        size_t total = 0;

        while (total < bytes.getSize())
        {
            const auto n = ::read (fd, static_cast<char*> (bytes.getData()) + total, bytes.getSize() - total);

            if (n < 0 && errno == EINTR)
                continue;

            if (n <= 0)
            {
                ok = n == 0;
                break;
            }

            total += (size_t) n;
        }

        ok = ok && total <= (size_t) info.st_size;
        bytes.setSize (ok ? total : 0);
    }

    ::close (fd);
    return ok;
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
