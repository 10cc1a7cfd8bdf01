# File selection: the modal dialog base, the file browser list, the file open dialog, the
# about box and the language strings. All run as widget tests on the offscreen platform.
foreach(name basedlg filebrowser fileopendialog aboutdlg lng)
    telvessa_add_test(tst_${name}
        SOURCES tst_${name}.cpp selection_support.h
        LIBS telvessa_core
        OFFSCREEN
        LABELS selection
        TIMEOUT 120)
endforeach()
