#pragma once
// The output buffer that all text passes through, the message format
// language, and the three ways of talking to the user on the bottom row.

#include <cstdint>
#include <initializer_list>
#include <string>

#include "base/types.h"

// One argument of a message format: a text for "%s", a number for "%d"
// and "%n".
struct MsgArg {
    const char* text = nullptr;
    int64_t number = 0;
    MsgArg(const char* t) : text(t) {}
    MsgArg(const std::string& s) : text(s.c_str()) {}
    MsgArg(int64_t n) : number(n) {}
    MsgArg(int n) : number(n) {}
};
using MsgArgs = std::initializer_list<MsgArg>;

// Room out_decimal needs, the NUL included.
constexpr int OUT_DECIMAL_MAX = 21;

extern int error_count;

void out_putc(int byte);
void out_puts(const char* text);
// Text from outside jorp (a file name, a tag, an option value): control
// bytes go out in their printable form, so that the text cannot drive the
// terminal. The number of characters written.
int out_puts_outside(const char* text);
// The same printable form, as text (for text that is measured or cut
// before it is written, as a prompt is).
std::string out_outside_form(const char* text);
// The buffered text to the console, which keeps it, with its own
// sequences, for the terminal: order is kept without a system call.
void out_flush();
// Everything held goes to the terminal in one write: before each wait for a
// key or for data, before a child process, and where the screen must show
// now what was drawn (a notice before a long operation).
void out_send();
// Decimal digits of number, "-" first when negative, NUL-terminated.
void out_decimal(int64_t number, char* text);
// Writes format with its "%s" (outside text), "%d" and "%n" arguments;
// the number of characters written.
int out_printf(const char* format, MsgArgs args = {});
// Writes a finished row, cell by cell: bytes[i] in attrs[i], up to the
// byte 0 that ends the row.
void out_line(const unsigned char* bytes, const CharAttr* attrs);

using OutHook = void (*)();
// Runs before a message takes the bottom row (unless --old-bot): the
// display paints the rows it left for later first.
void out_set_before_message(OutHook hook);
// Runs when a size change breaks off the wait for the key that dismisses
// a message: the screen is painted again at the new size, and the message
// then drawn again on the new bottom row.
void out_set_after_resize(OutHook hook);
void report_error(const char* format, MsgArgs args = {});
void report_notice(const char* format, MsgArgs args = {});
int ask_user(const char* format, MsgArgs args = {});
// Waits for the key that dismisses a message; any key but RETURN, newline
// and space then runs as a command. 0 when a size change broke off the
// wait and the screen was painted again: the message must be drawn again.
int message_key();

void out_init();
