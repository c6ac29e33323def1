// The manual page cannot fall behind the code: every option of the option
// table and every JORP variable that jorp's sources read is named in it;
// and `cmake --install` puts jorp, jorpkey and their pages below the
// prefix, where the installed jorp runs and the pages render.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "settings/option_table.h"
#include "support/run_jorp.h"

namespace {

const std::string PAGE = std::string(JORP_SOURCE_DIR) + "/man/jorp.1";

// Text as roff writes it on the page: every hyphen is "\-".
std::string roff(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '-')
            out += "\\-";
        else if (c == '"')
            out += "\\(dq";
        else
            out += c;
    }
    return out;
}

// Every "JORP..." name written in jorp's own sources.
std::set<std::string> variables_read() {
    static const char* const FOLDERS[] = {"app",        "base",     "commands", "display",
                                          "input",      "options",  "platform", "search",
                                          "navigation", "settings", "terminal", "text"};
    const std::regex name("\"(JORP[A-Z_]*)\"");
    std::set<std::string> names;
    for (const char* folder : FOLDERS) {
        for (const auto& entry :
             std::filesystem::directory_iterator(std::string(JORP_SOURCE_DIR) + "/" + folder)) {
            std::string text = read_file(entry.path().string());
            for (std::sregex_iterator m(text.begin(), text.end(), name), end; m != end; ++m)
                names.insert((*m)[1]);
        }
    }
    return names;
}

// Runs a shell command; its standard output and error, and its status.
std::string shell(const std::string& command, int* status) {
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (p == nullptr) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    *status = pclose(p);
    return out;
}

} // namespace

TEST(ManPage, NamesEveryOption) {
    std::string page = read_file(PAGE);
    ASSERT_FALSE(page.empty());
    for (const OptionSpec* o = option_table; o->letter != 0; o++) {
        if (o->letter != OPT_NO_LETTER) {
            std::string letter(1, o->letter);
            EXPECT_NE(page.find(roff("-" + letter)), std::string::npos) << "-" << letter;
            bool lower = o->letter >= 'a' && o->letter <= 'z';
            if (opt_kind(o) == OPT_THREEWAY && lower) {
                std::string upper(1, static_cast<char>(o->letter - 32));
                EXPECT_NE(page.find(roff("-" + upper)), std::string::npos) << "-" << upper;
            }
        }
        for (const char* const* name = o->long_names; *name != nullptr; name++) {
            std::string option = std::string("--") + *name;
            EXPECT_NE(page.find(roff(option)), std::string::npos) << option;
        }
    }
}

TEST(ManPage, NamesEveryVariableJorpReads) {
    std::string page = read_file(PAGE);
    std::set<std::string> names = variables_read();
    EXPECT_TRUE(names.count("JORPCHARSET")) << "the sources were not found";
    for (const std::string& name : names) {
        std::regex whole("\\b" + name + "\\b");
        EXPECT_TRUE(std::regex_search(page, whole)) << name;
    }
}

TEST(ManPage, InstalledBelowThePrefixWithJorp) {
    TempDir dir;
    std::string build = std::filesystem::path(JORP_BINARY).parent_path().string();
    std::string prefix = dir.path() + "/prefix";
    int status = -1;
    std::string out = shell("cmake --install '" + build + "' --prefix '" + prefix + "'", &status);
    ASSERT_EQ(status, 0) << out;
    std::string file = dir.write("text", "one\ntwo\n");
    out = shell("'" + prefix + "/bin/jorp' '" + file + "' | cat", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "one\ntwo\n");
    EXPECT_TRUE(std::filesystem::exists(prefix + "/bin/jorpkey"));
    // Each page's title line, and jorp's own name line.
    const std::pair<const char*, const char*> pages[] = {
        {"jorp.1", "page through text one screenful at a time"},
        {"jorpkey.1", "User Commands"},
    };
    for (const auto& [page, text] : pages) {
        SCOPED_TRACE(page);
        out =
            shell("groff -man -Tutf8 '" + prefix + "/share/man/man1/" + page + "' | cat", &status);
        EXPECT_EQ(status, 0);
        EXPECT_NE(out.find(text), std::string::npos) << out;
    }
}
