#pragma once
// Plain runs: stretches of a line whose bytes each take one column and do
// nothing else (no tab, backspace, escape, CR, control byte or multi-byte
// character). A row over a plain run holds as many bytes as it has
// columns, so the rows of a long plain line are found by division.

#include <cstddef>
#include <cstdint>

#include "base/types.h"

// Sorts the bytes into plain and not under the current character set and
// options, and forgets the run known.
void pr_classify();
// The offset of the first byte of bytes[0, n) that is not plain; n when
// they all are.
size_t pr_first_unplain(const unsigned char* bytes, size_t n);
// The number of plain bytes that end bytes[0, n).
size_t pr_plain_tail(const unsigned char* bytes, size_t n);
// The start of the line that holds the byte before pos, as in_line_start
// finds it; the plain run that ends at pos is kept on the way.
FilePos pr_line_start(FilePos pos);
// What another reader (a search's scan) found: the line that starts at
// line_start holds only printable ASCII (space to tilde) up to to. When
// those bytes are plain, pr_line_start finds that line's start without
// reading back, until the bytes are sorted again.
void pr_note_printable_line(FilePos line_start, FilePos to);
// The first position in [from, to) whose byte is not plain or lies past
// the end of the input; to when there is none. NO_POS when interrupted.
// The run found is kept, so that asking again about it reads nothing.
FilePos pr_plain_until(FilePos from, FilePos to);
// Bytes pr_plain_until has looked at since pr_init.
uint64_t pr_bytes_scanned();
void pr_init();
