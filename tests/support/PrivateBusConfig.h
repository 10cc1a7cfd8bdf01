// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef PRIVATEBUSCONFIG_H
#define PRIVATEBUSCONFIG_H

// The configuration of a system-like bus of a test's own (dbus-daemon --config-file): anyone
// may use it, on the socket that replaces @SOCKET@.
inline constexpr char BusConfig[] = "<busconfig>\n"
                                    "  <type>system</type>\n"
                                    "  <listen>unix:path=@SOCKET@</listen>\n"
                                    "  <auth>EXTERNAL</auth>\n"
                                    "  <policy context=\"default\">\n"
                                    "    <allow user=\"*\"/>\n"
                                    "    <allow own=\"*\"/>\n"
                                    "    <allow send_destination=\"*\"/>\n"
                                    "    <allow receive_sender=\"*\"/>\n"
                                    "  </policy>\n"
                                    "</busconfig>\n";

#endif // PRIVATEBUSCONFIG_H
