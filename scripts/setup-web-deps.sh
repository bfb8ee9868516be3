#!/usr/bin/env bash
# Prepares the browser build: installs Emscripten, Chromium and the tools of the browser tests
# (Debian packages, puppeteer-core from npm), then builds the game's C and C++ libraries for
# WebAssembly from Debian's own source packages. Emscripten's ports would download their sources
# at build time; these come through apt like every other package.
#
# The libraries land in $TB_WEB_DEPS (default ~/.cache/tank-battle-web), outside the source
# tree, so every clone and `rm -rf build-web` reuse them. Safe to run again: each library is
# built once per version of this script's recipe.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
deps=${TB_WEB_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/tank-battle-web}
jobs=${JOBS:-$(nproc)}
prefix=$deps/prefix

# ---- Debian packages ----
packages=(emscripten node-acorn chromium nodejs npm tcl ca-certificates
          libglm-dev nlohmann-json3-dev libcli11-dev libstb-dev fonts-dejavu-core)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The machine may have another vendor's node and npm; any node >= 18 with npm does.
if command -v node > /dev/null && command -v npm > /dev/null; then
  missing=("${missing[@]/nodejs/}")
  missing=("${missing[@]/npm/}")
fi
read -r -a missing <<< "${missing[*]}"
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup-web-deps: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq || echo "setup-web-deps: apt-get update failed, trying the cached lists"
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# shellcheck source=scripts/web-env.sh
source "$root/scripts/web-env.sh"
mkdir -p "$deps/src" "$deps/build" "$prefix/include" "$prefix/lib"

# ---- puppeteer-core for the browser tests (drives the system Chromium) ----
if [ ! -f "$deps/node/node_modules/puppeteer-core/package.json" ]; then
  echo "setup-web-deps: npm install puppeteer-core"
  mkdir -p "$deps/node"
  (cd "$deps/node" && [ -f package.json ] || echo '{"private": true}' > package.json)
  (cd "$deps/node" && PUPPETEER_SKIP_DOWNLOAD=1 npm install --no-audit --no-fund --loglevel=error puppeteer-core@25)
fi

# ---- header-only libraries: the installed Debian headers, seen alone (not all of /usr/include) ----
for h in glm nlohmann CLI stb; do
  [ -e "$prefix/include/$h" ] || ln -s "/usr/include/$h" "$prefix/include/$h"
done

# ---- sources from Debian's archive, through a private deb-src list ----
apt_src=(-o Dir::Etc::sourcelist="$deps/src/debian-src.sources" -o Dir::Etc::sourceparts=-
         -o Dir::State::Lists="$deps/src/lists" -o Dir::Cache="$deps/src/cache")
source_lists_ready=0
fetch_source() {  # fetch_source <package>: unpacks its upstream tree into $deps/src/<package>
  local pkg=$1
  [ -d "$deps/src/$pkg" ] && return 0
  if [ $source_lists_ready = 0 ]; then
    local system_list=/etc/apt/sources.list.d/debian.sources
    local uri="http://deb.debian.org/debian" keyring=/usr/share/keyrings/debian-archive-keyring.gpg
    if [ -f "$system_list" ]; then
      uri=$(awk '/^URIs:/ {print $2; exit}' "$system_list")
      keyring=$(awk '/^Signed-By:/ {print $2; exit}' "$system_list")
    fi
    printf 'Types: deb-src\nURIs: %s\nSuites: bookworm\nComponents: main\nSigned-By: %s\n' "$uri" "$keyring" \
      > "$deps/src/debian-src.sources"
    mkdir -p "$deps/src/lists/partial" "$deps/src/cache/archives/partial"
    apt-get "${apt_src[@]}" -o APT::Sandbox::User=root update -qq
    source_lists_ready=1
  fi
  local work="$deps/src/.fetch-$pkg"
  rm -rf "$work" && mkdir -p "$work"
  # Downloaded as the calling user: apt's sandbox user cannot write into a private folder.
  (cd "$work" && apt-get "${apt_src[@]}" -o APT::Sandbox::User=root source --download-only -qq "$pkg" 2>&1 \
     | grep -v "unsandboxed" || true)
  local tarball
  tarball=$(ls "$work"/*.orig.tar.* | grep -v -- '-www\.' | head -n 1)
  mkdir -p "$work/tree"
  tar -xf "$tarball" -C "$work/tree"
  mv "$work/tree"/* "$deps/src/$pkg"
  rm -rf "$work"
}

# Each library's recipe; bump its stamp text when a recipe changes.
built() { [ -f "$deps/build/$1.stamp" ] && [ "$(cat "$deps/build/$1.stamp")" = "$2" ]; }
mark() { echo "$2" > "$deps/build/$1.stamp"; }

emcmake_build() {  # emcmake_build <name> <source dir> [cmake options...]
  local name=$1 src=$2
  shift 2
  rm -rf "$deps/build/$name"
  emcmake cmake -S "$src" -B "$deps/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" > "$deps/build/$name.log" 2>&1 \
    || { tail -n 30 "$deps/build/$name.log"; return 1; }
  cmake --build "$deps/build/$name" -j "$jobs" >> "$deps/build/$name.log" 2>&1 \
    && cmake --install "$deps/build/$name" >> "$deps/build/$name.log" 2>&1 \
    || { tail -n 30 "$deps/build/$name.log"; return 1; }
}

if ! built zlib 1; then
  echo "setup-web-deps: zlib"
  fetch_source zlib
  # Its CMake file names Windows sources that Debian's tarball leaves out: the C files alone.
  rm -rf "$deps/build/zlib" && mkdir -p "$deps/build/zlib"
  for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr zutil; do
    emcc -O2 -DHAVE_UNISTD_H -DHAVE_STDARG_H -c "$deps/src/zlib/$c.c" -o "$deps/build/zlib/$c.o"
  done
  emar rcs "$prefix/lib/libz.a" "$deps/build/zlib"/*.o
  cp "$deps/src/zlib/zlib.h" "$deps/src/zlib/zconf.h" "$prefix/include/"
  mark zlib 1
fi

if ! built fmt 1; then
  echo "setup-web-deps: fmt"
  fetch_source fmtlib
  emcmake_build fmt "$deps/src/fmtlib" -DFMT_DOC=OFF -DFMT_TEST=OFF
  mark fmt 1
fi

if ! built bullet 1; then
  echo "setup-web-deps: bullet"
  fetch_source bullet
  emcmake_build bullet "$deps/src/bullet" -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF \
    -DBUILD_EXTRAS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF \
    -DBUILD_BULLET3=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF -DINSTALL_LIBS=ON -DUSE_GLUT=OFF
  mark bullet 1
fi

if ! built recast 1; then
  echo "setup-web-deps: recastnavigation"
  fetch_source recastnavigation
  emcmake_build recast "$deps/src/recastnavigation" -DRECASTNAVIGATION_DEMO=OFF \
    -DRECASTNAVIGATION_TESTS=OFF -DRECASTNAVIGATION_EXAMPLES=OFF
  mark recast 1
fi

if ! built sqlite 1; then
  echo "setup-web-deps: sqlite"
  fetch_source sqlite3
  # No write-ahead log: its shared-memory index needs mmap of a shared file, which the browser's
  # file system lacks; the store then keeps its rollback journal.
  # The amalgamation is generated by the source tree's own tools (host compiler and tclsh).
  rm -rf "$deps/build/sqlite" && mkdir -p "$deps/build/sqlite"
  (cd "$deps/build/sqlite" && "$deps/src/sqlite3/configure" --disable-tcl > configure.log 2>&1 \
     && make -j "$jobs" sqlite3.c > make.log 2>&1) || { tail -n 30 "$deps/build/sqlite/make.log"; exit 1; }
  emcc -O2 -c "$deps/build/sqlite/sqlite3.c" -o "$deps/build/sqlite/sqlite3.o" \
    -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_OMIT_WAL -DSQLITE_DEFAULT_MEMSTATUS=0
  emar rcs "$prefix/lib/libsqlite3.a" "$deps/build/sqlite/sqlite3.o"
  cp "$deps/build/sqlite/sqlite3.h" "$deps/build/sqlite/sqlite3ext.h" "$prefix/include/"
  mark sqlite 1
fi

if ! built sdl2 1; then
  echo "setup-web-deps: SDL2"
  fetch_source libsdl2
  emcmake_build sdl2 "$deps/src/libsdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_TESTS=OFF -DSDL_THREADS=OFF
  mark sdl2 1
fi

echo "setup-web-deps: ready in $deps"
