// jorpkey: compiles a text description of key bindings and variables into
// the key file that jorp reads. The language is key_compile's and the
// file's layout key_format's, which jorp links too; this is the command
// line around them, and a file written whole or not at all.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/version.h"
#include "commands/key_compile.h"
#include "commands/key_format.h"
#include "platform/fd_io.h"

// Printed to standard error, with exit status 1, whenever the command line cannot be parsed.
static const char JORPKEY_USAGE[] = "usage: jorpkey [-o OUTPUT] SOURCE\n";

static const char JORPKEY_HELP[] = R"(usage: jorpkey [-o OUTPUT] SOURCE
Compiles SOURCE (- for standard input) into a key file for jorp, written to
OUTPUT, or to $HOME/.jorp without -o.

  -o OUTPUT   the key file to write
  --help      this text
  --version   jorpkey's version

The source, one item a line (blanks at either end of a line are dropped):
  # text                  a comment; blank lines are ignored too
  [commands]              bindings used while jorp waits for a command
  [editing]               bindings used while a line is typed at the bottom
  [variables]             variables that jorp reads before its environment
  KEYS ACTION [STRING]    a binding, in [commands] and [editing]
  stop                    the end marker: keys not bound above it do nothing
  NAME = value            a variable, in [variables]; the value as it stands
A section may come more than once; each becomes a table of its own, and a
later table is consulted before an earlier one.

KEYS: a printable character is itself; ^X is a control key; \e is ESC,
\t TAB, \n newline, \r RETURN, \\ \^ \# a backslash, caret and hash, \s a
blank; special keys are <up> <down> <left> <right> <pgup> <pgdn> <home> <end>
<ins> <del> <ctrl-left> <ctrl-right> <ctrl-del> <ctrl-bs> <f1> <shift-tab>.
STRING: the rest of the line, with the same escapes (no special keys): the
keys the action reads next, or, for quit, the exit status as its first byte.
)";

// Prints the title followed by the action names of one table, wrapping before a line would pass 76
// columns; each continuation line starts with three blanks, so every name stays one blank from the
// one before it.
static void jorpkey_print_names(const char* title, unsigned char type) {
    std::string line = title;
    for (const std::string& name : keycomp_action_names(type)) {
        // The 1 counts the blank that goes in front of the name.
        if (line.size() + 1 + name.size() > 76) {
            std::printf("%s\n", line.c_str());
            line = "   ";
        }
        line += " " + name;
    }
    std::printf("%s\n", line.c_str());
}

// The fixed help text comes first, then the action names of the [commands] table and of the
// [editing] table, each wrapped by jorpkey_print_names.
static void jorpkey_help() {
    std::fputs(JORPKEY_HELP, stdout);
    jorpkey_print_names("ACTION in [commands]:", KEYFILE_COMMANDS);
    jorpkey_print_names("ACTION in [editing]:", KEYFILE_EDITING);
    std::printf("(disabled: the keys are unbound; none: they do nothing; invalid: the tables\n"
                "below decide; stop: as the end marker, for these keys only.)\n");
}

struct JorpkeyArgs {
    std::string source;
    std::string output;
    bool help = false;
    bool version = false;
};

// Options are read until "--"; after that, every argument is a source name, even one that starts
// with "-". A second source, an unknown option, or "-o" as the last argument makes the parse fail.
// A later "-o" replaces an earlier one.
static bool jorpkey_parse(int argc, char** argv, JorpkeyArgs* args) {
    bool options = true;
    bool have_source = false;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        if (options && arg == "--") {
            options = false;
        } else if (options && (arg == "--help" || arg == "--version")) {
            (arg == "--help" ? args->help : args->version) = true;
        } else if (options && arg == "-o") {
            if (++i == argc) return false;
            args->output = argv[i];
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            return false;
        } else if (have_source) {
            return false;
        } else {
            args->source = arg;
            have_source = true;
        }
    }
    // With no source, the parse still succeeds when --help or --version was given.
    return have_source || args->help || args->version;
}

// The whole source, or false with errno set.
static bool jorpkey_read(const std::string& name, std::string* text) {
    // Standard input is read from descriptor 0, which is left open afterwards.
    int fd = name == "-" ? 0 : open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[65536];
    ssize_t n;
    // The loop ends at end of input (n is 0) or on a read error (n below 0, errno set), so n tells
    // the two apart.
    while ((n = read(fd, buffer, sizeof buffer)) != 0) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        text->append(buffer, static_cast<size_t>(n));
    }
    // errno is kept across close, which could overwrite the read's error.
    int saved = errno;
    if (fd != 0) close(fd);
    errno = saved;
    return n == 0;
}

// Written beside path under a temporary name and renamed over it, so that
// no reader ever sees half a key file; false with errno set.
static bool jorpkey_write(const std::string& path, const std::string& bytes) {
    // The temporary file sits in the output's own directory, so that the rename stays on one file
    // system and replaces the old file in a single step.
    std::string temp = path + ".XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    // The umask can only be read by setting it, so it is set and then restored. mkostemp creates
    // the file with mode 0600; with a umask of 022, fchmod gives it 0644, the mode a plain create
    // would have given.
    mode_t mask = umask(0);
    umask(mask);
    bool ok = fchmod(fd, 0666 & ~mask) == 0 &&
              fd_write_all(fd, bytes.data(), bytes.size()) == static_cast<long>(bytes.size()) &&
              fsync(fd) == 0;
    int saved = errno;
    // A failed close counts only when every earlier step succeeded, so errno reports the first
    // failure.
    if (close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok && rename(temp.c_str(), path.c_str()) == 0) return true;
    // After a failed rename, errno comes from the rename; in every failure case the temporary file
    // is removed.
    if (ok) saved = errno;
    unlink(temp.c_str());
    errno = saved;
    return false;
}

// Reports the errno left by the failed step and returns 1, the exit status main returns.
static int jorpkey_fail(const char* what, const std::string& name) {
    std::fprintf(stderr, "jorpkey: cannot %s \"%s\": %s\n", what, name.c_str(),
                 std::strerror(errno));
    return 1;
}

int main(int argc, char** argv) {
    JorpkeyArgs args;
    if (!jorpkey_parse(argc, argv, &args)) {
        std::fputs(JORPKEY_USAGE, stderr);
        return 1;
    }
    // --help and --version can both be given; both are printed, and jorpkey exits with 0 without
    // reading any source.
    if (args.help) jorpkey_help();
    if (args.version) std::printf("jorpkey %s\n", JORP_VERSION);
    if (args.help || args.version) return 0;
    if (args.output.empty()) {
        const char* home = std::getenv("HOME");
        if (home == nullptr || *home == 0) {
            std::fputs("jorpkey: HOME is not set: name the output with -o\n", stderr);
            return 1;
        }
        args.output = std::string(home) + "/.jorp";
    }
    std::string source;
    if (!jorpkey_read(args.source, &source)) return jorpkey_fail("read", args.source);
    std::string file;
    std::vector<std::string> errors;
    // This name is the one that keycomp_compile's error messages cite.
    std::string name = args.source == "-" ? "standard input" : args.source;
    // When compiling fails, nothing is written, so an existing key file stays as it was.
    if (!keycomp_compile(source, name, &file, &errors)) {
        for (const std::string& e : errors)
            std::fprintf(stderr, "%s\n", e.c_str());
        return 1;
    }
    if (!jorpkey_write(args.output, file)) return jorpkey_fail("write", args.output);
    return 0;
}
