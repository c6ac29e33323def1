// The built-in help text, shown as a file of its own. It is written with
// two marks that the compiler turns into overstrike: text between
// backquotes is underlined (placeholders), text between backslashes is
// bold (headings); blanks stay plain. Every key and option it names is
// checked against the key tables and the option table by the tests.
#include "commands/help_text.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace {

// Backquote marks underline, the way placeholders such as `N` are written in the markup; it is
// never copied into the help bytes, so the help text cannot show a literal backquote.
constexpr char HELP_UNDERLINE = '`';
// Backslash marks bold for headings; it is written doubled only because of C++ escaping, and
// inside the raw string below a single backslash is the mark, so a literal backslash cannot appear
// in the help either.
constexpr char HELP_BOLD = '\\';

// clang-format off
constexpr std::string_view HELP_MARKUP = R"help(
                           \SUMMARY\ \OF\ \JORP\ \COMMANDS\

      Commands marked with * may be preceded by a number, `N`.
      The number is typed with the digits 0 to 9 and may hold a decimal
      point; the parentheses after a command say what `N` does to it.

  h  H  F1             Show this help.
  q  :q  Q  :Q  ZZ     Quit jorp; from this help, go back to the file.
 ---------------------------------------------------------------------------

                                    \MOVING\

  e  ^E  j  ^N  CR  *  Forward  one line   (or `N` lines).
  ^J  DownArrow     *  Forward  one line   (or `N` lines).
  y  ^Y  k  ^K  ^P  *  Backward one line   (or `N` lines).
  UpArrow           *  Backward one line   (or `N` lines).
  J                 *  Forward  one line, past the end too (or `N` lines).
  K  Y              *  Backward one line, before the top too (or `N` lines).
  f  ^F  ^V  SPACE  *  Forward  one window (or `N` lines).
  PageDown          *  Forward  one window (or `N` lines).
  b  ^B  ESC-v      *  Backward one window (or `N` lines).
  PageUp            *  Backward one window (or `N` lines).
  z                 *  Forward  one window (and the window becomes `N`).
  w                 *  Backward one window (and the window becomes `N`).
  ESC-SPACE         *  Forward  one window, past the end too (or `N` lines).
  d  ^D             *  Forward  one half-window (and it becomes `N` lines).
  u  ^U             *  Backward one half-window (and it becomes `N` lines).
  ESC-)  ESC-]      *  Right one half screen width (or `N` columns).
  RightArrow        *  Right one half screen width (or `N` columns).
  ESC-(  ESC-[      *  Left  one half screen width (or `N` columns).
  LeftArrow         *  Left  one half screen width (or `N` columns).
  F                    Forward forever; like "tail -f".
  r  ^R  ^L            Paint the screen again.
  R                    Paint the screen again, reading the file afresh.
        ---------------------------------------------------
        The window is the screen height less one line, unless set by
        z, w or the -z option; the half-window is half the screen height.
        A number given to a shift also sets the shift of later ones (-#).
 ---------------------------------------------------------------------------

                                   \SEARCHING\

  /`pattern`          *  Search forward for the (`N`-th) matching line.
  ?`pattern`          *  Search backward for the (`N`-th) matching line.
  ESC-/`pattern`      *  Search forward through every file that follows.
  ESC-?`pattern`      *  Search backward through every file before.
  n                 *  Repeat the last search (for the `N`-th match).
  N                 *  Repeat the last search the other way.
  ESC-n             *  Repeat the last search, going on into other files.
  ESC-N             *  Repeat the last search the other way, into other files.
  ESC-u                Switch search highlighting off, or back on.
  &`pattern`             Show only matching lines; & alone shows all again.
        ---------------------------------------------------
        A pattern may begin with any of these keys:
        ^N or !  Look for lines that do NOT match.
        ^E or *  Go on past the END of a file into the next ones.
        ^F or @  Begin in the FIRST file (for /) or the last one (for ?).
        ^K       Highlight the matches but KEEP the screen where it is.
        ^R       Don't use REGULAR EXPRESSIONS.
 ---------------------------------------------------------------------------

                                    \JUMPING\

  g  <  ESC-<  Home *  Go to the first line (or line `N`).
  G  >  ESC->  End  *  Go to the last line (or line `N`).
  p  %              *  Go to the start (or `N` percent into the file).
  P                 *  Go to the line that holds byte offset `N`.
  t                 *  Go to the (`N`-th) next tag.
  T                 *  Go to the (`N`-th) previous tag.
  :t `tag`               Find a tag and go to it.
  {  (  [           *  Find the close bracket } ) ] of the open one.
  }  )  ]           *  Find the open bracket { ( [ of the close one.
  ESC-^F `<c1>` `<c2>`  *  Find the close bracket `<c2>` of the open one `<c1>`.
  ESC-^B `<c1>` `<c2>`  *  Find the open bracket `<c1>` of the close one `<c2>`.
        ---------------------------------------------------
        An open bracket is looked for in the top line of the screen, a
        close bracket in the bottom line; with `N`, the `N`-th one of the line.
        Brackets are counted through the whole file, not only the screen.
        ---------------------------------------------------
  m`<letter>`            Mark the line at the top of the screen with `<letter>`.
  '`<letter>`            Go back to the position marked with `<letter>`.
  ''                   Go back to where the last jump started.
  ^X^X                 Same as '.
        ---------------------------------------------------
        A mark letter is any letter, lower case or upper case.
        Two marks need no setting:
             ^  the start of the file
             $  the end of the file
 ---------------------------------------------------------------------------

                                \CHANGING\ \FILES\

  :e [`file`]            Examine a new file (or several).
  E  ^X^V              Same as :e.
  :n                *  Examine the (`N`-th) next file of the list.
  :p                *  Examine the (`N`-th) previous file of the list.
  :x                *  Examine the first (or `N`-th) file of the list.
  :d                   Remove the current file from the list.
  =  ^G  :f            Show the file name, lines and position.
 ---------------------------------------------------------------------------

                            \MISCELLANEOUS\ \COMMANDS\

  -`<flag>`              Change an option [see OPTIONS below].
  --`<name>`             Change an option, named by its long name.
  _`<flag>`              Show the setting of an option.
  __`<name>`             Show the setting of an option, by its long name.
  +`cmd`                 Execute the jorp `cmd` each time a new file is examined.
  s `file`               Save the piped input in `file` (the -o option).
  !`command`             Run `command` through the shell; % is the file, #
                       the previous file.
  !!                   Run the last shell command again.
  |\X\`command`            Pipe the lines between the screen and mark \X\ to
                       `command`; \X\ is "." for the lines on the screen.
  v                    Edit the file with $VISUAL (or $EDITOR, or vi).
  V                    Show the version of jorp.
 ---------------------------------------------------------------------------

                                    \OPTIONS\

        Options come from the JORP variable and the command line; most of
        them can be changed while jorp runs with the - and -- commands.
        A short option is one character after "-"; a long one is a name
        after "--", which may be cut short while it stays unique.

  -?  ........  --help
                  Show this help, before the files named.
  -a  -A  ....  --search-skip-screen  --SEARCH-SKIP-SCREEN
                  A search skips the lines shown (-a), or includes them (-A).
  -b [`N`]  ....  --buffers=[`N`]
                  Buffer space per file, in kilobytes (-1: no limit).
  -B  ........  --auto-buffers
                  Keep piped input to the buffer space of -b.
  -c  -C  ....  --clear-screen  --CLEAR-SCREEN
                  Paint from the top of the screen, not by scrolling.
  -d  ........  --dumb
                  Treat the terminal as a dumb one.
  -D [`xn.n`]  .  --color=[`xn.n`]
                  Set colours n.n (text.background) of x = n, d, u, k or s.
  -e  -E  ....  --quit-at-eof  --QUIT-AT-EOF
                  Quit at the second end of file (-e) or at the first (-E).
  -f  ........  --force
                  Open files that are not regular files too.
  -F  ........  --quit-if-one-screen
                  Quit when the whole file fits on the first screen.
  -g  -G  ....  --hilite-search  --HILITE-SEARCH
                  Highlight only the last search's matches (-g), or none (-G).
  -h [`N`]  ....  --max-back-scroll=[`N`]
                  Scroll back at most `N` lines; past that, paint afresh.
  -i  -I  ....  --ignore-case  --IGNORE-CASE
                  Ignore case (-i: if the pattern has no capitals, -I: always).
  -j [`N`]  ....  --jump-target=[`N`]
                  Screen line of jump targets (.5 the middle, -2 second last).
  -J  ........  --status-column
                  Show a status column at the left.
  -k [`file`]  .  --jorpkey-file=[`file`]
                  Use a jorpkey file.
  -K  ........  --quit-on-intr
                  Quit jorp when interrupted (ctrl-C).
  -L  ........  --no-jorpopen
                  Ignore the JORPOPEN input preprocessor.
  -m  -M  ....  --long-prompt  --LONG-PROMPT
                  Use a medium (-m) or long (-M) prompt.
  -n  -N  ....  --line-numbers  --LINE-NUMBERS
                  Don't count lines (-n), or show a number on every line (-N).
  -o [`file`]  .  --log-file=[`file`]
                  Copy piped input into `file`.
  -O [`file`]  .  --LOG-FILE=[`file`]
                  Copy piped input into `file`, replacing it without asking.
  -p [`pattern`]  --pattern=[`pattern`]
                  Start at the first line that matches `pattern`.
  -P [`prompt`]   --prompt=[`prompt`]
                  Set a prompt (s, m, M, =, h or w first says which one).
  -q  -Q  ....  --quiet  --QUIET  --silent  --SILENT
                  Ring the bell only for errors (-q), or never (-Q).
  -r  -R  ....  --raw-control-chars  --RAW-CONTROL-CHARS
                  Show control characters raw (-r), or only ANSI colours (-R).
  -s  ........  --squeeze-blank-lines
                  Show a run of blank lines as one.
  -S  ........  --chop-long-lines
                  Chop long lines, don't fold them.
  -t [`tag`]  ..  --tag=[`tag`]
                  Find a tag.
  -T [`tagsfile`] --tag-file=[`tagsfile`]
                  Read tags from `tagsfile` ("-" for standard input).
  -u  -U  ....  --underline-special  --UNDERLINE-SPECIAL
                  Show backspaces as overstrike (-u) or as ^H (-U).
  -V  ........  --version
                  Show the version of jorp.
  -w  -W  ....  --hilite-unread  --HILITE-UNREAD
                  Highlight the first new line after a page (-w) or move (-W).
  -x [`N`[,...]]  --tabs=[`N`[,...]]
                  Tab stops: N columns apart, or at the columns listed.
  -X  ........  --no-init
                  Don't send the terminal's init and deinit strings.
  -y [`N`]  ....  --max-forw-scroll=[`N`]
                  Scroll forward at most `N` lines; past that, paint afresh.
  -z [`N`]  ....  --window=[`N`]
                  Set the window to `N` lines.
  -" [`c`[`c`]]  .  --quotes=[`c`[`c`]]
                  Quote characters around file names.
  -~  ........  --tilde
                  Show blank lines, not tildes, after the end of the file.
  -# [`N`]  ....  --shift=[`N`]
                  Columns of a horizontal shift (.5 is half the screen).
      ........  --no-keypad
                  Leave the keypad of the terminal as it is.
      ........  --old-bot
                  Keep the old way of painting the bottom line.
      ........  --follow-name
                  F follows the file by its name, not its descriptor.
 ---------------------------------------------------------------------------

                                 \LINE\ \EDITING\

        These keys edit a command typed on the bottom line: a search,
        a file name, an option, a shell command.

 RightArrow                       ESC-l     Move cursor right one character.
 LeftArrow                        ESC-h     Move cursor left one character.
 ^RightArrow      ESC-RightArrow  ESC-w     Move cursor right one word.
 ^LeftArrow       ESC-LeftArrow   ESC-b     Move cursor left one word.
 Home                             ESC-0     Move cursor to start of line.
 End                              ESC-$     Move cursor to end of line.
 BACKSPACE                                  Delete character left of cursor.
 Delete                           ESC-x     Delete character under cursor.
 ^BACKSPACE       ESC-BACKSPACE             Delete word left of cursor.
 ^Delete          ESC-Delete      ESC-X     Delete word under cursor.
 ^U                                         Delete the whole line.
 UpArrow                          ESC-k     Bring back the previous command.
 DownArrow                        ESC-j     Bring back the next command.
 TAB                                        Complete file name; again: next.
 BackTab          ^O              ESC-TAB   Complete file name; again: back.
 ^L                                         Complete file name: all matches.
 ^V               ^A                        Take the next key as it is.
 ^G                                         Abandon the command.
 Insert                           ESC-i     Nothing (accepted and ignored).


)help";
// clang-format on

constexpr bool help_is_mark(char c) {
    // Both marks count here, so help_overstruck_size and help_overstrike drop either one and treat
    // it only as a switch; which mark it was matters only in help_overstrike.
    return c == HELP_UNDERLINE || c == HELP_BOLD;
}

// Whether every emphasis opened is closed by the same mark on its line.
constexpr bool help_marks_balanced(std::string_view markup) {
    // The mark that opened the current emphasis, or 0 outside any. There is one slot, so emphasis
    // never nests: a backslash inside backquotes, or the reverse, fails the check.
    char open = 0;
    for (char c : markup) {
        // Emphasis may not run past the end of a line. A lone backquote would otherwise underline
        // everything after it until the next backquote, possibly many lines down.
        if (c == '\n' && open != 0) return false;
        if (!help_is_mark(c)) continue;
        // Only the same mark may close. For example "`a\b`" fails here at the backslash, because
        // an underline is open.
        if (open != 0 && c != open) return false;
        // Here c is a mark and is either opening (open is 0) or equal to open, so this toggles. In
        // "|\X\`command`" the first backslash opens, the second closes, and then the backquote
        // opens a separate underline.
        open = open != 0 ? 0 : c;
    }
    // An emphasis still open at the end of the text is unbalanced as well.
    return open == 0;
}
// The build stops if the markup breaks the rules. The sizing and overstrike functions rely on
// them: they treat any mark as a plain toggle and do not check which mark closes.
static_assert(help_marks_balanced(HELP_MARKUP));

// Each emphasised character becomes three bytes: the character (bold) or
// an underscore (underline), a backspace, the character.
constexpr size_t help_overstruck_size(std::string_view markup) {
    // The byte count without the terminating NUL; marks add nothing.
    size_t size = 0;
    // Toggled by either mark; this is the same as which-mark tracking only because the
    // static_assert has shown that marks pair up.
    bool emphasis = false;
    for (char c : markup) {
        // A mark is counted as zero bytes and only flips the state.
        if (help_is_mark(c))
            emphasis = !emphasis;
        else
            size += emphasis && c != ' ' ? 3 : 1;
    }
    return size;
}

// N is the overstruck size from help_overstruck_size; the one extra element holds a NUL, so the
// result can be used as a C string.
template <size_t N> constexpr std::array<char, N + 1> help_overstrike(std::string_view markup) {
    // Value-initialised, so every byte is zero; the last byte, index N, is never written and stays
    // the terminating NUL.
    std::array<char, N + 1> out{};
    // The next byte to write; after the loop it equals N when N was measured from the same markup.
    size_t i = 0;
    // 0 outside emphasis, otherwise the mark that opened it, which decides between bold and
    // underline.
    char mode = 0;
    for (char c : markup) {
        // Marks are consumed. Because the markup is balanced, each one either opens or closes, so
        // the same toggle as in the sizing function suffices.
        if (help_is_mark(c)) {
            // When a mark closes, mode goes back to 0 whichever mark it is; the static_assert
            // guarantees it is the one that opened.
            mode = mode != 0 ? 0 : c;
            continue;
        }
        // Blanks inside emphasis stay one plain byte, matching the c != ' ' test in
        // help_overstruck_size; any other byte, including a newline, would take three.
        if (mode != 0 && c != ' ') {
            // Bold strikes the character over itself ("O\bO"), and underline strikes it over an
            // underscore ("_\bN"). Both are followed by a backspace so that the displayed
            // character sits on the same cell.
            out[i++] = mode == HELP_BOLD ? c : '_';
            out[i++] = '\b';
        }
        // Each character is copied once: alone when plain, or as the third byte of its overstrike
        // triple.
        out[i++] = c;
    }
    return out;
}

// Computed while compiling. It includes the newline that opens the raw string, since the text
// starts right after "(".
constexpr size_t HELP_SIZE = help_overstruck_size(HELP_MARKUP);
// Built entirely at compile time from the markup; no help markup is processed at run time.
constexpr std::array<char, HELP_SIZE + 1> HELP_BYTES = help_overstrike<HELP_SIZE>(HELP_MARKUP);

} // namespace

// Points into HELP_BYTES, which exists for the whole run. It stays NUL-terminated through the
// extra zeroed element.
const char* const help_text = HELP_BYTES.data();
// Covers the overstruck bytes only, without the NUL, so it counts backspaces and underscores
// rather than visible characters.
const FilePos help_text_length = static_cast<FilePos>(HELP_SIZE);
