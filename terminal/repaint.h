#pragma once
// The request to paint the screen whole before the next prompt. Any layer
// from the terminal up may ask (output cut short, a continue after a stop,
// a followed file replaced); the command loop carries it out.

constexpr int REPAINT_SCREEN = 1;
// The current file's name now denotes another file: reopen it first.
constexpr int REPAINT_REOPEN = 2;

// 0 when the screen is current, else the strongest request made. Read
// anywhere; written only through the two functions below.
extern const int& repaint_pending;

// Asks for a repaint of at least this level.
void repaint_request(int level);
// The screen was painted whole.
void repaint_done();
