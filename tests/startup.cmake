# SPDX-License-Identifier: GPL-2.0-or-later
# Start-up: the command line, the settings and the mode switch.

# tst_cmdline itself is registered with the player launch's tests.
target_compile_definitions(tst_cmdline PRIVATE TELVESSA_VERSION="${PROJECT_VERSION}")

telvessa_add_test(tst_settings SOURCES base/tst_settings.cpp LIBS telvessa_base)
# Many instances writing the one settings file at once.
add_executable(settings_writer support/settings_writer.cpp)
target_link_libraries(settings_writer PRIVATE telvessa_base)
add_dependencies(tst_settings settings_writer)
target_compile_definitions(tst_settings PRIVATE SETTINGS_WRITER="$<TARGET_FILE:settings_writer>")

# Under a private X server, with keys typed through xdotool (the e2e support).
find_program(TELVESSA_STARTUP_XVFB Xvfb)
find_program(TELVESSA_STARTUP_XDOTOOL xdotool)
if(TELVESSA_STARTUP_XVFB AND TELVESSA_STARTUP_XDOTOOL)
    telvessa_add_test(tst_startup_x11 SOURCES tst_startup_x11.cpp
                      LIBS e2e_support korvani_run LABELS e2e TIMEOUT 300)
endif()

# The process entry in-process: the status after the file choice is left with Exit.
telvessa_add_test(tst_startup_exit SOURCES tst_startup_exit.cpp LIBS telvessa_app OFFSCREEN)
