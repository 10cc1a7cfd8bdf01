# SPDX-License-Identifier: GPL-2.0-or-later
# File selection: the modal dialog base, the file browser list, the file open dialog, the
# about box and the language strings. All run as widget tests on the offscreen platform.
foreach(name basedlg filebrowser fileopendialog aboutdlg lng)
    telvessa_add_test(tst_${name}
        SOURCES app/tst_${name}.cpp support/SelectionSupport.h
        LIBS telvessa_app
        OFFSCREEN
        LABELS selection
        TIMEOUT 120)
    target_include_directories(tst_${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support)
endforeach()

# The close-button helper hands the platform a window manager's close request (a Qt platform
# header: only the tests need the private development package).
foreach(name basedlg aboutdlg)
    target_link_libraries(tst_${name} PRIVATE Qt6::GuiPrivate)
endforeach()

# The language tests start this once per locale environment.
add_executable(lng_probe support/lng_probe.cpp)
target_link_libraries(lng_probe PRIVATE telvessa_app)
add_dependencies(tst_lng lng_probe)
target_compile_definitions(tst_lng PRIVATE LNG_PROBE="$<TARGET_FILE:lng_probe>")

# The folder listing alone: order, endings, large folders.
telvessa_add_test(tst_dirlisting SOURCES base/tst_dirlisting.cpp LIBS telvessa_base LABELS selection
    TIMEOUT 120)
