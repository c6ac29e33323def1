#pragma once
// Skipping lines that cannot match, a large block of whole lines at a
// time: one pattern call tests thousands of lines, and only the lines it
// points at, or that need converting first, are left to the line-by-line
// scan.

#include "base/types.h"

enum BlockStep {
    BLOCK_SKIPPED, // lines were skipped; go on
    BLOCK_TEST,    // the line at the new position must be tested alone
    BLOCK_OFF,     // the pattern gave up on the block (limits): every line
                   // is tested alone for the rest of the scan
};

// Whether a scan with these search flags and line limit can skip by
// blocks: a pattern that allows it, and forward a seekable input (a pipe
// must not be waited on for lines not needed yet).
int block_scan_usable(int flags, int line_limit);
// Forgets the block held: the input or the pattern may have changed.
void block_scan_begin();
// From the line at *pos, skips the lines that start before end (NO_POS: no
// end) and certainly do not match under the conversion flags conv; *pos
// moves past them and *lines counts them.
BlockStep block_scan_skip(FilePos* pos, FilePos end, int conv, LineNo* lines);
// Backward from the line that ends at *pos: skips the lines that end after
// end (NO_POS: no end) and certainly do not match; *pos moves back to the
// start of the last one skipped and *lines counts them.
BlockStep block_scan_skip_back(FilePos* pos, FilePos end, int conv, LineNo* lines);
