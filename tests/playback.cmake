# SPDX-License-Identifier: GPL-2.0-or-later
# The player launch, the playback window and its key map.

add_executable(fake_player support/fake_player.cpp)

add_library(korvani_run STATIC support/KorvaniRun.cpp support/KorvaniRun.h)
target_include_directories(korvani_run PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/support)
target_link_libraries(korvani_run PUBLIC Qt6::Core)
target_compile_definitions(korvani_run PUBLIC
    KORVANI_BINARY="$<TARGET_FILE:korvani>"
    FAKE_PLAYER_BINARY="$<TARGET_FILE:fake_player>"
    TELVESSA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(korvani_run korvani fake_player)

# Key traces and debug lines through their bounded output, on pipes of the test's own.
telvessa_add_test(tst_trace_output SOURCES base/tst_trace_output.cpp LIBS telvessa_base)

telvessa_add_test(tst_cmdline SOURCES base/tst_cmdline.cpp LIBS korvani_run TIMEOUT 300)
telvessa_add_test(tst_playeroutput SOURCES base/tst_playeroutput.cpp LIBS telvessa_base)
telvessa_add_test(tst_pausereport SOURCES base/tst_pausereport.cpp LIBS telvessa_base)
# Where each file was left: the rules, the state folder, damaged and unwritable state files.
telvessa_add_test(tst_resumestore SOURCES base/tst_resumestore.cpp LIBS telvessa_base)
# What the desktop player's output says, from lines captured of it and hostile ones.
telvessa_add_test(tst_playerreport SOURCES base/tst_playerreport.cpp LIBS telvessa_base)
# What the desktop's status strip under the picture says, from given facts of the player.
telvessa_add_test(tst_playbackstatus SOURCES base/tst_playbackstatus.cpp LIBS telvessa_base)
# Tests that drive the playback window in-process take its kill() calls (support/KillRecorder).
telvessa_add_test(tst_keymap SOURCES app/tst_keymap.cpp support/KillRecorder.cpp
                  LIBS telvessa_app korvani_run OFFSCREEN)

# The display light: under a session bus of the test's own with the screen saver stand-in.
telvessa_add_test(tst_light SOURCES app/tst_light.cpp LIBS telvessa_app korvani_run OFFSCREEN
                  SESSION_BUS TIMEOUT 300)
telvessa_use_fakes(tst_light fake_screensaver)

# The light-manager calls, the handset's commands and the player's start of a run in one
# ordered log, against a recording light manager the test defines itself; it takes a /sys of
# its own where a user namespace can be had, to see the clock file.
telvessa_add_test(tst_light_calls SOURCES app/tst_light_calls.cpp support/WindowDriver.h
                  LIBS telvessa_app korvani_run OFFSCREEN)

# Every playback key of the key tables is named in --help and in the manual page, and the
# manual page's key lists read as the key map's descriptions make them.
telvessa_add_test(tst_keydocs SOURCES base/tst_keydocs.cpp LIBS telvessa_app OFFSCREEN)
target_include_directories(tst_keydocs PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support)

# The code page of the user's locale, for the desktop player's subtitles.
telvessa_add_test(tst_localecodepage SOURCES app/tst_localecodepage.cpp LIBS telvessa_app)
