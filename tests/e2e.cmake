# SPDX-License-Identifier: GPL-2.0-or-later
# End-to-end runs of the installed program under a private X server, with keys typed through
# xdotool: the file browser with the recording fake player, and playback with the real
# mplayer on a clip that ffmpeg makes. Label "e2e".
find_program(TELVESSA_XVFB Xvfb)
find_program(TELVESSA_XDOTOOL xdotool)
find_program(TELVESSA_FFMPEG ffmpeg)
if(NOT TELVESSA_XVFB OR NOT TELVESSA_XDOTOOL)
    message(STATUS "Xvfb or xdotool not found: no end-to-end tests (packages xvfb, xdotool)")
    return()
endif()

# Desktop mode: a window manager, the real mplayer drawing into our window, wmctrl and import.
find_program(TELVESSA_OPENBOX openbox)
find_program(TELVESSA_WMCTRL wmctrl)

add_library(e2e_support STATIC e2e/XServer.cpp e2e/XServer.h e2e/XDoTool.cpp e2e/XDoTool.h
            e2e/WindowManager.cpp e2e/WindowManager.h)
target_include_directories(e2e_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/e2e)
target_link_libraries(e2e_support PUBLIC Qt6::Core)
target_compile_definitions(e2e_support PRIVATE
    XVFB_BINARY="${TELVESSA_XVFB}"
    XDOTOOL_BINARY="${TELVESSA_XDOTOOL}"
    OPENBOX_BINARY="${TELVESSA_OPENBOX}"
    WMCTRL_BINARY="${TELVESSA_WMCTRL}")

telvessa_add_test(tst_e2e_browser
    SOURCES e2e/tst_e2e_browser.cpp
    LIBS e2e_support korvani_run
    LABELS e2e
    TIMEOUT 300)

if(TELVESSA_FFMPEG AND EXISTS "${TELVESSA_SYSTEM_MPLAYER}")
    telvessa_add_test(tst_e2e_playback
        SOURCES e2e/tst_e2e_playback.cpp
        LIBS e2e_support korvani_run
        LABELS e2e
        TIMEOUT 300)
    target_compile_definitions(tst_e2e_playback PRIVATE
        FFMPEG_BINARY="${TELVESSA_FFMPEG}"
        MPLAYER_BINARY="${TELVESSA_SYSTEM_MPLAYER}")
else()
    message(STATUS "ffmpeg or mplayer not found: no end-to-end playback test")
endif()

# Desktop mode: the real mplayer drawing into our window under the window manager.
find_program(TELVESSA_IMPORT import)
# A second window of the test's own to take the focus; a private session bus for the light.
find_program(TELVESSA_XMESSAGE xmessage)
find_program(TELVESSA_DBUS_DAEMON dbus-daemon)
# The media player interface as media widgets reach it.
find_program(TELVESSA_PLAYERCTL playerctl)
if(TELVESSA_FFMPEG AND EXISTS "${TELVESSA_SYSTEM_MPLAYER}" AND TELVESSA_OPENBOX
   AND TELVESSA_WMCTRL AND TELVESSA_IMPORT AND TELVESSA_XMESSAGE AND TELVESSA_DBUS_DAEMON
   AND TELVESSA_PLAYERCTL)
    find_package(X11 REQUIRED)
    add_library(e2e_desktop_support STATIC e2e/WindowManager.cpp e2e/WindowManager.h
                                           e2e/KeyBindings.cpp e2e/KeyBindings.h
                                           e2e/MediaClip.cpp e2e/MediaClip.h
                                           e2e/MediaClient.cpp e2e/MediaClient.h)
    target_link_libraries(e2e_desktop_support PUBLIC e2e_support PRIVATE X11::X11)
    target_compile_definitions(e2e_desktop_support PRIVATE
        DBUS_DAEMON_BINARY="${TELVESSA_DBUS_DAEMON}"
        PLAYERCTL_BINARY="${TELVESSA_PLAYERCTL}"
        FFMPEG_BINARY="${TELVESSA_FFMPEG}"
        OPENBOX_BINARY="${TELVESSA_OPENBOX}"
        WMCTRL_BINARY="${TELVESSA_WMCTRL}")

    telvessa_add_test(tst_e2e_desktop
        SOURCES e2e/tst_e2e_desktop.cpp
        LIBS e2e_desktop_support korvani_run Qt6::Gui
        LABELS e2e
        TIMEOUT 400)
    target_compile_definitions(tst_e2e_desktop PRIVATE
        FFMPEG_BINARY="${TELVESSA_FFMPEG}"
        MPLAYER_BINARY="${TELVESSA_SYSTEM_MPLAYER}"
        OPENBOX_BINARY="${TELVESSA_OPENBOX}"
        WMCTRL_BINARY="${TELVESSA_WMCTRL}"
        IMPORT_BINARY="${TELVESSA_IMPORT}"
        XDOTOOL_BINARY="${TELVESSA_XDOTOOL}"
        XMESSAGE_BINARY="${TELVESSA_XMESSAGE}"
        DBUS_DAEMON_BINARY="${TELVESSA_DBUS_DAEMON}"
        PLAYERCTL_BINARY="${TELVESSA_PLAYERCTL}")
    telvessa_use_fakes(tst_e2e_desktop fake_screensaver)

    # Every playback key typed into the desktop window, with the recording player; what keys
    # have the real player show on the picture.
    telvessa_add_test(tst_e2e_keys
        SOURCES e2e/tst_e2e_keys.cpp
        LIBS e2e_desktop_support korvani_run
        LABELS e2e
        TIMEOUT 600)
    target_include_directories(tst_e2e_keys PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support
                                                    ${PROJECT_SOURCE_DIR}/platform)
    target_link_libraries(tst_e2e_keys PRIVATE Qt6::Gui)
    target_compile_definitions(tst_e2e_keys PRIVATE
        MPLAYER_BINARY="${TELVESSA_SYSTEM_MPLAYER}"
        IMPORT_BINARY="${TELVESSA_IMPORT}")

    # What the keys and the media player interface have the real player do, read from its
    # status line: one test for each start, so that the two run side by side.
    telvessa_add_test(tst_e2e_playerstate
        SOURCES e2e/tst_e2e_playerstate.cpp
        LIBS e2e_desktop_support korvani_run Qt6::DBus
        LABELS e2e
        TIMEOUT 900
        ARGS keysActFromTheBrowser resumesWhereItWasLeft mediaInterfaceFollowsThePlayer)
    add_test(NAME tst_e2e_playerstate_file COMMAND tst_e2e_playerstate keysActFromTheCommandLine)
    set_tests_properties(tst_e2e_playerstate_file PROPERTIES LABELS e2e TIMEOUT 900)
    target_compile_definitions(tst_e2e_playerstate PRIVATE
        MPLAYER_BINARY="${TELVESSA_SYSTEM_MPLAYER}"
        DBUS_DAEMON_BINARY="${TELVESSA_DBUS_DAEMON}"
        PLAYERCTL_BINARY="${TELVESSA_PLAYERCTL}")

    # The picture in the desktop window: its borders, its size, its subtitles.
    telvessa_add_test(tst_e2e_picture
        SOURCES e2e/tst_e2e_picture.cpp
        LIBS e2e_desktop_support korvani_run Qt6::Gui
        LABELS e2e
        TIMEOUT 400)
    target_compile_definitions(tst_e2e_picture PRIVATE
        MPLAYER_BINARY="${TELVESSA_SYSTEM_MPLAYER}"
        IMPORT_BINARY="${TELVESSA_IMPORT}"
        XDOTOOL_BINARY="${TELVESSA_XDOTOOL}")
else()
    message(STATUS "openbox, wmctrl, import, xmessage, dbus-daemon, playerctl, ffmpeg or mplayer "
                   "not found: no desktop test")
endif()
