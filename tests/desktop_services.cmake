# SPDX-License-Identifier: GPL-2.0-or-later
# The desktop services of a real run: the power profile on a system-like bus the test starts
# itself, the media player interface on a session bus of its own, the browser on a private X
# server. Every run writes [Desktop] Enabled = true: these services exist only in the desktop
# mode.
if(TELVESSA_DBUS_RUN_SESSION AND TELVESSA_XVFB AND TELVESSA_XDOTOOL)
    telvessa_add_test(tst_desktop_services SOURCES tst_desktop_services.cpp
                      LIBS Qt6::DBus e2e_support korvani_run SESSION_BUS LABELS e2e TIMEOUT 300)
    telvessa_use_fakes(tst_desktop_services fake_powerprofiles)
    # The key tables' expected bytes (KeyCommands.h) name keys by HandsetKeys.h.
    target_include_directories(tst_desktop_services PRIVATE ${PROJECT_SOURCE_DIR}/platform)
else()
    message(WARNING "dbus-run-session, Xvfb or xdotool not found: no desktop services test")
endif()
