#ifndef KEYCOMMANDS_H
#define KEYCOMMANDS_H

// The playback keys and the slave command each must send, in plain mode and with the player's
// menu open (null: the plain command), as the tests expect them. The quit key (0x1031) is not
// here; the last rows are keys that send nothing.
struct KeyCommand
{
    const char *name;
    int key;
    const char *plain;
    const char *menu;
};

inline constexpr int KeyMenu = 0x1030;

inline constexpr KeyCommand keyCommands[] = {
    {"1", 0x31, "pausing_keep sub_delay -0.1\n", nullptr},
    {"2", 0x32, "pausing_keep sub_delay 0.1\n", nullptr},
    {"3", 0x33, "pausing_keep audio_delay -0.1\n", nullptr},
    {"4", 0x34, "pausing_keep audio_delay 0.1\n", nullptr},
    {"Return", 0x1004, "pause\n", nullptr},
    {"Enter", 0x1005, "pausing_keep osd\n", nullptr},
    {"Left", 0x1012, "pausing_keep seek -60\n", "pausing_keep menu down\n"},
    {"Up", 0x1013, "pausing_keep seek -10\n", "pausing_keep menu left\n"},
    {"Right", 0x1014, "pausing_keep seek +60\n", "pausing_keep menu up\n"},
    {"Down", 0x1015, "pausing_keep seek +10\n", "pausing_keep menu right\n"},
    {"Prior", 0x1016, "pausing_keep volume -1\n", nullptr},
    {"Next", 0x1017, "pausing_keep volume 1\n", nullptr},
    {"F1", KeyMenu, "pausing_keep menu main\n", "pausing_keep menu hide\n"},
    {"F3", 0x1032, "pausing_keep frame_step\n", nullptr},
    {"F9", 0x1038, "pausing_keep seek -600\n", "pausing_keep menu ok\n"},
    {"F11", 0x103a, "pausing_keep seek +600\n", "pausing_keep menu cancel\n"},
    {"F25", 0x1048, "pausing_keep mute\n", nullptr},
    {"unmapped A", 0x41, "", nullptr},
    {"unmapped Escape", 0x1000, "", nullptr},
    {"unmapped F4", 0x1033, "", nullptr},
};

#endif // KEYCOMMANDS_H
