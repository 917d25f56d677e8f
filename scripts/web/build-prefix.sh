#!/usr/bin/env bash
# Builds the game's libraries for the web with emcc from unpacked Debian source packages.
# Usage: build-prefix.sh SOURCE_DIR PREFIX WORK_DIR
# SOURCE_DIR holds the .dsc files and tarballs that `apt-get source --download-only` fetched.
# No emscripten ports (they download): every library, SDL2 included, comes from its Debian source.
# Changing this file changes the prefix's cache key, so an edited recipe always rebuilds.
set -euo pipefail
src=$1
prefix=$2
work=$3
jobs=${RP_WEB_JOBS:-$(($(nproc) < 8 ? $(nproc) : 8))}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
mkdir -p "$prefix/include" "$prefix/lib/pkgconfig" "$work"

unpack() {  # unpack NAME -> prints the tree's folder
  local dsc
  dsc=$(ls "$src"/"$1"_*.dsc | head -n1)
  rm -rf "${work:?}/$1"
  dpkg-source --no-check -x "$dsc" "$work/$1" >/dev/null
  echo "$work/$1"
}

# wasm's own exception handling (node 20 and today's browsers run it): a call an exception may
# pass through stays a plain call, where the JavaScript form sends each through a trampoline.
# The game is built the same way (cmake/web-toolchain.cmake); C++ code of both must agree.
flags="-O2 -fwasm-exceptions"
cmake_build() {  # cmake_build TREE [cmake options...]
  local tree=$1
  shift
  emcmake cmake -S "$tree" -B "$tree/_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_POLICY_DEFAULT_CMP0074=NEW "$@" >"$tree/_configure.log" 2>&1 ||
    { tail -n 40 "$tree/_configure.log"; return 1; }
  cmake --build "$tree/_build" -j "$jobs" >"$tree/_build.log" 2>&1 || { tail -n 40 "$tree/_build.log"; return 1; }
  cmake --install "$tree/_build" >/dev/null
}

step() { echo "build-prefix: $1 ($(date -u +%T))"; }

# zlib: its CMake wants a Windows resource file the dfsg tarball lacks; the C files alone.
step zlib
tree=$(unpack zlib)
(
  cd "$tree"
  for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
    inftrees trees uncompr zutil; do
    emcc $flags -DHAVE_UNISTD_H -c "$f.c" -o "$f.o"
  done
  emar rcs "$prefix/lib/libz.a" ./*.o
  cp zlib.h zconf.h "$prefix/include/"
)
zlib=(-DZLIB_ROOT="$prefix" -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a")

step libpng
cmake_build "$(unpack libpng1.6)" "${zlib[@]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
  -DPNG_EXECUTABLES=OFF -DPNG_BUILD_ZLIB=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF

# freetype on the prefix's zlib (its bundled copy clashes with it), no harfbuzz, bzip2 or brotli.
step freetype
cmake_build "$(unpack freetype)" "${zlib[@]}" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_HARFBUZZ=ON \
  -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_PNG=ON

step bullet
cmake_build "$(unpack bullet)" -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_EXTRAS=OFF \
  -DBUILD_UNIT_TESTS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_PYBULLET=OFF -DINSTALL_LIBS=ON \
  -DBUILD_BULLET3=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF

# sqlite3: the amalgamation is made from the tree with the host's tclsh, then compiled alone.
# No write-ahead log: the page's files live in memory and go to IndexedDB after each change, and
# a log that grows until a checkpoint would make every one of those writes megabytes long.
step sqlite3
tree=$(unpack sqlite3)
(
  cd "$tree"
  mkdir -p _amalgamation
  cd _amalgamation
  ../configure --disable-tcl --disable-readline >configure.log 2>&1 || { tail -n 20 configure.log; exit 1; }
  make -j "$jobs" sqlite3.c >make.log 2>&1 || { tail -n 20 make.log; exit 1; }
  emcc -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_OMIT_WAL \
    -c sqlite3.c -o sqlite3.o
  emar rcs "$prefix/lib/libsqlite3.a" sqlite3.o
  cp sqlite3.h sqlite3ext.h "$prefix/include/"
  version=$(sed -n 's/^#define SQLITE_VERSION *"\(.*\)"/\1/p' sqlite3.h)
  printf 'prefix=%s\nName: SQLite\nDescription: SQL database engine\nVersion: %s\nLibs: -L${prefix}/lib -lsqlite3\nCflags: -I${prefix}/include\n' \
    "$prefix" "$version" >"$prefix/lib/pkgconfig/sqlite3.pc"
)

# SDL2 with its emscripten video and audio backends, no threads.
step libsdl2
cmake_build "$(unpack libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF \
  -DSDL_PTHREADS=OFF -DSDL2_DISABLE_INSTALL=OFF
sdl=(-DSDL2_DIR="$prefix/lib/cmake/SDL2")

step libsdl2-image
cmake_build "$(unpack libsdl2-image)" "${sdl[@]}" -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_VENDORED=OFF \
  -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF -DSDL2IMAGE_AVIF=OFF \
  -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON

step libsdl2-ttf
cmake_build "$(unpack libsdl2-ttf)" "${sdl[@]}" "${zlib[@]}" -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_VENDORED=OFF \
  -DSDL2TTF_SAMPLES=OFF -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2" \
  -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a"

step libsdl2-mixer
cmake_build "$(unpack libsdl2-mixer)" "${sdl[@]}" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_OPUS=OFF \
  -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_WAVPACK=OFF

step googletest
cmake_build "$(unpack googletest)" -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=ON -DINSTALL_GTEST=ON

# Header-only libraries come from their Debian -dev packages, copied so the prefix is the build's
# only find root.
step headers
cp -r /usr/include/glm "$prefix/include/"
cp -r /usr/include/nlohmann "$prefix/include/"
mkdir -p "$prefix/include/tweeny" "$prefix/share"
cp -r /usr/include/tweeny/. "$prefix/include/tweeny/"
# Their CMake packages, written for the prefix (Debian's name /usr/include).
for pkg in glm:glm::glm nlohmann_json:nlohmann_json::nlohmann_json; do
  name=${pkg%%:*}
  target=${pkg#*:}
  mkdir -p "$prefix/lib/cmake/$name"
  cat >"$prefix/lib/cmake/$name/${name}Config.cmake" <<CONF
if(NOT TARGET $target)
  add_library($target INTERFACE IMPORTED)
  set_target_properties($target PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "$prefix/include")
endif()
CONF
done
step done
