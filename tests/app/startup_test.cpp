// Start-up: the invocation name.
#include <gtest/gtest.h>

#include "app/startup.h"

// The directory part goes first and then one extension: "/opt/x.y/bin/MORE.EXE" gives "MORE",
// since the dot in "x.y" is never reached, and letter case is kept.
TEST(StartupTest, InvokedNameDropsDirectoryThenExtension) {
    struct Case {
        const char* argv0;
        const char* name;
    };
    const Case cases[] = {
        {"jorp", "jorp"},
        {"./jorp", "jorp"},
        {"/usr/local/bin/jorp", "jorp"},
        {"~/.local/bin/more", "more"},
        {"/opt/x.y/bin/MORE.EXE", "MORE"},
        {"/usr/bin/jorp.real", "jorp"},
        {"dir.d/more", "more"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argv0);
        EXPECT_EQ(startup_invoked_name(c.argv0), c.name);
    }
}
