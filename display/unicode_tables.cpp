// Unicode range tables. Interim: only the range beyond Unicode; the
// generated tables replace this file.
#include "display/charset.h"

const CodeRange WIDE_RANGES[] = {{0x110000, 0x110000}};
const int WIDE_RANGE_COUNT = 0;
const CodeRange COMPOSING_RANGES[] = {{0x110000, 0x110000}};
const int COMPOSING_RANGE_COUNT = 0;
const CodeRange UNPRINTABLE_RANGES[] = {{0x110000, 0x7FFFFFFF}};
const int UNPRINTABLE_RANGE_COUNT = 1;
