#pragma once
// The version that jorp and jorpkey report.

constexpr const char* JORP_VERSION = "444";
