// Test support: the search jump tables as they stand, to compare them with the tables built
// afresh for the pattern.
#pragma once

#include <string>
#include <vector>

#include "search.hpp"

struct JumpTables
{
    std::vector<int> forward, backward;
    int lastf, lastb, lenadd;
    std::string reversed;
    bool operator==(const JumpTables&) const = default;

    static JumpTables now()
    {
        return {{deltaf, deltaf + 256},
                {deltab, deltab + 256},
                lastchfjump,
                lastchbjump,
                patlenadd,
                tap};
    }
};

// The tables are the ones pat should have (SETJTABLE also sets matchlen, the length of the
// latest match, to pat's length).
inline bool tables_follow_pattern()
{
    const JumpTables left = JumpTables::now();
    SETJTABLE();
    return left == JumpTables::now();
}
