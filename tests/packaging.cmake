# SPDX-License-Identifier: GPL-2.0-or-later
# The Debian package, its menu entry, its AppStream entry and its manual page. The scripts
# install the Debian tools they need when they can and report the test as skipped (status 77)
# when they cannot.

set(telvessa_packaging_tests ${CMAKE_CURRENT_SOURCE_DIR}/packaging)

add_test(NAME packaging_manpage
    COMMAND bash ${telvessa_packaging_tests}/manpage.sh ${PROJECT_SOURCE_DIR})
add_test(NAME packaging_desktop_entry
    COMMAND bash ${telvessa_packaging_tests}/desktop.sh ${PROJECT_SOURCE_DIR})
add_test(NAME packaging_metainfo
    COMMAND bash ${telvessa_packaging_tests}/metainfo.sh ${PROJECT_BINARY_DIR}
            ${PROJECT_SOURCE_DIR})
set(telvessa_packaging_test_names packaging_manpage packaging_desktop_entry packaging_metainfo)

# Builds the package from this build folder with cpack, then unpacks and starts it.
if(TARGET fake_player)
    add_test(NAME packaging_deb
        COMMAND bash ${telvessa_packaging_tests}/deb.sh ${PROJECT_BINARY_DIR}
                ${PROJECT_SOURCE_DIR} $<TARGET_FILE:fake_player>
                ${CMAKE_CURRENT_BINARY_DIR}/packaging-deb)
    list(APPEND telvessa_packaging_test_names packaging_deb)

    # Installs the package on this machine, runs it as root and as a normal user, purges it.
    add_test(NAME packaging_install
        COMMAND bash ${telvessa_packaging_tests}/install.sh ${PROJECT_BINARY_DIR}
                ${PROJECT_SOURCE_DIR} $<TARGET_FILE:fake_player>
                ${CMAKE_CURRENT_BINARY_DIR}/packaging-install)
endif()

set_tests_properties(${telvessa_packaging_test_names} PROPERTIES
    LABELS packaging SKIP_RETURN_CODE 77 TIMEOUT 300)
if(TEST packaging_install)
    # It may wait for another checkout's run of it to end first.
    set_tests_properties(packaging_install PROPERTIES
        LABELS packaging SKIP_RETURN_CODE 77 TIMEOUT 900)
    # Each has cpack build this build folder: two builds of one folder at once overwrite each
    # other's objects.
    set_tests_properties(packaging_deb packaging_install PROPERTIES
        RESOURCE_LOCK telvessa_build_folder)
endif()
