// Test support: the bad-input sweep by key streams. Random streams drawn from a vocabulary of
// keys are run through the real command loop over small texts; after each stream the line ring,
// every position and the caller's own checks must hold, and the stream must end in time. A
// failing stream is printed as a C string so that it can be replayed as a test case.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct KeySweep
{
    std::vector<std::string> vocabulary;          // one entry is one key or a fixed key sequence
    std::vector<std::vector<std::string>> texts;  // buffer texts, one drawn per stream
    std::vector<int> modes;                       // buffer modes, one drawn per stream
    unsigned seed = 1;                            // first seed; stream i uses seed + i
    int streams = 200;                            // how many streams
    int length = 40;                              // vocabulary entries per stream
    std::function<void()> check;                  // more checks after each stream (may be empty)
};

// Runs the sweep. KAVRO_SWEEP_SEED, KAVRO_SWEEP_STREAMS and KAVRO_SWEEP_LENGTH in the environment
// override the first seed, the number of streams and their length, to run many more by hand.
void sweep_keys(const KeySweep& sweep);

// bytes as a C string literal ("\x1b" for ESC and so on).
std::string c_literal(const std::string& bytes);
