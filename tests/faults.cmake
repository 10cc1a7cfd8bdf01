# SPDX-License-Identifier: GPL-2.0-or-later
# Faults and bad input: players that fail, signals, key bursts, broken settings and language
# files, awkward folders; plus the ZConfig fuzz targets and their corpus replay.

# No test here may reach the desktop's session bus.
set(faults_env DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent)

# The playback window against real failing players and a burst of keys, in-process.
telvessa_add_test(tst_faults_player SOURCES tst_faults_player.cpp support/KillRecorder.cpp
                  LIBS telvessa_app korvani_run OFFSCREEN ENVIRONMENT ${faults_env}
                  LABELS faults TIMEOUT 180)
target_include_directories(tst_faults_player PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support)
# The close button is pressed through the platform's own close request.
target_link_libraries(tst_faults_player PRIVATE Qt6::GuiPrivate)

# The real binary: failing players ended by SIGTERM, SIGKILL to the program, broken settings.
telvessa_add_test(tst_faults_run SOURCES tst_faults_run.cpp LIBS korvani_run
                  ENVIRONMENT ${faults_env} LABELS faults TIMEOUT 300)

# The player's process against the rest of the machine: an ended player's id taken by another
# process (in a process-id namespace of the test's own), a child the player leaves running, a
# player that cannot be created (a preloaded vfork that fails), a slow clock command, a name
# that holds the player's own words.
add_library(fake_vfork MODULE support/fake_vfork.cpp)
telvessa_add_test(tst_faults_processes SOURCES tst_faults_processes.cpp LIBS korvani_run
                  ENVIRONMENT ${faults_env} LABELS faults TIMEOUT 300)
telvessa_use_fakes(tst_faults_processes fake_vfork)

# The installed program under low limits of open descriptors, the desktop mode on an X server.
if(TARGET e2e_support AND TELVESSA_IMPORT)
    telvessa_add_test(tst_faults_descriptors SOURCES tst_faults_descriptors.cpp
                      LIBS e2e_support korvani_run Qt6::Gui
                      ENVIRONMENT ${faults_env} LABELS faults TIMEOUT 400)
    target_compile_definitions(tst_faults_descriptors PRIVATE
        IMPORT_BINARY="${TELVESSA_IMPORT}"
        $<$<BOOL:${TELVESSA_SANITIZE}>:TELVESSA_SANITIZED>)
else()
    message(STATUS "Xvfb, xdotool or import not found: no descriptor limit test")
endif()

# Broken language and settings files through the program's units; a read-only settings file.
telvessa_add_test(tst_faults_settings SOURCES tst_faults_settings.cpp support/SelectionSupport.h
                  LIBS telvessa_app OFFSCREEN ENVIRONMENT ${faults_env}
                  LABELS faults TIMEOUT 180)

# Awkward folder entries and descriptor use of the file browser, under the C locale and under
# a UTF-8 one: file names must be read alike.
telvessa_add_test(tst_faults_folders SOURCES tst_faults_folders.cpp support/SelectionSupport.h
                  LIBS telvessa_app OFFSCREEN
                  ENVIRONMENT ${faults_env} LANG= LC_ALL=C
                  LABELS faults TIMEOUT 120)
foreach(name faults_settings faults_folders)
    target_include_directories(tst_${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support)
endforeach()
add_test(NAME tst_faults_folders_utf8 COMMAND tst_faults_folders)
set_tests_properties(tst_faults_folders_utf8 PROPERTIES LABELS faults TIMEOUT 120
    ENVIRONMENT "${faults_env};QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;LC_ALL=C.UTF-8")

add_subdirectory(fuzz)

# The real binary ended from outside under a private X server with a window manager: termination
# signals at every stage, standard output or error that nobody reads. Under a session bus of
# its own for the light, with a system-like bus it starts for the desktop's clock.
if(TARGET e2e_desktop_support)
    telvessa_add_test(tst_faults_endings SOURCES tst_faults_endings.cpp
                      LIBS e2e_desktop_support korvani_run SESSION_BUS LABELS faults e2e TIMEOUT 600)
    target_include_directories(tst_faults_endings PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support)
    telvessa_use_fakes(tst_faults_endings fake_powerprofiles fake_screensaver)
else()
    message(STATUS "Xvfb, xdotool, openbox or wmctrl not found: no test of outside endings")
endif()

# The real binary on a private X server under a window manager while its session or system
# bus hangs; the other bus serves the screen saver and power-profiles stand-ins.
if(TELVESSA_DBUS_RUN_SESSION AND TARGET e2e_desktop_support)
    telvessa_add_test(tst_faults_buses SOURCES tst_faults_buses.cpp
                      LIBS Qt6::DBus e2e_desktop_support korvani_run SESSION_BUS
                      LABELS faults e2e TIMEOUT 900)
    target_include_directories(tst_faults_buses PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support)
    # Preloaded into the program: thread creation that fails from a given call on.
    add_library(fake_failing_threads MODULE support/failing_threads.cpp)
    target_link_libraries(fake_failing_threads PRIVATE ${CMAKE_DL_LIBS})
    telvessa_use_fakes(tst_faults_buses fake_screensaver fake_powerprofiles fake_failing_threads)
else()
    message(WARNING "dbus-run-session or the desktop test tools not found: no hung-bus test")
endif()
