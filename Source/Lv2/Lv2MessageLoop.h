#pragma once

// The framework needs a message thread for its timers and asynchronous calls. An LV2 host has
// none to offer the plug-in's DSP, and its UI thread is there only while a UI is open: while no
// UI is open, a thread of the plug-in's own runs the messages; an open UI hands them to the
// host's UI thread, which runs them from the UI's idle calls, and the thread resumes when the
// last UI closes. Every call comes from a host's instantiation, UI or clean-up thread.
namespace Lv2MessageLoop
{
// A plug-in instance is made or freed: the framework is set up with the first and shut down
// after the last.
void instanceCreated();
void instanceDestroyed();

// A UI is opened or closed on the calling thread, the host's UI thread.
void uiOpened();
void uiClosed();

// Runs the messages waiting, on the host's UI thread.
void runPendingMessages();
} // namespace Lv2MessageLoop
