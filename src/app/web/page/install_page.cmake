# Writes ricochet-paint.html (shell.html loading the game's script) and puts the page's other
# files beside it and writes the service worker with the
# list of files it caches and a hash of them. Run after every link of the page.
set(files ricochet-paint.html ricochet-paint.js ricochet-paint.wasm ricochet-paint.data config.js
          manifest.webmanifest icon-192.png icon-512.png privacy.html)
# The documents the game opens in a tab.
configure_file(${ASSETS_DIR}/privacy.html ${OUT}/privacy.html COPYONLY)
foreach(file config.js manifest.webmanifest icon-192.png icon-512.png)
  configure_file(${PAGE_DIR}/${file} ${OUT}/${file} COPYONLY)
endforeach()
file(READ ${PAGE_DIR}/shell.html shell)
string(REPLACE "{{{ SCRIPT }}}" "<script async src=\"ricochet-paint.js\"></script>" page "${shell}")
file(WRITE ${OUT}/ricochet-paint.html "${page}")
set(all "")
set(listed "")
foreach(file ${files})
  file(SHA256 ${OUT}/${file} hash)
  string(APPEND all "${hash}")
  if(listed)
    string(APPEND listed ", ")
  endif()
  string(APPEND listed "'./${file}'")
endforeach()
string(SHA256 PAGE_HASH "${all}")
string(SUBSTRING "${PAGE_HASH}" 0 16 PAGE_HASH)
set(PAGE_FILES "'./', ${listed}")
configure_file(${PAGE_DIR}/service-worker.js.in ${OUT}/service-worker.js @ONLY)
