# SPDX-License-Identifier: GPL-2.0-or-later
# The handset UI widgets of the platform stand-in, on the offscreen platform. Each test has its
# own main that creates a ZApplication, as the program does.

foreach(test handset/tst_zlistbox handset/tst_zoptionsmenu handset/tst_zsoftkey
             handset/tst_zkbmainwidget handset/tst_zscrollpanel handset/tst_zcombobox
             handset/tst_res_icon_reader desktop/tst_desktophost)
    get_filename_component(name ${test} NAME)
    telvessa_add_test(${name} SOURCES ${test}.cpp LIBS telvessa_handset
                      OFFSCREEN LABELS platform widgets TIMEOUT 120)
endforeach()

# The close-button helper hands the platform a window manager's close request.
target_include_directories(tst_desktophost PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support)
target_link_libraries(tst_desktophost PRIVATE Qt6::GuiPrivate)
