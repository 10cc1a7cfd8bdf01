# SPDX-License-Identifier: GPL-2.0-or-later
# The version is written once, in project(); everything that shows it takes it from there.
# Sources include "TelvessaVersion.h" for TELVESSA_VERSION; the manual page and the package's
# changelog get it when they are configured for packaging (cmake/Packaging.cmake).

set(telvessa_generated ${PROJECT_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/TelvessaVersion.h.in
               ${telvessa_generated}/TelvessaVersion.h @ONLY)
include_directories(${telvessa_generated})
