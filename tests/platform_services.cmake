# SPDX-License-Identifier: GPL-2.0-or-later
# Settings files, the light manager, and the screen saver stand-in the light manager is tested
# against.

telvessa_add_test(tst_zconfig SOURCES core/tst_zconfig.cpp LIBS telvessa_platform_core
                  LABELS platform TIMEOUT 120)

# Serves org.freedesktop.ScreenSaver on the session bus and logs each call; its command line
# and log format are described at the top of support/fake_screensaver.cpp. Tests that need it run under
# dbus-run-session and find it as $<TARGET_FILE:fake_screensaver>.
add_executable(fake_screensaver support/fake_screensaver.cpp)
target_link_libraries(fake_screensaver PRIVATE Qt6::Core Qt6::DBus)

# The light manager test runs under a private session bus, never the desktop's own.
telvessa_add_test(tst_lightmanager SOURCES handset/tst_lightmanager.cpp
                  LIBS Qt6::DBus telvessa_handset SESSION_BUS LABELS platform TIMEOUT 120)
target_include_directories(tst_lightmanager PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support)
telvessa_use_fakes(tst_lightmanager fake_screensaver)

# The power profile hold, against tests/support/fake_powerprofiles on a system-like bus the test
# starts itself.
add_executable(fake_powerprofiles support/fake_powerprofiles.cpp)
target_link_libraries(fake_powerprofiles PRIVATE Qt6::Core Qt6::DBus)
telvessa_add_test(tst_powerprofile SOURCES desktop/tst_powerprofile.cpp LIBS Qt6::DBus telvessa_handset
                  LABELS platform TIMEOUT 120)
target_include_directories(tst_powerprofile PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support)
telvessa_use_fakes(tst_powerprofile fake_powerprofiles)

# The media player interface, under a session bus of its own, reached as a client would.
telvessa_add_test(tst_mpris SOURCES desktop/tst_mpris.cpp LIBS Qt6::DBus telvessa_handset SESSION_BUS
                  LABELS platform TIMEOUT 120)
# And through playerctl, as media widgets reach it.
find_program(TELVESSA_PLAYERCTL playerctl)
if(TELVESSA_PLAYERCTL)
    target_compile_definitions(tst_mpris PRIVATE PLAYERCTL_BINARY="${TELVESSA_PLAYERCTL}")
endif()
