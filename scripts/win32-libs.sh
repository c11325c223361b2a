#!/usr/bin/env bash
# The picture libraries of the Windows program (libjpeg-turbo, libspng with
# zlib, libwebp's decoder and demuxer), built as static 32-bit libraries with
# MinGW-w64 from Debian's own source packages: Debian ships no MinGW builds
# of them. Prints the folder that holds them (include/, lib/) as its last
# line; scripts/test-windows.sh and scripts/package-windows.sh pass it to
# CMake as WALLTURN_WIN32_LIBS.
#
# A build is kept in a cache and reused as long as the source packages'
# versions, the toolchain and this script stay the same (the folder is named
# after them), so it is made once per machine, not at every build. The cache
# is $WALLTURN_WIN32_LIBS_CACHE, by default ~/.cache/wallturn/win32-libs;
# .ci/run keeps one outside its fresh roots.
#
# The sources come through apt from the archives this machine's apt already
# uses (scripts/debian-sources.sh), with a source list and index of this
# script's own in the cache: the system's apt configuration is not touched.
#
# Usage: scripts/win32-libs.sh
set -euo pipefail
cd "$(dirname "$0")/.."
project=$(pwd -P)
source scripts/debian-sources.sh

say() { echo "win32-libs: $*" >&2; }
fail() { say "FAILED: $*"; exit 1; }

packages=(zlib libjpeg-turbo libspng libwebp)
tools=(i686-w64-mingw32-gcc-posix i686-w64-mingw32-ar cmake nasm apt-get dpkg-source)
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null 2>&1 || fail "$tool is missing (scripts/deps.sh test installs it)"
done

cache=${WALLTURN_WIN32_LIBS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/wallturn/win32-libs}
mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9 # one build at a time; a second caller waits and then finds it made

# apt with a source list of deb-src entries for the same archives, its own
# index and no other source, so that `apt-get source` works where the machine
# has no deb-src entry, without changing the machine's configuration.
apt_state="$cache/apt"
mkdir -p "$apt_state/lists/partial" "$apt_state/cache/archives/partial" "$apt_state/parts"
signed_by=""
[ -f /usr/share/keyrings/debian-archive-keyring.gpg ] &&
  signed_by="[signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] "
debian_suites | awk -v signed="$signed_by" '!seen[$0]++ { $1 = $1; uri = $1; $1 = ""; print "deb-src " signed uri $0 }' \
  >"$apt_state/sources.list.new"
[ -s "$apt_state/sources.list.new" ] || fail "no Debian bookworm archive is named in this machine's apt sources"
mv "$apt_state/sources.list.new" "$apt_state/sources.list"
apt_options=(-o "Dir::Etc::SourceList=$apt_state/sources.list" -o "Dir::Etc::SourceParts=$apt_state/parts"
             -o "Dir::State::Lists=$apt_state/lists" -o "Dir::Cache=$apt_state/cache" -o "Debug::NoLocking=false")
# As root apt would hand its downloads to the user _apt, who cannot write here.
[ "$(id -u)" -eq 0 ] && apt_options+=(-o "APT::Sandbox::User=root")
apt-get "${apt_options[@]}" -qq update >"$apt_state/update.log" 2>&1 ||
  fail "apt-get update of the source index failed: $(tail -n 2 "$apt_state/update.log")"

# What the build is made of: each source package's version as apt would
# fetch it, the toolchain's packages, and the files that drive the build.
manifest=""
declare -A dsc_of=()
for package in "${packages[@]}"; do
  dsc=$(apt-get "${apt_options[@]}" source --print-uris "$package" 2>/dev/null |
        awk '$2 ~ /\.dsc$/ { print $2; exit }')
  [ -n "$dsc" ] || fail "apt knows no source package $package"
  dsc_of[$package]=$dsc
  manifest+="source $dsc"$'\n'
done
for tool_package in gcc-mingw-w64-i686-posix g++-mingw-w64-i686-posix mingw-w64-i686-dev binutils-mingw-w64-i686 nasm cmake; do
  manifest+="tool $tool_package $(dpkg-query -W -f='${Version}' "$tool_package" 2>/dev/null || echo none)"$'\n'
done
for file in scripts/win32-libs.sh cmake/mingw-i686.cmake; do
  manifest+="file $file $(sha256sum "$file" | cut -c1-16)"$'\n'
done
key=$(printf '%s' "$manifest" | sha256sum | cut -c1-16)
prefix="$cache/$key"
if [ -f "$prefix/manifest.txt" ]; then
  say "cached: $prefix"
  echo "$prefix"
  exit 0
fi

started=$(date +%s)
work=$(mktemp -d "${TMPDIR:-/tmp}/wallturn-win32-libs.XXXXXX")
trap 'rm -rf "$work"' EXIT
staging="$work/prefix"
mkdir -p "$staging/include" "$staging/lib"
jobs=$(nproc)
[ "$jobs" -le 6 ] || jobs=6

say "fetching ${packages[*]}"
(cd "$work" && apt-get "${apt_options[@]}" -qq source "${packages[@]}" >"$work/source.log" 2>&1) ||
  fail "apt-get source failed: $(tail -n 2 "$work/source.log")"
source_dir() { # <package>: the folder dpkg-source unpacked it into
  local dsc=${dsc_of[$1]} version
  version=${dsc#*_}; version=${version%.dsc}; version=${version%-*}; version=${version#*:}
  echo "$work/$1-$version"
}

# CMake projects, cross-built with the program's own toolchain file.
configure() { # <source folder> <build folder> <options...>
  local from=$1 to=$2
  shift 2
  cmake -S "$from" -B "$to" -DCMAKE_TOOLCHAIN_FILE="$project/cmake/mingw-i686.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
        -DCMAKE_INSTALL_PREFIX="$work/unused" "$@" >"$to.log" 2>&1 ||
    fail "configuring $from failed: $(tail -n 3 "$to.log")"
}
build() { # <build folder> <targets...>
  local at=$1
  shift
  cmake --build "$at" -j"$jobs" --target "$@" >>"$at.log" 2>&1 || fail "building $* failed: $(tail -n 5 "$at.log")"
}

say "building zlib"
zlib=$(source_dir zlib)
configure "$zlib" "$work/zlib-build"
build "$work/zlib-build" zlibstatic
cp "$work/zlib-build/libzlibstatic.a" "$staging/lib/libz.a"
cp "$zlib/zlib.h" "$work/zlib-build/zconf.h" "$staging/include/"

say "building libspng"
spng=$(source_dir libspng)
# One source file, compiled against the zlib above and as Debian builds it:
# without its SIMD filters (enable_opt=false), which would take SSE2 for granted.
i686-w64-mingw32-gcc-posix -O2 -DSPNG_STATIC -DSPNG_DISABLE_OPT -I"$staging/include" -c "$spng/spng/spng.c" -o "$work/spng.o" ||
  fail "compiling libspng failed"
i686-w64-mingw32-ar rcs "$staging/lib/libspng.a" "$work/spng.o"
cp "$spng/spng/spng.h" "$staging/include/"

say "building libjpeg-turbo"
jpeg=$(source_dir libjpeg-turbo)
# nasm gives it its SIMD code, which it must have.
configure "$jpeg" "$work/jpeg-build" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF \
          -DWITH_ARITH_DEC=ON -DREQUIRE_SIMD=ON -DCMAKE_ASM_NASM_COMPILER="$(command -v nasm)"
build "$work/jpeg-build" jpeg-static
cp "$work/jpeg-build/libjpeg.a" "$staging/lib/"
cp "$jpeg/jpeglib.h" "$jpeg/jmorecfg.h" "$jpeg/jerror.h" "$work/jpeg-build/jconfig.h" "$staging/include/"

say "building libwebp"
webp=$(source_dir libwebp)
webp_options=()
for tool in ANIM_UTILS CWEBP DWEBP GIF2WEBP IMG2WEBP VWEBP WEBPINFO WEBPMUX EXTRAS; do
  webp_options+=(-DWEBP_BUILD_$tool=OFF)
done
# The program decodes on one thread: without libwebp's own, it imports no
# thread calls.
configure "$webp" "$work/webp-build" "${webp_options[@]}" -DWEBP_USE_THREAD=OFF
build "$work/webp-build" webpdecoder webpdemux
cp "$work/webp-build/libwebpdecoder.a" "$work/webp-build/libwebpdemux.a" "$staging/lib/"
mkdir -p "$staging/include/webp"
cp "$webp/src/webp/decode.h" "$webp/src/webp/demux.h" "$webp/src/webp/mux_types.h" "$webp/src/webp/types.h" \
   "$staging/include/webp/"

printf '%s' "$manifest" >"$staging/manifest.txt"
rm -rf "$prefix"
mv "$staging" "$prefix"
say "built in $(($(date +%s) - started)) s: $prefix"
echo "$prefix"
