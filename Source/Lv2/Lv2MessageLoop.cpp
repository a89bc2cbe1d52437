#include "Lv2MessageLoop.h"

#include <juce_events/juce_events.h>

#include <mutex>

namespace juce
{
// The framework's step of its message loop on Linux.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace Lv2MessageLoop
{
namespace
{
class MessageThread : public juce::Thread
{
public:
    MessageThread() : juce::Thread ("Tarnwick Message Thread") {}

    ~MessageThread() override { stop(); }

    void start()
    {
        startThread();
        started.wait (-1);
    }

    void stop()
    {
        if (!isThreadRunning())
            return;

        signalThreadShouldExit();
        // A message wakes the loop, which then sees that it should end.
        juce::MessageManager::callAsync ([] {});
        stopThread (-1);
    }

    void run() override
    {
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        started.signal();

        while (!threadShouldExit())
            juce::dispatchNextMessageOnSystemQueue (false);
    }

private:
    juce::WaitableEvent started;
};

struct Loop
{
    std::mutex mutex;
    int instances = 0, uis = 0;
    std::unique_ptr<MessageThread> thread;
};

Loop& loop()
{
    static Loop instance;
    return instance;
}
} // namespace

void instanceCreated()
{
    auto& l = loop();
    const std::lock_guard<std::mutex> hold (l.mutex);

    if (l.instances++ > 0)
        return;

    juce::initialiseJuce_GUI();

    if (l.uis == 0)
    {
        l.thread = std::make_unique<MessageThread>();
        l.thread->start();
    }
}

void instanceDestroyed()
{
    auto& l = loop();
    const std::lock_guard<std::mutex> hold (l.mutex);

    if (--l.instances > 0)
        return;

    l.thread.reset();
    juce::shutdownJuce_GUI();
}

void uiOpened()
{
    auto& l = loop();
    const std::lock_guard<std::mutex> hold (l.mutex);

    if (l.uis++ == 0)
        l.thread.reset();

    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
}

void uiClosed()
{
    auto& l = loop();
    const std::lock_guard<std::mutex> hold (l.mutex);

    if (--l.uis > 0 || l.instances == 0)
        return;

    l.thread = std::make_unique<MessageThread>();
    l.thread->start();
}

void runPendingMessages()
{
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}
} // namespace Lv2MessageLoop
