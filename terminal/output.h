#pragma once
// The output buffer that all text passes through, the message format
// language, and the three ways of talking to the user on the bottom row.

#include <cstdint>
#include <initializer_list>
#include <string>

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

extern int error_count;

void out_putc(int byte);
void out_puts(const char* text);
void out_flush();
int out_printf(const char* format, MsgArgs args = {});
void report_error(const char* format, MsgArgs args = {});
void report_notice(const char* format, MsgArgs args = {});
int ask_user(const char* format, MsgArgs args = {});

void out_init();
