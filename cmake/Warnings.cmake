# SPDX-License-Identifier: GPL-2.0-or-later
# Compiler warnings for every target of the project: each CMakeLists links telvessa_warnings.
# TELVESSA_WERROR turns them into errors (for the test build, once the tree is clean).
# -Wconversion costs little: when it came in, the whole tree gave one warning of it.

option(TELVESSA_WERROR "Treat compiler warnings as errors" OFF)

add_library(telvessa_warnings INTERFACE)
target_compile_options(telvessa_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion)
if(TELVESSA_WERROR)
    target_compile_options(telvessa_warnings INTERFACE -Werror)
endif()
