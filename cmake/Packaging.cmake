# SPDX-License-Identifier: GPL-2.0-or-later
# The Debian package: `cpack -G DEB` in a build folder, or scripts/package for the whole round.
#
# The installed tree goes under /usr/lib/telvessa exactly as `cmake --install` lays it out
# (the program derives everything from its own path). What the desktop looks for elsewhere -
# the /usr/bin launcher, the menu entry, the AppStream entry, the icons, the manual page and
# the package's documents - is the "system" component. Its destinations are absolute, so it is
# left out of a plain `cmake --install`, refuses to run without DESTDIR, and only cpack, which
# installs into a staging folder through DESTDIR, puts it into the package.

set(TELVESSA_PACKAGE_ROOT /usr/lib/telvessa)
set(TELVESSA_PACKAGE_PLAYER /usr/bin/mplayer)
set(telvessa_packaging_source ${PROJECT_SOURCE_DIR}/data/packaging)
set(telvessa_packaging_build ${PROJECT_BINARY_DIR}/packaging)

configure_file(${telvessa_packaging_source}/korvani.in ${telvessa_packaging_build}/korvani @ONLY)

# Debian wants the manual page and the changelog compressed; -n keeps the result the same
# from one build to the next. Both get the version from project() first.
find_program(TELVESSA_GZIP gzip REQUIRED)
set(telvessa_compressed)
foreach(source korvani.1 changelog)
    set(configured ${telvessa_packaging_build}/${source})
    configure_file(${telvessa_packaging_source}/${source} ${configured} @ONLY)
    set(compressed ${configured}.gz)
    add_custom_command(OUTPUT ${compressed}
        COMMAND sh -c "\"$1\" -9n -c \"$2\" > \"$3\"" sh
                ${TELVESSA_GZIP} ${configured} ${compressed}
        DEPENDS ${configured}
        VERBATIM)
    list(APPEND telvessa_compressed ${compressed})
endforeach()
add_custom_target(telvessa_packaging_files ALL DEPENDS ${telvessa_compressed})

# The AppStream entry: the version, the screenshots of docs/screenshots where the tree is
# published, and the media types of the menu entry, so that the two never list different ones.
set(TELVESSA_SCREENSHOTS_URL "https://example.org/telvessa/docs/screenshots" CACHE STRING
    "The web address of the tree's docs/screenshots folder, named by the AppStream entry")
set(telvessa_desktop_entry ${telvessa_packaging_source}/telvessa.desktop)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${telvessa_desktop_entry})
file(READ ${telvessa_desktop_entry} telvessa_desktop_text)
string(REGEX MATCH "\nMimeType=([^\n]*)" telvessa_mime_line "${telvessa_desktop_text}")
# The entry's list separator is CMake's.
set(telvessa_mime_types ${CMAKE_MATCH_1})
list(TRANSFORM telvessa_mime_types REPLACE "(.+)" "    <mediatype>\\1</mediatype>")
list(JOIN telvessa_mime_types "\n" TELVESSA_MEDIATYPES)
configure_file(${telvessa_packaging_source}/telvessa.metainfo.xml
               ${telvessa_packaging_build}/telvessa.metainfo.xml @ONLY)

set(system_component COMPONENT system EXCLUDE_FROM_ALL)
install(CODE [[
    if("$ENV{DESTDIR}" STREQUAL "")
        message(FATAL_ERROR "The system component installs into /usr: "
                            "give it a staging folder through DESTDIR, as cpack does.")
    endif()
]] ${system_component})
install(PROGRAMS ${telvessa_packaging_build}/korvani DESTINATION /usr/bin ${system_component})
install(FILES ${telvessa_packaging_source}/telvessa.desktop
        DESTINATION /usr/share/applications ${system_component})
# Software centres want the file named after the component's id.
install(FILES ${telvessa_packaging_build}/telvessa.metainfo.xml
        DESTINATION /usr/share/metainfo RENAME org.example.telvessa.metainfo.xml
        ${system_component})
# The PNG icons are drawn from the SVG and kept in the tree, e.g.
#   rsvg-convert -w 48 -h 48 scalable/telvessa.svg -o 48x48/telvessa.png
foreach(size 48x48 128x128)
    install(FILES ${telvessa_packaging_source}/icons/${size}/telvessa.png
            DESTINATION /usr/share/icons/hicolor/${size}/apps ${system_component})
endforeach()
install(FILES ${telvessa_packaging_source}/icons/scalable/telvessa.svg
        DESTINATION /usr/share/icons/hicolor/scalable/apps ${system_component})
install(FILES ${telvessa_packaging_build}/korvani.1.gz
        DESTINATION /usr/share/man/man1 ${system_component})
install(FILES ${telvessa_packaging_source}/copyright ${telvessa_packaging_build}/changelog.gz
        DESTINATION /usr/share/doc/telvessa ${system_component})

# The package's player is Debian's mplayer, whatever this build machine found, and the link
# to it is relative, as Debian wants for links inside /usr.
file(RELATIVE_PATH telvessa_player_link ${TELVESSA_PACKAGE_ROOT}/bin ${TELVESSA_PACKAGE_PLAYER})
install(CODE "
    set(link \"\$ENV{DESTDIR}${TELVESSA_PACKAGE_ROOT}/bin/mplayer\")
    file(REMOVE \"\${link}\")
    file(CREATE_LINK \"${telvessa_player_link}\" \"\${link}\" SYMBOLIC)
" ${system_component})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME telvessa)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Telvessa developers")
set(CPACK_PACKAGE_CONTACT "Telvessa developers <telvessa@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keypad-driven front end for the MPlayer media player")
set(CPACK_PACKAGE_DESCRIPTION [[
Telvessa shows a file browser for audio and video files and plays the chosen
file with MPlayer in slave mode. Every key released on its small playback
window becomes one player command: pause, seek, volume, the player's
on-screen menu, subtitle and audio delay, on-screen display, frame step, mute
and quit. While a video plays it keeps the display lit.

It was made for a keypad handset; on a desktop the keyboard stands in for the
handset's keys. The command is korvani.]])

# The whole project first, then the system component over it (it replaces the player link).
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};ALL;/"
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};system;/")
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX ${TELVESSA_PACKAGE_ROOT})
set(CPACK_PACKAGING_INSTALL_PREFIX ${TELVESSA_PACKAGE_ROOT})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "mplayer, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\.git/" "/build/")

include(CPack)
