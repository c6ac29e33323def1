#pragma once
// The command loop: the only main loop of the interactive pager.

void command_loop();
// Makes the screen current before a prompt: the first screen of a file
// (from initial_anchor, else the start) when nothing is shown yet, or a
// full repaint when repaint_pending asks for one.
void prepare_display();
