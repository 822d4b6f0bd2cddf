#pragma once

// One character of each kind that no stored name may hold: control
// characters, the line and paragraph separators, and the invisible format
// characters that change how a name reads or compares without showing.

struct TForbiddenCharacter {
    const char* what;
    char16_t c;
};

inline constexpr TForbiddenCharacter kForbiddenInNames[] = {
    {"start of heading", 0x01},
    {"tab", 0x09},
    {"line feed", 0x0A},
    {"escape", 0x1B},
    {"delete", 0x7F},
    {"next line (C1)", 0x85},
    {"line separator", 0x2028},
    {"paragraph separator", 0x2029},
    {"zero-width space", 0x200B},
    {"zero-width joiner", 0x200D},
    {"right-to-left mark", 0x200F},
    {"left-to-right embedding", 0x202A},
    {"right-to-left override", 0x202E},
    {"left-to-right isolate", 0x2066},
    {"pop directional isolate", 0x2069},
    {"byte order mark", 0xFEFF},
};
