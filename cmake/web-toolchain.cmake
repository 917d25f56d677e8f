# The web build: Debian's emscripten, with the libraries scripts/setup-web built into a prefix as
# the only place packages are found (emscripten's own SDL2 stub would pull in a download).
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# The prefix scripts/setup-web made last (a new recipe or new package versions make a new one),
# unless RP_WEB_PREFIX names another.
if(DEFINED ENV{RP_WEB_PREFIX})
  set(RP_WEB_PREFIX "$ENV{RP_WEB_PREFIX}")
elseif(EXISTS "${CMAKE_CURRENT_LIST_DIR}/../build-web/prefix.path")
  file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/../build-web/prefix.path" RP_WEB_PREFIX LIMIT_COUNT 1)
endif()
if(NOT RP_WEB_PREFIX OR NOT EXISTS "${RP_WEB_PREFIX}/.complete")
  message(FATAL_ERROR "no web prefix: run scripts/setup-web first")
endif()
set(RP_WEB_PREFIX "${RP_WEB_PREFIX}" CACHE PATH "the libraries built for the web" FORCE)

set(CMAKE_FIND_ROOT_PATH "${RP_WEB_PREFIX}")
set(CMAKE_PREFIX_PATH "${RP_WEB_PREFIX}")
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(SDL2_DIR "${RP_WEB_PREFIX}/lib/cmake/SDL2" CACHE PATH "" FORCE)
set(ENV{PKG_CONFIG_LIBDIR} "${RP_WEB_PREFIX}/lib/pkgconfig:${RP_WEB_PREFIX}/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
# The game catches exceptions, with wasm's own exception handling: in the JavaScript form every
# call an exception may pass through goes out to a JavaScript trampoline and back, which made the
# game several times slower under node and its wasm larger. The web prefix's C++ libraries are
# built the same way (scripts/web/build-prefix.sh). web-compat/ holds the standard headers this
# libc++ lacks.
set(CMAKE_C_FLAGS_INIT "-fwasm-exceptions")
set(CMAKE_CXX_FLAGS_INIT "-fwasm-exceptions -isystem ${CMAKE_CURRENT_LIST_DIR}/web-compat")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fwasm-exceptions")
# Tests run under node; its built-in fetch breaks this emscripten's wasm loading.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/node --no-experimental-fetch --stack-size=8192)
