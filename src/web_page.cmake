# The web column: the SDL2 backends over WebGL 2 (SDL2 and its libraries from the web prefix),
# the game session shared with the desktop, and the page with its files in the build folder:
# ricochet-paint.html/.js/.wasm/.data, the service worker, the manifest and the icon.
find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
# SDL2_image decodes JPEG with stb here, but its package file asks for libjpeg all the same.
if(NOT TARGET JPEG::JPEG)
  add_library(JPEG::JPEG INTERFACE IMPORTED)
endif()
find_package(SDL2_image REQUIRED CONFIG)
find_package(PNG REQUIRED)
rp_folder_sources(backend_sources platform/sdl platform/gl)
add_library(rp_backends STATIC ${backend_sources})
target_link_libraries(rp_backends
  PUBLIC rp_platform SDL2::SDL2-static SDL2_mixer::SDL2_mixer-static SDL2_ttf::SDL2_ttf-static
         SDL2_image::SDL2_image-static
  PRIVATE rp_warnings PNG::PNG)
# SDL's audio wants two helpers of the JavaScript runtime (listed in a file: their names start
# with "$", which no shell or build tool leaves alone).
target_link_options(rp_backends PUBLIC -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_SOURCE_DIR}/cmake/web-library-functions.json)

# The frame of the desktop game, stepped by the browser here.
rp_folder_sources(session_sources app/desktop)
add_library(rp_session STATIC ${session_sources})
target_link_libraries(rp_session PUBLIC rp_game rp_backends PRIVATE rp_warnings)

set(page_dir ${CMAKE_CURRENT_SOURCE_DIR}/app/web/page)
rp_folder_sources(web_sources app/web)
add_executable(ricochet-paint-page ${web_sources})
target_link_libraries(ricochet-paint-page PRIVATE rp_session rp_warnings)
set_target_properties(ricochet-paint-page PROPERTIES
  OUTPUT_NAME ricochet-paint SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
# The files the game reads: the assets at the path the build knows them by, their fonts
# (assets/fonts, the faces the game looks for first) included, so no system font goes in. The
# symbols face stays beside the page, fetched once a name needs it (install_page.cmake).
set(preload "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets@${PROJECT_SOURCE_DIR}/assets")
target_link_options(ricochet-paint-page PRIVATE
  ${preload}
  "SHELL:--exclude-file '*.md'"
  "SHELL:--exclude-file '*/fonts/Symbola.ttf'"
  # The page's wasm is made as small as it goes at link time (the code itself stays at -O3:
  # compiled for size, the level solver runs several times slower).
  -Oz
  -lidbfs.js -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sENVIRONMENT=web
  -sEXPORTED_RUNTIME_METHODS=[FS] -sEXIT_RUNTIME=0)
set_property(TARGET ricochet-paint-page APPEND PROPERTY LINK_DEPENDS ${page_dir}/shell.html)
# The page (shell.html with the game's script), its other files, and a service worker whose cache is named after what it caches.
add_custom_command(TARGET ricochet-paint-page POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DPAGE_DIR=${page_dir} -DOUT=${CMAKE_BINARY_DIR}
          -DASSETS_DIR=${PROJECT_SOURCE_DIR}/assets
          -P ${CMAKE_CURRENT_SOURCE_DIR}/app/web/page/install_page.cmake
  VERBATIM)
