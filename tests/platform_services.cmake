# SPDX-License-Identifier: GPL-2.0-or-later
# Settings files, the light manager, and the screen saver stand-in the light manager is tested
# against.

telvessa_add_test(tst_zconfig SOURCES tst_zconfig.cpp LIBS telvessa_platform
                  LABELS platform TIMEOUT 120)

# Serves org.freedesktop.ScreenSaver on the session bus and logs each call; its command line
# and log format are described at the top of support/fake_screensaver.cpp. Tests that need it run under
# dbus-run-session and find it as $<TARGET_FILE:fake_screensaver>.
add_executable(fake_screensaver support/fake_screensaver.cpp)
target_link_libraries(fake_screensaver PRIVATE Qt6::Core Qt6::DBus)

# The light manager test runs under a private session bus, never the desktop's own.
find_program(TELVESSA_DBUS_RUN_SESSION dbus-run-session)
add_executable(tst_lightmanager tst_lightmanager.cpp)
target_link_libraries(tst_lightmanager PRIVATE Qt6::Test Qt6::DBus telvessa_platform)
target_include_directories(tst_lightmanager PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support)
target_compile_definitions(tst_lightmanager PRIVATE
    FAKE_SCREENSAVER="$<TARGET_FILE:fake_screensaver>")
add_dependencies(tst_lightmanager fake_screensaver)
if(TELVESSA_DBUS_RUN_SESSION)
    add_test(NAME tst_lightmanager
             COMMAND ${TELVESSA_DBUS_RUN_SESSION} -- $<TARGET_FILE:tst_lightmanager>)
    set_tests_properties(tst_lightmanager PROPERTIES LABELS platform TIMEOUT 120)
else()
    message(WARNING "dbus-run-session not found: tst_lightmanager is built but not run")
endif()

# The power profile hold, against tests/support/fake_powerprofiles on a system-like bus the test
# starts itself.
add_executable(fake_powerprofiles support/fake_powerprofiles.cpp)
target_link_libraries(fake_powerprofiles PRIVATE Qt6::Core Qt6::DBus)
telvessa_add_test(tst_powerprofile SOURCES tst_powerprofile.cpp LIBS Qt6::DBus telvessa_platform
                  LABELS platform TIMEOUT 120)
target_include_directories(tst_powerprofile PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support)
target_compile_definitions(tst_powerprofile PRIVATE
    FAKE_POWERPROFILES="$<TARGET_FILE:fake_powerprofiles>")
add_dependencies(tst_powerprofile fake_powerprofiles)

# The media player interface, under a session bus of its own, reached as a client would.
add_executable(tst_mpris tst_mpris.cpp)
target_link_libraries(tst_mpris PRIVATE Qt6::Test Qt6::DBus telvessa_platform)
if(TELVESSA_DBUS_RUN_SESSION)
    add_test(NAME tst_mpris COMMAND ${TELVESSA_DBUS_RUN_SESSION} -- $<TARGET_FILE:tst_mpris>)
    set_tests_properties(tst_mpris PROPERTIES LABELS platform TIMEOUT 120)
else()
    message(WARNING "dbus-run-session not found: tst_mpris is built but not run")
endif()
