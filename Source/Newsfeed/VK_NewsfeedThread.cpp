#include "VK_NewsfeedThread.h"

#include "PluginIdentity.h"
#include "State/XmlNumbers.h"

#include <cmath>
#include <limits>
#include <mutex>
#include <vector>

namespace quorvance
{
namespace
{
std::atomic<int> runningThreads { 0 };

// Threads that were cancelled while a request was still unwinding. They are joined here, at
// the latest when the library is unloaded, so that no thread outlives the code it runs.
struct RetiredThreads
{
    ~RetiredThreads() { waitFor (14000); }

    void add (std::unique_ptr<VK_NewsfeedThread> thread)
    {
        std::lock_guard<std::mutex> guard (mutex);
        removeFinished();
        threads.push_back (std::move (thread));
    }

    bool waitFor (int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        for (;;)
        {
            {
                std::lock_guard<std::mutex> guard (mutex);
                removeFinished();

                if (threads.empty())
                    return true;
            }

            if (juce::Time::getMillisecondCounter() > end)
                return false;

            juce::Thread::sleep (5);
        }
    }

    void removeFinished()
    {
        threads.erase (std::remove_if (threads.begin(), threads.end(), [] (const auto& t) { return !t->isThreadRunning(); }), threads.end());
    }

    std::mutex mutex;
    std::vector<std::unique_ptr<VK_NewsfeedThread>> threads;
};

RetiredThreads& retiredThreads()
{
    static RetiredThreads instance;
    return instance;
}
} // namespace

VK_NewsfeedThread::VK_NewsfeedThread() : juce::Thread ("Newsfeed Thread") {}

VK_NewsfeedThread::~VK_NewsfeedThread()
{
    cancel();
    stopThread (14000);
}

void VK_NewsfeedThread::cancel()
{
    signalThreadShouldExit();
    cancellation.cancel();
}

void VK_NewsfeedThread::retire (std::unique_ptr<VK_NewsfeedThread> thread)
{
    if (thread == nullptr)
        return;

    thread->cancel();

    if (thread->isThreadRunning())
        retiredThreads().add (std::move (thread));
}

bool VK_NewsfeedThread::waitForRetiredThreads (int timeoutMs) { return retiredThreads().waitFor (timeoutMs); }

int VK_NewsfeedThread::numRunning() { return runningThreads.load(); }

VK_WebRequest VK_NewsfeedThread::buildRequest (const NewsfeedService& service)
{
    VK_WebRequest request;
    request.url = juce::URL (service.address);
    request.headers.set ("Content-Type", "application/json");
    request.headers.set ("User-Agent", juce::String (PluginIdentity::pluginName) + "/" + PluginIdentity::versionString);
    request.headers.set ("Authorization", "Basic " + juce::Base64::toBase64 (service.credentials));
    request.subPath = service.path;
    request.requestCommand = "GET";
    return request;
}

void VK_NewsfeedThread::addItem (const juce::var& element, const juce::String& tag, juce::Array<NewsItem>& list)
{
    // An identifier that is no 32-bit integer names no item we could store: the item is skipped.
    const auto id = element.getProperty ("id", 0);
    const auto idValue = id.isString() ? parseNumber (id.toString()) : (double) id;

    if (!std::isfinite (idValue) || idValue < (double) std::numeric_limits<int>::min() || idValue > (double) std::numeric_limits<int>::max())
        return;

    NewsItem item;
    item.newsID = (int) idValue;
    item.title = element.getProperty ("title", {}).toString();
    item.url = element.getProperty ("url", {}).toString() + "?utm_source=" + tag + "&utm_medium=newsfeed&utm_campaign=plugin_newsfeed";
    item.tags = element.getProperty ("tags", {}).toString();
    item.newsRead = false;
    item.isForThisPlugin = (item.tags == tag);

    if (item.isForThisPlugin || item.tags == "news")
        list.add (item);
}

void VK_NewsfeedThread::run()
{
    ++runningThreads;

    while (!threadShouldExit() && !downloadFinished.load (std::memory_order_acquire))
    {
        if (NewsfeedService::isAllowedAddress (service.address))
        {
            lastRequest = VK_WebRequest::perform (buildRequest (service), &cancellation);

            if (lastRequest.statusCode == 200 && lastRequest.json.isArray())
                for (const auto& element : *lastRequest.json.getArray())
                    addItem (element, productTag, items);
        }

        downloadFinished.store (true, std::memory_order_release);
        wait (500);
    }

    --runningThreads;
}
} // namespace quorvance
