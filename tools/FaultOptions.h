#pragma once

#include <chrono>

// The ways the simulated meter misbehaves on request. A count of -1 means no limit.
struct FaultOptions {
    bool silent = false;               // reads requests, never answers
    int silentAfter = -1;              // answers this many requests, then ignores the rest
    int noisePercent = 0;              // share of replies disturbed by line noise
    std::chrono::milliseconds slow{0}; // delay between a request and its reply's first byte
    int hangupAfter = -1;              // closes the line after this many replies
    int count = -1;                    // ends after this many replies
};
