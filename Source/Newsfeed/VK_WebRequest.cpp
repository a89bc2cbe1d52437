/*
 * Sends one JSON request on the calling thread and fills the response into the same record, while
 * another thread may cancel it. perform registers its local stream with the cancellation object,
 * connects, reads, then unregisters it before parsing. The cancellation's mutex guards both the
 * flag and the stream pointer, so cancel cannot reach a stream that has already been destroyed.
 */
#include "VK_WebRequest.h"

#include "State/SafeDocumentReader.h"

// The flag is not reset here or in perform, so a later perform given the same object fails before
// it connects.
void WebRequestCancellation::cancel()
{
    std::lock_guard<std::mutex> guard (mutex);
    cancelled = true;

    if (active != nullptr)
        active->cancel();
}

bool WebRequestCancellation::isCancelled() const
{
    std::lock_guard<std::mutex> guard (mutex);
    return cancelled;
}

juce::String VK_WebRequest::fullAddress() const
{
    auto address = url.toString (true);

    if (!address.endsWith ("/"))
        address << "/";

    // A base ending in "api" and a sub-path "/items" give "api/items"; an empty sub-path still
    // leaves the trailing slash.
    return address + (subPath.startsWith ("/") ? subPath.substring (1) : subPath);
}

juce::String VK_WebRequest::headerBlock() const
{
    juce::String block;
    const auto& keys = headers.getAllKeys();
    const auto& values = headers.getAllValues();

    for (int i = 0; i < keys.size(); ++i)
        block << keys[i] << ": " << values[i] << "\n";

    return block;
}

VK_WebRequest VK_WebRequest::perform (VK_WebRequest request, WebRequestCancellation* cancellation)
{
    const auto failed = juce::Result::fail ("HTTP request failed, check your internet connection");
    juce::URL address (request.fullAddress());

    if (request.body != nullptr && !request.body->getProperties().isEmpty())
    {
        juce::MemoryOutputStream text;
        request.body->writeAsJSON (text, 0, true, 6);
        address = address.withPOSTData (text.toString());
    }

    // The stream is built here rather than through the URL's convenience call so that another
    // thread can cancel it while it connects or reads.
    juce::WebInputStream stream (address, true);
    stream.withExtraHeaders (request.headerBlock())
        .withConnectionTimeout (5000)
        .withNumRedirectsToFollow (5)
        .withCustomRequestCommand (request.requestCommand);

    if (cancellation != nullptr)
    {
        std::lock_guard<std::mutex> guard (cancellation->mutex);

        if (cancellation->cancelled)
        {
            request.result = failed;
            return request;
        }

        cancellation->active = &stream;
    }

    auto connected = stream.connect (nullptr) && !stream.isError();
    juce::MemoryBlock answer;

    if (connected)
    {
        // The status does not decide the result here: a 404 whose body parses as JSON leaves
        // result ok, so a caller has to look at statusCode itself.
        request.statusCode = stream.getStatusCode();
        request.responseHeaders = stream.getResponseHeaders();
        // The answer is read up to one byte past the reader's limit: a longer one is refused
        // without being held whole.
        stream.readIntoMemoryBlock (answer, (ssize_t) SafeDocumentReader::maxDocumentBytes + 1);
    }

    if (cancellation != nullptr)
    {
        std::lock_guard<std::mutex> guard (cancellation->mutex);
        cancellation->active = nullptr;
        // A cancel that lands after the last byte still discards the answer, though statusCode and
        // responseHeaders stay filled in.
        connected = connected && !cancellation->cancelled;
    }

    if (!connected)
    {
        request.result = failed;
        return request;
    }

    request.result = SafeDocumentReader::parseJson (answer.getData(), answer.getSize(), request.json);

    if (request.result.wasOk())
        request.responseText = juce::String::fromUTF8 (static_cast<const char*> (answer.getData()), (int) answer.getSize());

    return request;
}
