/*
 * Accepts one connection at a time on a background thread, reads until the blank line that ends
 * the HTTP headers, stores that text, then sends the fixed reply or keeps the socket open. The
 * test thread asks for a copy of the stored requests while the server thread appends to the same
 * list, so both sides take the mutex.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <mutex>
#include <vector>

// A tiny HTTP server on 127.0.0.1 for the newsfeed tests: it records each request and answers
// with a fixed status and body, or accepts and never answers.
class LoopbackServer : private juce::Thread
{
public:
    struct Response
    {
        int status = 200;
        juce::String body;
        bool stall = false;
    };

    explicit LoopbackServer (Response responseToGive) : juce::Thread ("Loopback Server"), response (std::move (responseToGive))
    {
        // Port 0 lets the system pick a free port, so servers in tests that run side by side do
        // not collide; port() reads it back.
        listener.createListener (0, "127.0.0.1");
        startThread();
    }

    ~LoopbackServer() override
    {
        signalThreadShouldExit();
        // Closing the listener ends the wait for a connection, which then yields null and lets
        // run() finish. The thread must stop before the members it uses are destroyed.
        listener.close();
        stopThread (5000);
    }

    int port() const { return listener.getBoundPort(); }
    juce::String address() const { return "http://127.0.0.1:" + juce::String (port()) + "/"; }

    juce::StringArray requests() const
    {
        std::lock_guard<std::mutex> guard (mutex);
        return received;
    }

private:
    void run() override
    {
        while (!threadShouldExit())
        {
            std::unique_ptr<juce::StreamingSocket> connection (listener.waitForNextConnection());

            if (connection == nullptr)
                break;

            juce::String request;
            char buffer[4096];

            while (!request.contains ("\r\n\r\n") && !threadShouldExit())
            {
                if (connection->waitUntilReady (true, 200) <= 0)
                    continue;

                const auto n = connection->read (buffer, sizeof (buffer), false);
                if (n <= 0)
                    break;

                request += juce::String::fromUTF8 (buffer, n);
            }

            {
                std::lock_guard<std::mutex> guard (mutex);
                received.add (request);
            }

            if (response.stall)
            {
                // The socket has to stay alive here: destroying it would close the connection, and
                // the client would see an end instead of silence.
                stalled.push_back (std::move (connection));
                continue;
            }

            // Content-Length counts UTF-8 bytes, not characters, hence the std::string.
            const auto body = response.body.toStdString();
            const auto reply = "HTTP/1.1 " + juce::String (response.status) + (response.status == 200 ? " OK" : " Not Found") +
                               "\r\nContent-Type: application/json\r\nContent-Length: " + juce::String ((int) body.size()) +
                               "\r\nConnection: close\r\n\r\n" + juce::String (body);
            connection->write (reply.toRawUTF8(), (int) reply.getNumBytesAsUTF8());
        }
    }

    Response response;
    juce::StreamingSocket listener;
    std::vector<std::unique_ptr<juce::StreamingSocket>> stalled;
    mutable std::mutex mutex;
    juce::StringArray received;
};
