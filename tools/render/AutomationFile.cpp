/*
 * Loads a text file whole into one string, then walks it once, turning lines into automation
 * points in the caller's vector. Lines and fields are string_views into that string, so it must
 * stay unchanged until the walk ends. Each line is split at its commas, its ID is looked up in a
 * table built from the reference processor's parameters, and its value is held against that
 * parameter's range before the point is kept. Whatever cannot be used throws Failure on the spot,
 * and points added from earlier lines then stay in the vector.
 */
#include "AutomationFile.h"

#include "UserText.h"

#include "FileSystem.h"
#include "State/FileNameBytes.h"
#include "TarnwickAudioProcessor.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

namespace render
{
namespace
{
// The bytes of a regular file of at most limit bytes; the reason in error otherwise.
bool readRegularFile (const juce::File& file, juce::int64 limit, std::string& bytes, juce::String& error)
{
    const auto opened = FileSystem::OpenFile::openToRead (file.getFullPathName(), error);

    if (opened == nullptr)
        return false;

    // The size on disk is a hint only: the file may grow while it is read.
    bytes.resize ((size_t) juce::jlimit ((juce::int64) 0, limit, (juce::int64) opened->sizeWhenOpened()) + 1);
    // The buffer is one byte longer than the expected size, so a file that has not grown ends with
    // a read of 0 into the spare byte. A 10-byte file gets 11 bytes: one read may bring 10, the
    // next brings 0 and the loop stops.
    size_t got = 0;

    while (got < bytes.size())
    {
        const auto n = opened->read (bytes.data() + got, bytes.size() - got);

        if (n < 0)
        {
            error = FileSystem::lastErrorText();
            return false;
        }

        if (n == 0)
            break;

        got += (size_t) n;

        // A full buffer means the file outgrew its hint, so the buffer doubles, but never past
        // limit + 1. That one byte over the limit is enough to prove the file too large without
        // reading the rest.
        if (got == bytes.size() && (juce::int64) got <= limit)
            bytes.resize (std::min ((size_t) limit + 1, bytes.size() * 2));
    }

    if ((juce::int64) got > limit)
    {
        error = "larger than " + juce::String (limit / (1024 * 1024)) + " MB";
        return false;
    }

    // Cuts off the unread tail, which would otherwise be parsed as zero bytes.
    bytes.resize (got);
    return true;
}

// Carriage returns count as blanks here, so files with Windows line ends read the same as others.
std::string_view trimmed (std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r'))
        text.remove_prefix (1);

    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix (1);

    return text;
}

// A field without its surrounding spaces and quotes.
std::string_view field (std::string_view text)
{
    text = trimmed (text);

    // The length test keeps a lone quote from counting as both the opening and the closing one.
    // Only one pair is removed, and blanks inside it go too: " 0.5 " in quotes becomes 0.5.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = trimmed (text.substr (1, text.size() - 2));

    return text;
}

// Changes ASCII letters only, whatever the locale; bytes of other characters pass through as they
// are.
char lowered (char c) { return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c; }

bool equalsIgnoringCase (std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;

    for (size_t i = 0; i < a.size(); ++i)
        if (lowered (a[i]) != lowered (b[i]))
            return false;

    return true;
}

// A whole field as a finite number, or nothing.
std::optional<double> numberIn (std::string_view text)
{
    // std::from_chars takes a minus sign but no plus sign, so a leading plus is dropped first.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix (1);

    double value = 0.0;
    const auto [end, problem] = std::from_chars (text.data(), text.data() + text.size(), value);

    // The end test refuses trailing text such as 3dB, where from_chars would stop after the 3 and
    // report success. The isfinite test is needed because from_chars also accepts inf and nan.
    if (text.empty() || problem != std::errc() || end != text.data() + text.size() || !std::isfinite (value))
        return {};

    return value;
}

// Quotes part of the file in an error message; the cut at 400 bytes keeps one huge line from
// filling it.
juce::String textOf (std::string_view bytes) { return shown (pathFromBytes (std::string (bytes.substr (0, 400)))); }
} // namespace

void readAutomationFile (const juce::File& file, const TarnwickAudioProcessor& reference, std::vector<Automation>& automations)
{
    std::string bytes;
    juce::String error;

    if (!readRegularFile (file, maxAutomationBytes, bytes, error))
        throw Failure { "cannot read automation " + shown (file) + ": " + error, 2 };

    // The parameters by ID, each with its automation once it has a point.
    struct Target
    {
        std::string id;
        const VK_NewFloatParameter* parameter;
        // An index rather than a pointer, because automations may move its elements when it grows.
        size_t automation;
    };

    std::vector<Target> targets;
    constexpr auto none = std::numeric_limits<size_t>::max();

    for (const auto* p : reference.getParameterList())
        targets.push_back ({ p->getParameterID().toStdString(), p, none });

    const auto name = shown (file.getFileName());
    const std::string_view text (bytes);
    size_t lineStart = 0, points = 0;
    auto lineNumber = 0;
    // Blank and comment lines are skipped before this is cleared, so a header may still follow
    // them.
    auto firstLine = true;
    // Points into targets, which must not grow from here on or the pointer would dangle.
    Target* last = nullptr;

    while (lineStart < text.size())
    {
        const auto lineEnd = std::min (text.find ('\n', lineStart), text.size());
        const auto line = trimmed (text.substr (lineStart, lineEnd - lineStart));
        lineStart = lineEnd + 1;
        ++lineNumber;

        if (line.empty() || line.front() == '#')
            continue;

        const auto where = [&] { return name + " line " + juce::String (lineNumber); };
        const auto firstComma = line.find (',');
        // With no first comma this is npos as well, so the one test below catches lines with no
        // comma or just one. Commas are found before quotes are removed, so a quoted comma still
        // splits: 0.5,ID,"1,5" has three commas and is refused.
        const auto secondComma = firstComma == std::string_view::npos ? firstComma : line.find (',', firstComma + 1);

        if (secondComma == std::string_view::npos || line.find (',', secondComma + 1) != std::string_view::npos)
            throw Failure { where() + ": takes time,ID,value, not \"" + textOf (line) + "\"", 2 };

        const auto timeText = field (line.substr (0, firstComma));
        const auto idText = field (line.substr (firstComma + 1, secondComma - firstComma - 1));
        const auto valueText = field (line.substr (secondComma + 1));

        // Column names are a header only on the first line, and only when they are these.
        if (std::exchange (firstLine, false) && equalsIgnoringCase (timeText, "time") && equalsIgnoringCase (idText, "id") &&
            equalsIgnoringCase (valueText, "value"))
            continue;

        const auto time = numberIn (timeText);

        if (!time || *time < 0.0)
            throw Failure { where() + ": a time is seconds from the take's start, not \"" + textOf (timeText) + "\"", 2 };

        // Successive lines for the same parameter reuse the last match and skip the search.
        if (last == nullptr || !equalsIgnoringCase (last->id, idText))
        {
            last = nullptr;

            for (auto& target : targets)
                if (equalsIgnoringCase (target.id, idText))
                    last = &target;

            if (last == nullptr)
                throw Failure { where() + ": unknown parameter ID \"" + textOf (idText) + "\" (see --list-params)", 2 };
        }

        const auto& p = *last->parameter;
        const auto value = numberIn (valueText);

        if (!value)
            throw Failure { where() + ": value of " + p.getParameterID() + " is not a number: \"" + textOf (valueText) + "\"", 2 };

        // Both ends of the range are allowed, and a value outside it is refused rather than
        // clamped.
        if (*value < p.range.start || *value > p.range.end)
            throw Failure { where() + ": value of " + p.getParameterID() + " out of range: " + textOf (valueText) + " (" +
                                juce::String (p.range.start) + " to " + juce::String (p.range.end) + ")",
                            2 };

        // Runs once per parameter and call. An entry with the same ID that is already in
        // automations, such as one from an earlier file, is extended instead of doubled; size()
        // stands for not found until the search ends.
        if (last->automation == none)
        {
            last->automation = automations.size();

            for (size_t a = 0; a < automations.size(); ++a)
                if (automations[a].id == p.getParameterID())
                    last->automation = a;

            if (last->automation == automations.size())
            {
                // The first parameter's points are usually all of them: room for every line
                // left, which costs address space but no memory until written.
                automations.push_back ({ p.getParameterID(), {} });

                // lineStart is already past the current line, so the added 1 makes room for the
                // current point. It is clamped because a last line without a newline leaves
                // lineStart at size + 1, beyond the end of the text.
                if (automations.size() == 1)
                    automations.back().points.reserve (
                        (size_t) std::count (text.begin() + (long) std::min (lineStart, text.size()), text.end(), '\n') + 1);
            }
        }

        // Points are kept in the order of the lines; nothing here sorts them by time.
        automations[last->automation].points.emplace_back (*time, *value);
        ++points;
    }

    // Counts this file's points only, so an empty file is refused even when automations already
    // holds points from elsewhere.
    if (points == 0)
        throw Failure { "automation " + shown (file) + " holds no points: it takes time,ID,value lines", 2 };
}
} // namespace render
