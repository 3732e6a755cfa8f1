#pragma once

namespace Relay {

// Waits and the listen port of the relay, in one place so that tests can use
// a free port and short waits.
struct Timing
{
    int fetchTimeoutMs = 60000;   // the server's fetch gives up after this much silence
    int answerTimeoutMs = 120000; // the client gives up waiting for an answer (kept above the fetch's)
    int quietMs = 150;            // a pause of the sender that ends a request or an answer
    int listenPort = -1;          // -1: the port the server command set; 0: any free port
    int handshakeTimeoutMs = 30000; // the server drops a client not confirmed this long after connecting
    int idleTimeoutMs = 60000;    // ... and a confirmed one that asks nothing, or takes none of its answer, this long
};

inline Timing &timing()
{
    static Timing value;
    return value;
}

} // namespace Relay
