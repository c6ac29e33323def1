// Prompt templates over arbitrary text, with file names that hold control
// bytes, in every character set. For the screen the expansion is the end
// of the printable form of the whole expansion, no wider than asked, with
// no control byte in it whatever the names hold; without a width it stays
// within the expansion buffer.
#include <string>

#include "commands/open_file.h"
#include "commands/prompt.h"
#include "display/position_table.h"
#include "fuzz/fuzz_charset.h"
#include "fuzz/fuzz_check.h"
#include "input/buffer.h"
#include "input/file_list.h"
#include "support/modules.h"
#include "terminal/console.h"
#include "terminal/output.h"

namespace {

// Files on disk whose names a prompt shows.
const std::string& prompt_fuzz_file(int which) {
    static const std::string names[] = {fuzz_scratch_file("plain"),
                                        fuzz_scratch_file("esc\x1b[2J\x07name"),
                                        fuzz_scratch_file("c1\xc2\x9b"
                                                          "31m\xe2\x80\xaename"),
                                        fuzz_scratch_file("-long" + std::string(150, 'n'))};
    static bool written = false;
    if (!written) {
        for (const std::string& n : names)
            fuzz_write_file(n, "l01\nl02\nl03\nl04\nl05\nl06\nl07\nl08\nl09\nl10\n");
        written = true;
    }
    return names[which % 4];
}

// Columns as a terminal counts them, and the first control in the text
// (-1: none): a C0 or DEL byte, a C1 control (a byte in a single-byte set,
// a character in UTF-8) or a character the terminal would not draw.
int prompt_fuzz_columns(const std::string& text, long* control) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* end = p + text.size();
    int columns = 0;
    *control = -1;
    while (p < end) {
        int n = cs_utf8_active && *p >= 0x80 ? u8_length(*p) : 1;
        bool whole = n > 1 && end - p >= n && u8_valid(p);
        long c = whole ? u8_decode(p) : *p;
        bool c1 = c >= 0x80 && c < 0xa0 && (whole || !cs_utf8_active);
        if (c < 0x20 || c == 0x7f || c1 || (whole && cs_is_unprintable(c))) *control = c;
        columns += whole ? cs_char_width(c) : 1;
        p += whole ? n : 1;
    }
    return columns;
}

} // namespace

// Settings (character set, which file, the top line), the next file's name
// up to a NUL, then the template.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    int settings = in.byte();
    int width = in.byte() % 100;
    std::string next = in.text(64, 0);
    std::string template_text = in.rest();

    reset_modules();
    const char* charset = fuzz_charset(settings);
    screen_height = 6;
    screen_width = 80;
    pt_resize();
    FileEntry* entry = filelist_insert(prompt_fuzz_file(settings >> 2).c_str(), nullptr);
    if (!next.empty()) filelist_insert(next.c_str(), entry);
    FUZZ_CHECK(open_entry(entry) == 0, "cannot open " + prompt_fuzz_file(settings >> 2));
    int top = (settings >> 4) % 12;
    for (int row = 0; row < screen_height; row++)
        pt_push_bottom(top + row <= 10 ? 4 * (top + row - 1) : NO_POS);

    std::string where = fuzz_quote(template_text) + " next " + fuzz_quote(next) + " in " + charset;
    std::string raw = prompt_expand(template_text.c_str(), 0);
    FUZZ_CHECK(raw.size() < PROMPT_BUFFER_SIZE, "past the buffer: " + where);
    if (width > 0) {
        std::string shown = prompt_expand(template_text.c_str(), width);
        std::string form = out_outside_form(raw.c_str());
        FUZZ_CHECK(form.size() >= shown.size() &&
                       form.compare(form.size() - shown.size(), shown.size(), shown) == 0,
                   fuzz_quote(shown) + " is not the end of " + fuzz_quote(form) + ": " + where);
        long control = -1;
        int columns = prompt_fuzz_columns(shown, &control);
        FUZZ_CHECK(columns <= width, std::to_string(columns) + " columns of " +
                                         std::to_string(width) + " in " + fuzz_quote(shown) + ": " +
                                         where);
        FUZZ_CHECK(control < 0, "control " + std::to_string(control) + " in " + fuzz_quote(shown) +
                                    ": " + where);
    }
    in_close();
    return 0;
}
