# SPDX-License-Identifier: GPL-2.0-or-later
# Compiler warnings and the Qt string rules for every target of the project: each CMakeLists
# links telvessa_warnings. TELVESSA_WERROR turns the warnings into errors.

option(TELVESSA_WERROR "Treat compiler warnings as errors" OFF)

add_library(telvessa_warnings INTERFACE)
target_compile_options(telvessa_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion
    -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual -Wcast-qual
    $<$<CXX_COMPILER_ID:GNU>:-Wlogical-op -Wuseless-cast>
    $<$<BOOL:${TELVESSA_WERROR}>:-Werror>)
# Text and bytes never turn into each other unseen: text from bytes is spelt out (QLatin1String,
# QString::fromUtf8, QFile::decodeName), and so are bytes from text and a byte array's pointer.
target_compile_definitions(telvessa_warnings INTERFACE
    QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY)
