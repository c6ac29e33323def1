#pragma once
// Key binding tables and the variables that key files define.


void keytab_init();
