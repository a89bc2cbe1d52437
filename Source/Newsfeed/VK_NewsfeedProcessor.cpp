#include "VK_NewsfeedProcessor.h"

#include "State/SafeDocumentReader.h"
#include "State/XmlNumbers.h"
#include "VK_NewsfeedThread.h"

#include <algorithm>

namespace quorvance
{
VK_NewsfeedProcessor::VK_NewsfeedProcessor() : thread (std::make_unique<VK_NewsfeedThread>()) {}

VK_NewsfeedProcessor::~VK_NewsfeedProcessor()
{
    stopTimer();
    document.reset();
    newsItems.clear();
    storedStates.clear();

    // A request that hangs is cancelled; closing the plug-in does not wait for it.
    VK_NewsfeedThread::retire (std::move (thread));
}

void VK_NewsfeedProcessor::start (const juce::String& settingsPath, const NewsfeedService& service)
{
    newsfeedFile = settingsPath + "newsfeed.xml";
    thread->productTag = service.productTag;
    thread->service = service;
    thread->startThread();
    startTimer (500);
}

void VK_NewsfeedProcessor::writeNewsfeedFile (std::optional<bool> readFlagForAll)
{
    const juce::ScopedLock guard (lock);
    juce::XmlElement root ("NEWSFEED");

    for (const auto& item : newsItems)
    {
        auto* child = root.createNewChildElement ("NEWS_ITEM");
        child->setAttribute ("newsID", item.newsID);
        child->setAttribute ("newsRead", readFlagForAll.value_or (item.newsRead) ? 1 : 0);
        child->setAttribute ("isForThisPlugin", item.isForThisPlugin ? 1 : 0);
    }

    root.writeTo (juce::File (newsfeedFile));
}

void VK_NewsfeedProcessor::loadStoredStates()
{
    const juce::ScopedLock guard (lock);
    const juce::File file (newsfeedFile);

    if (!file.existsAsFile())
        return;

    storedStates.clear();
    document = SafeDocumentReader::parseXml (file);

    if (document == nullptr || !document->hasTagName ("NEWSFEED"))
        return;

    for (auto* child : document->getChildWithTagNameIterator ("NEWS_ITEM"))
        storedStates.add ({ integerAttribute (*child, "newsID", 0), child->getBoolAttribute ("newsRead", false),
                            child->getBoolAttribute ("isForThisPlugin", false) });
}

void VK_NewsfeedProcessor::timerCallback()
{
    if (!thread->downloadFinished.load (std::memory_order_acquire))
        return;

    newsItems = thread->items;
    auto changed = false;

    if (!juce::File (newsfeedFile).existsAsFile())
    {
        writeNewsfeedFile (false);
        loadStoredStates();
    }
    else
    {
        loadStoredStates();
        const auto firstDownloaded = newsItems.isEmpty() ? 0 : newsItems.getFirst().newsID;
        const auto firstStored = storedStates.isEmpty() ? 0 : storedStates.getFirst().newsID;
        changed = firstDownloaded != firstStored || newsItems.size() != storedStates.size();
    }

    if (juce::File (newsfeedFile).existsAsFile())
    {
        unreadCount = 0;

        if (changed)
        {
            for (const auto& item : newsItems)
                if (std::none_of (storedStates.begin(), storedStates.end(), [&] (const auto& s) { return s.newsID == item.newsID; }))
                    ++unreadCount;
        }
        else
        {
            for (const auto& state : storedStates)
                if (!state.newsRead)
                    ++unreadCount;
        }

        hasUnread = unreadCount > 0;
    }

    newsReady = true;
    stopTimer();
}

void VK_NewsfeedProcessor::markAllRead()
{
    if (!hasUnread)
        return;

    const juce::ScopedLock guard (lock);
    writeNewsfeedFile (true);
    hasUnread = false;
    loadStoredStates();

    if (juce::File (newsfeedFile).existsAsFile())
    {
        unreadCount = 0;
        for (const auto& state : storedStates)
            if (!state.newsRead)
                ++unreadCount;

        hasUnread = unreadCount > 0;
    }
}
} // namespace quorvance
