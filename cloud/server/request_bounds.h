#pragma once
#include <QtGlobal>
#include <chrono>

// How much one face of the local cloud takes from a connection before it refuses it: the
// size of a request's head and body, how long its head may take and how slowly its body may
// come, and how many connections one client address keeps open. The guest pages' face, open
// to anyone on the network without a credential, is the tightest.
struct RequestBounds
{
    qsizetype headBytes = 64 * 1024;
    // The store's largest message; an upload is smaller.
    qsizetype bodyBytes = 16 * 1024 * 1024;
    // From a request's first byte to the end of its head; also the window a body's rate is
    // judged over.
    std::chrono::milliseconds headTimeout = std::chrono::seconds(10);
    qint64 minimumBodyBytesPerSecond = 1024;
    int connectionsPerClient = 512;

    // This machine's programs, all from one address, each keeping its connections open.
    static RequestBounds loopback() { return {}; }
    // The TLS face: the restaurant's other tills, one address each.
    static RequestBounds network()
    {
        RequestBounds bounds;
        bounds.connectionsPerClient = 32;
        return bounds;
    }
    // The guest pages: small forms, few at a time.
    static RequestBounds guests()
    {
        RequestBounds bounds;
        bounds.headBytes = 16 * 1024;
        bounds.bodyBytes = 1024 * 1024;
        bounds.connectionsPerClient = 16;
        return bounds;
    }
};
