#pragma once

#include <juce_core/juce_core.h>

#include <mutex>

// Lets another thread abort a request that is in flight, so that closing a plug-in never waits
// for a stalled server.
class WebRequestCancellation
{
public:
    void cancel();
    bool isCancelled() const;

private:
    friend struct VK_WebRequest;

    mutable std::mutex mutex;
    juce::WebInputStream* active = nullptr;
    bool cancelled = false;
};

// A JSON web request and, after perform, its response.
struct VK_WebRequest
{
    juce::URL url;
    juce::StringPairArray headers { true };
    juce::String requestCommand { "GET" };
    juce::String subPath;
    juce::DynamicObject::Ptr body { new juce::DynamicObject() };

    juce::Result result { juce::Result::ok() };
    juce::StringPairArray responseHeaders;
    juce::var json;
    juce::String responseText;
    int statusCode = 0;

    // The base address and the sub-path joined with a single "/".
    juce::String fullAddress() const;

    // The extra header lines, "key: value\n" each, in insertion order.
    juce::String headerBlock() const;

    // Sends the request and returns the record with its response filled in.
    static VK_WebRequest perform (VK_WebRequest request, WebRequestCancellation* cancellation = nullptr);
};
