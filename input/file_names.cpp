// File names as /bin/sh reads them. Names travel through jorp in their
// quoted (stored) form and are unquoted just before a file is opened, so any
// command line built from a stored name hands the shell exactly that name.
// Also here: "%" and "#", wildcard expansion and completion, name lists, and
// the tests that refuse directories and special files or spot binary files.
#include "input/file_names.h"

#include <fcntl.h>
#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "base/environment.h"
#include "base/os_services.h"
#include "base/process.h"
#include "input/buffer.h"
#include "input/file_list.h"
#include "settings/option_table.h"
#include "text/charset.h"
#include "text/escape_chars.h"

// Everything /bin/sh treats specially, so that a backslash before each of
// them makes the shell read the name back unchanged.
static const char NAMES_DEFAULT_METACHARS[] = "; *?\t\n'\"()<>|&$`\\!{}[]~#=%";
static const char NAMES_DEFAULT_ESCAPE[] = "\\";
constexpr int NAMES_BINARY_SAMPLE = 256;
constexpr int NAMES_BINARY_LIMIT = 5;

char open_quote = '"';
char close_quote = '"';

static std::string names_metachars;
static bool names_metachars_read = false;

void names_init() {
    open_quote = close_quote = '"';
    names_metachars.clear();
    names_metachars_read = false;
}

// Fixed at its first use for the rest of the run.
static const std::string& names_metachar_set() {
    if (!names_metachars_read) {
        const char* value = env_var_value("JORPMETACHARS");
        names_metachars = value ? value : NAMES_DEFAULT_METACHARS;
        names_metachars_read = true;
    }
    return names_metachars;
}

std::string metaescape_text() {
    const char* value = env_var_value("JORPMETAESCAPE");
    return value ? value : NAMES_DEFAULT_ESCAPE;
}

int is_metachar(int c) {
    if (c == 0) return 0;
    const std::string& set = names_metachar_set();
    return set.find(static_cast<char>(c)) != std::string::npos;
}

static bool names_is_control(unsigned char c) {
    return c < 0x20 || c == 0x7f;
}

static bool names_starts_with(const char* p, const std::string& prefix) {
    return !prefix.empty() && std::strncmp(p, prefix.c_str(), prefix.size()) == 0;
}

// The double-quote form: the shell still expands "$", backquotes and
// backslashes inside double quotes, so names holding them cannot take it.
static bool names_quote_whole(const char* name, std::string* quoted) {
    bool needs_quoting = false;
    for (const char* p = name; *p; p++) {
        if (is_metachar(static_cast<unsigned char>(*p))) needs_quoting = true;
    }
    if (!needs_quoting) {
        *quoted = name;
        return true;
    }
    if (open_quote == 0 || close_quote == 0) return false;
    for (const char* p = name; *p; p++) {
        if (*p == open_quote || *p == close_quote || std::strchr("$`\\\"", *p)) return false;
    }
    *quoted = std::string(1, open_quote) + name + close_quote;
    return true;
}

bool quote_for_shell(const char* name, std::string* quoted) {
    // A backslash cannot carry a newline through the shell, and a control
    // byte in a command line is trouble of its own: such names stay raw and
    // never reach a command line.
    for (const char* p = name; *p; p++) {
        if (names_is_control(static_cast<unsigned char>(*p))) return false;
    }
    std::string escape = metaescape_text();
    if (escape.empty()) return names_quote_whole(name, quoted);
    quoted->clear();
    for (const char* p = name; *p; p++) {
        // The escape text itself and a leading open quote are escaped too,
        // so that unquoting always gives the name back.
        bool escape_here = is_metachar(static_cast<unsigned char>(*p)) ||
                           names_starts_with(p, escape) ||
                           (p == name && *p == open_quote && open_quote != 0);
        if (escape_here) *quoted += escape;
        *quoted += *p;
    }
    return true;
}

std::string unquote_from_shell(const char* name) {
    // A quoted form never holds a control byte: such a name is stored raw.
    for (const char* p = name; *p; p++) {
        if (names_is_control(static_cast<unsigned char>(*p))) return name;
    }
    std::string out;
    if (open_quote != 0 && name[0] == open_quote) {
        for (const char* p = name + 1; *p; p++) {
            if (*p == close_quote) {
                if (p[1] != close_quote) break;
                p++;
            }
            out += *p;
        }
        return out;
    }
    std::string escape = metaescape_text();
    for (const char* p = name; *p; p++) {
        // An escape text at the very end stands for itself.
        if (names_starts_with(p, escape) && p[escape.size()] != 0) p += escape.size();
        out += *p;
    }
    return out;
}

bool name_reaches_shell(const char* name) {
    std::string quoted;
    return quote_for_shell(unquote_from_shell(name).c_str(), &quoted) && quoted == name;
}

std::string name_as_argument(const char* name) {
    std::string plain = unquote_from_shell(name);
    if (plain.size() > 1 && plain[0] == '-') return "./" + std::string(name);
    return name;
}

// An escaped "%" or "#" is the character itself, as the shell would read it.
// For a command (*raw not null) names go as arguments, and *raw tells
// whether one of them cannot reach the shell.
static std::string names_expand_percent(const char* text, bool* raw) {
    std::string out;
    std::string escape = metaescape_text();
    for (const char* p = text; *p; p++) {
        char c = *p;
        if (names_starts_with(p, escape) && p[escape.size()] != 0) {
            out.append(p, escape.size() + 1);
            p += escape.size();
            continue;
        }
        if ((c != '%' && c != '#') || (p > text && p[-1] == c)) {
            out += c;
            continue;
        }
        if (p[1] == c) continue;
        FileEntry* entry = c == '%' ? cur_entry : prev_entry;
        if (entry == nullptr) {
            out += c;
        } else if (raw == nullptr) {
            out += filelist_name(entry);
        } else {
            if (!name_reaches_shell(filelist_name(entry))) *raw = true;
            out += name_as_argument(filelist_name(entry));
        }
    }
    return out;
}

std::string expand_percent(const char* text) {
    return names_expand_percent(text, nullptr);
}

bool expand_percent_command(const char* text, std::string* command) {
    bool raw = false;
    *command = names_expand_percent(text, &raw);
    return !raw;
}

// The stored name as a glob(3) pattern: quoted or escaped characters become
// backslash-escaped, the rest stays as it is (wildcards included).
static std::string names_glob_pattern(const char* name) {
    std::string pattern;
    if (open_quote != 0 && name[0] == open_quote) {
        for (char c : unquote_from_shell(name)) {
            if (std::strchr("\\*?[]", c)) pattern += '\\';
            pattern += c;
        }
        return pattern;
    }
    std::string escape = metaescape_text();
    for (const char* p = name; *p; p++) {
        if (names_starts_with(p, escape) && p[escape.size()] != 0) {
            p += escape.size();
            pattern += '\\';
        } else if (*p == '\\') {
            pattern += '\\';
        }
        pattern += *p;
    }
    return pattern;
}

static std::string names_glob_unescape(const char* pattern) {
    std::string out;
    for (const char* p = pattern; *p; p++) {
        if (*p == '\\' && p[1] != 0) p++;
        out += *p;
    }
    return out;
}

// GLOB_NOCHECK hands the pattern back as it was given when nothing
// matched; the name meant is the pattern without its escapes.
static std::string names_glob_result(const char* found, const std::string& pattern, size_t count,
                                     bool* matched) {
    if (count != 1 || pattern != found) {
        *matched = true;
        return found;
    }
    std::string name = names_glob_unescape(pattern.c_str());
    struct stat st;
    if (lstat(name.c_str(), &st) == 0) *matched = true;
    return name;
}

// The expansion as a name list; *matched tells whether any file matched.
static std::string names_expand(const char* text, bool* matched) {
    std::string expanded = expand_percent(text);
    *matched = false;
    if (secure_mode) return expanded;
    std::string pattern = names_glob_pattern(expanded.c_str());
    glob_t found{};
    std::vector<std::string> names;
    if (glob(pattern.c_str(), GLOB_NOCHECK, nullptr, &found) == 0) {
        for (size_t i = 0; i < found.gl_pathc; i++)
            names.push_back(names_glob_result(found.gl_pathv[i], pattern, found.gl_pathc, matched));
    } else {
        names.push_back(names_glob_unescape(pattern.c_str()));
    }
    globfree(&found);
    std::string list;
    for (const std::string& name : names) {
        std::string quoted;
        if (!quote_for_shell(name.c_str(), &quoted)) continue;
        if (!list.empty()) list += ' ';
        list += quoted;
    }
    return list;
}

std::string expand_names(const char* text) {
    bool matched;
    return names_expand(text, &matched);
}

bool complete_names(const char* prefix, std::string* names) {
    if (secure_mode) return false;
    bool matched;
    std::string list = names_expand((std::string(prefix) + "*").c_str(), &matched);
    if (!matched || list.empty()) return false;
    *names = list;
    return true;
}

void namelist_split(NameList* list, char* text) {
    list->start = const_cast<char*>(skip_blanks(text));
    list->end = text + std::strlen(text);
    std::string escape = metaescape_text();
    bool escaped = false, quoted = false;
    for (char* p = text; *p; p++) {
        if (escaped) {
            escaped = false;
        } else if (names_starts_with(p, escape) && p[escape.size()] != 0) {
            p += escape.size() - 1;
            escaped = true;
        } else if (quoted) {
            if (*p == close_quote) quoted = false;
        } else if (*p == open_quote && open_quote != 0) {
            quoted = true;
        } else if (*p == ' ') {
            *p = 0;
        }
    }
}

char* namelist_next(NameList* list, char* name) {
    char* p = name ? name + std::strlen(name) : list->start;
    while (p < list->end && *p == 0)
        p++;
    return p < list->end ? p : nullptr;
}

char* namelist_prev(NameList* list, char* name) {
    char* p = name ? name : list->end;
    while (p > list->start && p[-1] == 0)
        p--;
    if (p == list->start) return nullptr;
    while (p > list->start && p[-1] != 0)
        p--;
    return p;
}

const char* path_last_component(const char* name) {
    const char* slash = std::strrchr(name, '/');
    return slash ? slash + 1 : name;
}

int is_directory(const char* name) {
    struct stat st;
    std::string path = unquote_from_shell(name);
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool bad_file_message(const char* name, std::string* message) {
    std::string path = unquote_from_shell(name);
    struct stat st;
    int status = stat(path.c_str(), &st);
    if (!opt_force && status == 0 && S_ISDIR(st.st_mode)) {
        *message = path + " is a directory";
    } else if (status != 0) {
        *message = system_error_text(path.c_str());
    } else if (!opt_force && !S_ISREG(st.st_mode)) {
        *message = path + " is not a regular file (use -f to see it)";
    } else {
        return false;
    }
    return true;
}

// An escape sequence is skipped only within the bytes read: a sequence cut
// off by the end of the sample ends there.
static const unsigned char* names_skip_escape(const unsigned char* p, const unsigned char* end) {
    while (p < end) {
        long c = cs_step(&p, 1, end);
        if (c >= 128 || esc_is_end(static_cast<int>(c)) || !esc_is_mid(static_cast<int>(c))) break;
    }
    return p;
}

int binary_test(int fd) {
    if (!in_can_seek(fd) || lseek(fd, 0, SEEK_SET) != 0) return 0;
    unsigned char sample[NAMES_BINARY_SAMPLE];
    ssize_t n;
    do {
        n = read(fd, sample, sizeof sample);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return 0;
    const unsigned char* end = sample + n;
    int count = 0;
    for (const unsigned char* p = sample; p < end;) {
        long c = cs_step(&p, 1, end);
        if (opt_raw_control_chars == 2 && (c == 27 || c == 155)) {
            p = names_skip_escape(p, end);
        } else if (cs_is_binary(c)) {
            count++;
        }
    }
    return count > NAMES_BINARY_LIMIT;
}

// $HOME only: a file found in the current directory or along PATH could
// set the commands jorp runs.
bool find_home_file(const char* name, std::string* path) {
    const char* home = env_var_value("HOME");
    if (home == nullptr || *home == 0) return false;
    std::string candidate = std::string(home) + "/" + name;
    int fd = open(candidate.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    close(fd);
    *path = candidate;
    return true;
}
