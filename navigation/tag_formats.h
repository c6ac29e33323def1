#pragma once
// The two index formats a tag is looked up in: a line of a ctags file and
// a line of the GNU GLOBAL "-x" listing. Pure text in, one match out.

#include <string>

#include "base/types.h"

// One match of a tag: the file as the index names it (raw), and either a
// line number or the text the matching line starts with.
struct TagMatch {
    std::string file;
    LineNo line = 0;     // 0: the pattern locates the match
    std::string pattern; // used when line is 0
    bool end_anchored = false;
};

// A ctags line for tag name: true and *match filled when the line is a
// match (not a comment, the name followed by a tab or blank, a file, and a
// locator that is a positive line number or a search pattern).
bool tag_parse_ctags_line(const std::string& line, const char* name, TagMatch* match);
// A listing line ("name [kind] line file text"): true and *match filled
// when it has that form; an ill-formed line ends a listing.
bool tag_parse_listing_line(const std::string& line, TagMatch* match);
