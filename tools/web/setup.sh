#!/usr/bin/env bash
# The web build's set-up, sourced by ./play --web and ./test: the compiler and the browser from Debian,
# the libraries the game links built once for WebAssembly from Debian's own source packages and kept
# in the user's cache (keyed by their versions, so a second build compiles only the game).
set -euo pipefail

TOVREN_WEB_PACKAGES=(emscripten node-acorn chromium dpkg-dev tcl python3 cmake ninja-build)
# Source packages and the versions whose sources the mirror has (the security pocket's zlib and libpng
# have no source there: the base versions are named).
TOVREN_WEB_SOURCES=(libsdl2 bullet sqlite3 "zlib=1:1.2.13.dfsg-1" "libpng1.6=1.6.39-2+deb12u5" imgui)
TOVREN_WEB_DEBSRC=/etc/apt/sources.list.d/tovren-deb-src.sources
TOVREN_WEB_SETUP=$(realpath "${BASH_SOURCE[0]}")

tovren_web_root() { if [ "$(id -u)" -ne 0 ]; then echo sudo; fi; }

# A deb-src copy of the machine's own Debian entries, so apt-get source can fetch from the same mirror.
tovren_web_add_debsrc() {
  [ -f "$TOVREN_WEB_DEBSRC" ] && return 0
  grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && return 0
  local src=/etc/apt/sources.list.d/debian.sources
  [ -f "$src" ] || { echo "tovren: no $src to copy a deb-src entry from; add one for your Debian mirror" >&2; exit 1; }
  echo "tovren: adding $TOVREN_WEB_DEBSRC (a deb-src copy of the Debian entries in $src) to fetch library sources" >&2
  sed 's/^Types:.*/Types: deb-src/' "$src" | $(tovren_web_root) tee "$TOVREN_WEB_DEBSRC" >/dev/null
  $(tovren_web_root) env DEBIAN_FRONTEND=noninteractive apt-get update -q
}

tovren_web_install() {
  source "$(dirname "${BASH_SOURCE[0]}")/../setup.sh"
  tovren_install_dependencies "${TOVREN_WEB_PACKAGES[@]}"
}

# Where the libraries are kept: one folder per set of versions (and of this recipe), so a clean clone
# on the same machine reuses them and a change of any version builds a fresh set beside the old.
TOVREN_WEB_RECIPE=1
tovren_web_deps_dir() {
  local em
  em=$(emcc --version 2>/dev/null | head -1 | grep -o '[0-9]\+\.[0-9]\+\.[0-9]\+' | head -1)
  local key="emcc-${em:-none}-r$TOVREN_WEB_RECIPE-$(printf '%s\n' "${TOVREN_WEB_SOURCES[@]}" openssl googletest | sha1sum | cut -c1-10)"
  echo "${XDG_CACHE_HOME:-$HOME/.cache}/tovren/web-deps/$key"
}

# Fetches a source package into $1/src/<name> (once).
tovren_web_fetch() {
  local root=$1 package=$2 name=${2%%=*}
  [ -d "$root/src/$name" ] && return 0
  mkdir -p "$root/src/dl-$name"
  (cd "$root/src/dl-$name" && apt-get source -q "$package" >/dev/null 2>"$root/src/dl-$name.log") || {
    rm -rf "$root/src/dl-$name"
    echo "tovren: apt-get source $package failed (see $root/src/dl-$name.log)" >&2; return 1; }
  local dir
  dir=$(find "$root/src/dl-$name" -mindepth 1 -maxdepth 1 -type d | head -1)
  mv "$dir" "$root/src/$name"
  rm -rf "$root/src/dl-$name"
}

# Runs one library's build once; its output goes to a log named after it.
tovren_web_step() {
  local root=$1 name=$2; shift 2
  [ -f "$root/stamp/$name" ] && return 0
  mkdir -p "$root/stamp" "$root/log"
  local t0=$SECONDS
  echo "tovren: building $name for the web (once; log in $root/log/$name.log)" >&2
  # A shell of its own with -e: a failing command inside the recipe stops it (an if would not).
  if ! bash -e -u -o pipefail -c "source '$TOVREN_WEB_SETUP'; $*" >"$root/log/$name.log" 2>&1; then
    echo "tovren: building $name for the web failed; the end of $root/log/$name.log:" >&2
    tail -20 "$root/log/$name.log" >&2
    return 1
  fi
  touch "$root/stamp/$name"
  echo "tovren: $name built in $((SECONDS - t0)) s" >&2
}

tovren_web_jobs() { local n; n=$(nproc); echo $(( n > 8 ? 8 : n )); }

_web_zlib() {
  cd "$S/zlib"
  emconfigure ./configure --static --prefix="$P"
  emmake make -j"$J" libz.a
  emmake make install
}
_web_libpng() {
  cd "$S/libpng1.6"
  emconfigure ./configure --host=wasm32-unknown-emscripten --disable-shared --enable-static --prefix="$P" CPPFLAGS="-I$P/include" LDFLAGS="-L$P/lib"
  emmake make -j"$J" libpng16.la
  emmake make install-libLTLIBRARIES install-pkgincludeHEADERS install-nodist_pkgincludeHEADERS
}
_web_sdl2() {
  emcmake cmake -S "$S/libsdl2" -B "$S/libsdl2/web" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$P" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF
  cmake --build "$S/libsdl2/web" -j"$J"
  cmake --install "$S/libsdl2/web"
}
_web_bullet() {
  emcmake cmake -S "$S/bullet" -B "$S/bullet/web" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$P" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF \
    -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DINSTALL_LIBS=ON -DUSE_GLUT=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF
  cmake --build "$S/bullet/web" -j"$J" --target BulletDynamics BulletCollision LinearMath
  mkdir -p "$P/lib" "$P/include/bullet"
  find "$S/bullet/web" -name 'lib*.a' -exec cp {} "$P/lib/" \;
  (cd "$S/bullet/src" && find . -name '*.h' -exec install -D -m644 {} "$P/include/bullet/{}" \;)
}
_web_sqlite3() {
  cd "$S/sqlite3"
  [ -f sqlite3.c ] || { ./configure >/dev/null && make sqlite3.c; }
  mkdir -p "$P/lib" "$P/include"
  emcc -O2 -c sqlite3.c -o sqlite3.o -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0
  emar rcs "$P/lib/libsqlite3.a" sqlite3.o
  cp sqlite3.h sqlite3ext.h "$P/include/"
}
_web_imgui() {
  cd "$S/imgui"
  mkdir -p web "$P/lib" "$P/include/imgui/backends"
  local objs=()
  for f in imgui.cpp imgui_draw.cpp imgui_tables.cpp imgui_widgets.cpp imgui_demo.cpp backends/imgui_impl_sdl.cpp backends/imgui_impl_opengl3.cpp; do
    local o="web/$(basename "${f%.cpp}").o"
    em++ -O2 -c "$f" -o "$o" -I. -I"$P/include/SDL2" -DIMGUI_IMPL_OPENGL_ES3 &
    objs+=("$o")
  done
  wait
  emar rcs "$P/lib/libimgui.a" "${objs[@]}"
  cp imgui.h imconfig.h imgui_internal.h imstb_rectpack.h imstb_textedit.h imstb_truetype.h "$P/include/imgui/"
  cp backends/imgui_impl_sdl.h backends/imgui_impl_opengl3.h backends/imgui_impl_opengl3_loader.h "$P/include/imgui/backends/" 2>/dev/null || \
    cp backends/imgui_impl_sdl.h backends/imgui_impl_opengl3.h "$P/include/imgui/backends/"
}
_web_openssl() {
  cd "$S/openssl"
  # Only libcrypto, for its digests and Base64; no threads, sockets, engines or assembly in a page.
  ./Configure linux-generic32 no-asm no-threads no-shared no-dso no-engine no-sock no-tests no-ui-console \
    no-afalgeng no-async no-secure-memory --prefix="$P" --libdir=lib CC=emcc AR=emar RANLIB=emranlib CFLAGS=-O2
  make -j"$J" build_generated
  make -j"$J" libcrypto.a
  mkdir -p "$P/lib" "$P/include"
  cp libcrypto.a "$P/lib/"
  cp -r include/openssl "$P/include/"
}
_web_googletest() {
  emcmake cmake -S /usr/src/googletest -B "$S/googletest-web" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$P" \
    -Dgtest_disable_pthreads=ON
  cmake --build "$S/googletest-web" -j"$J"
  cmake --install "$S/googletest-web"
}
_web_headers() {
  # Header-only libraries: the machine's own Debian headers, copied so no other native header is seen.
  mkdir -p "$P/include"
  cp -r /usr/include/glm /usr/include/nlohmann /usr/include/stb "$P/include/"
}

# Builds every library the web build links, once; prints the folder that holds them.
tovren_web_deps() {
  tovren_web_install >&2
  local root; root=$(tovren_web_deps_dir)
  mkdir -p "$root"
  if [ ! -f "$root/stamp/all" ]; then
    tovren_web_add_debsrc >&2
    local package
    for package in "${TOVREN_WEB_SOURCES[@]}"; do tovren_web_fetch "$root" "$package" >&2; done
    # The mirror lacks the .dsc of some of OpenSSL's versions: take the newest that it has.
    local v
    for v in $(apt-cache showsrc openssl | awk '/^Version:/{print $2}' | sort -rV); do
      tovren_web_fetch "$root" "openssl=$v" 2>/dev/null && break
    done
    [ -d "$root/src/openssl" ] || { echo "tovren: no source of OpenSSL could be fetched" >&2; return 1; }
    export S="$root/src" P="$root/prefix" J; J=$(tovren_web_jobs)
    export NODE_PATH=/usr/share/nodejs:/usr/lib/nodejs
    # SQLite's amalgamation is made with the native compiler: keep emcc out of its configure.
    tovren_web_step "$root" headers _web_headers >&2
    tovren_web_step "$root" zlib _web_zlib >&2
    tovren_web_step "$root" libpng _web_libpng >&2
    tovren_web_step "$root" sqlite3 _web_sqlite3 >&2
    tovren_web_step "$root" sdl2 _web_sdl2 >&2
    tovren_web_step "$root" imgui _web_imgui >&2
    tovren_web_step "$root" bullet _web_bullet >&2
    tovren_web_step "$root" openssl _web_openssl >&2
    tovren_web_step "$root" googletest _web_googletest >&2
    touch "$root/stamp/all"
  fi
  echo "$root/prefix"
}

# Configures (once) and builds the web version into build/web/; extra arguments go to cmake --build.
tovren_web_build() {
  local deps; deps=$(tovren_web_deps)
  export NODE_PATH=/usr/share/nodejs:/usr/lib/nodejs
  if [ ! -f build/web/build.ninja ] || ! grep -q "TOVREN_WEB_DEPS:PATH=$deps\$" build/web/CMakeCache.txt ||
     ! grep -q "TOVREN_TESTS:BOOL=ON" build/web/CMakeCache.txt; then
    emcmake cmake -S . -B build/web -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOVREN_WEB_DEPS:PATH="$deps" \
      -DTOVREN_TESTS=ON -DTOVREN_BENCH=OFF >/dev/null
  fi
  cmake --build build/web -j"$(tovren_web_jobs)" "$@"
}

# The browser test's and benchmark's node packages (puppeteer-core, which downloads no browser),
# installed once into the user's cache, keyed by tools/web/package.json; prints their node_modules.
tovren_web_node_modules() {
  local here; here=$(dirname "$TOVREN_WEB_SETUP")
  local dir="${XDG_CACHE_HOME:-$HOME/.cache}/tovren/web-node/$(sha1sum "$here/package.json" | cut -c1-10)"
  if [ ! -f "$dir/node_modules/puppeteer-core/package.json" ]; then
    mkdir -p "$dir"
    cp "$here/package.json" "$dir/"
    echo "tovren: installing the browser test's node packages into $dir" >&2
    (cd "$dir" && npm install --no-audit --no-fund --loglevel=error >&2)
  fi
  echo "$dir/node_modules"
}
