#pragma once

#include "NewsItem.h"
#include "NewsfeedService.h"
#include "VK_WebRequest.h"

#include <atomic>

namespace quorvance
{
// Fetches the maker's news once per plug-in instance and keeps the items that concern this
// product. Its only outputs are its items and the finished flag, which publishes them.
class VK_NewsfeedThread : public juce::Thread
{
public:
    VK_NewsfeedThread();
    ~VK_NewsfeedThread() override;

    void run() override;

    // Asks the thread to end and aborts a request in flight; does not wait.
    void cancel();

    // Hands over a thread that may still be finishing a cancelled request: it is deleted as soon
    // as it has ended, without making the caller wait.
    static void retire (std::unique_ptr<VK_NewsfeedThread> thread);

    // Waits until every retired thread has ended; returns whether they all did in time.
    static bool waitForRetiredThreads (int timeoutMs);

    // The number of download threads whose run has not yet returned, in this process.
    static int numRunning();

    // The request for a service, as run sends it.
    static VK_WebRequest buildRequest (const NewsfeedService& service);

    // Appends an element of the feed to items when its tags are the product tag or "news".
    static void addItem (const juce::var& element, const juce::String& productTag, juce::Array<NewsItem>& items);

    juce::Array<NewsItem> items;
    juce::String productTag;
    NewsfeedService service;
    std::atomic<bool> downloadFinished { false };

    // The last response, for inspection; written by run before downloadFinished.
    VK_WebRequest lastRequest;

private:
    WebRequestCancellation cancellation;
};
} // namespace quorvance
