// The command-name table and the default bindings: sorted for the binary search, an end entry,
// every binding naming a command of the table, no key bound twice.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "globals.hpp"

namespace {

bool command_in_names(CommandFn fn)
{
    for (int i = 0; i < numfunc; ++i)
        if (names[i].n_func == fn)
            return true;
    return false;
}

}  // namespace

TEST(Names, SortedByteWiseWithEndEntry)
{
    ASSERT_GT(numfunc, 0);
    for (int i = 1; i < numfunc; ++i)
        EXPECT_LT(std::strcmp(names[i - 1].n_name, names[i].n_name), 0)
            << names[i - 1].n_name << " / " << names[i].n_name;
    EXPECT_STREQ(names[numfunc].n_name, "");
    EXPECT_EQ(names[numfunc].n_func, nullptr);
    for (int i = 0; i < numfunc; ++i) EXPECT_NE(names[i].n_func, nullptr) << names[i].n_name;
}

TEST(Keytab, EveryBindingIsACommandAndNoKeyTwice)
{
    std::set<int> seen;
    int used = 0;
    while (used < NBINDS && keytab[used].k_type != BIND_NONE) {
        const KEYTAB& kp = keytab[used];
        EXPECT_EQ(kp.k_type, BIND_FUNCTION);
        EXPECT_TRUE(command_in_names(kp.k_ptr.fp)) << std::hex << kp.k_code;
        EXPECT_TRUE(seen.insert(kp.k_code).second) << "bound twice: " << std::hex << kp.k_code;
        EXPECT_FALSE((kp.k_code & KEY_FN) && (kp.k_code & KEY_MOUSE)) << std::hex << kp.k_code;
        ++used;
    }
    ASSERT_LT(used, NBINDS) << "no end slot";
    for (int i = used; i < NBINDS; ++i)
        EXPECT_EQ(keytab[i].k_type, BIND_NONE) << "slot " << i << " after the end slot";
}
