#pragma once
// Environment variables for one test case.

// Sets name to value, or removes it when value is null.
void set_test_env(const char* name, const char* value);
