#!/usr/bin/env bash
# Builds the third-party libraries of the Windows build, static, with MinGW-w64, from
# Debian's packages alone, into build/windows-deps/prefix. Each is built once and kept
# while its version holds (a stamp per library records the version built).
#   libxml2, PCRE2  Debian 12's source packages, the versions installed here where the
#                   archive serves them, else the nearest one it serves
#   zziplib         the same; Debian 12's is listed but not served, so Debian 13's
#   zlib            libz-mingw-w64-dev
#   GoogleTest      the sources the googletest package installs
#   nlohmann-json   the header package
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
deps="$root/build/windows-deps"
prefix="$deps/prefix"
toolchain="$root/cmake/mingw-w64.cmake"
jobs=${JOBS:-$(nproc)}
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive

packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  mingw-w64-x86-64-dev libz-mingw-w64-dev wine64 dpkg-dev xz-utils
  cmake ninja-build pkg-config googletest nlohmann-json3-dev libxml2 libpcre2-8-0 libzzip-0-13
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "windows-deps: installing ${missing[*]}" >&2
  $sudo apt-get update -qq >/dev/null
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Source lines for the archive this machine already uses, and Debian 13's for what
# Debian 12 no longer serves. Debian 13 comes as sources only, and is pinned away, so
# no binary package is ever taken from it.
sources=/etc/apt/sources.list.d/vellanor-windows-src.sources
pin=/etc/apt/preferences.d/vellanor-windows-src.pref
if [ ! -f "$sources" ] || [ ! -f "$pin" ]; then
  echo "windows-deps: adding source lines ($sources)" >&2
  $sudo tee "$sources" >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian
Suites: trixie
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  $sudo tee "$pin" >/dev/null <<'EOF'
Package: *
Pin: release n=trixie
Pin-Priority: -1
EOF
  $sudo apt-get update -qq >/dev/null
fi

installed_version() { dpkg-query -W -f='${Version}' "$1"; }
upstream() { local v=${1#*:}; v=${v%-*}; echo "${v%%+*}"; }

# Fetches and unpacks (Debian's patches applied) the source package $1, preferring the
# version $2; when the archive does not serve that one, the served version nearest to
# it: the same upstream version first, then the closest newer, then the closest older.
# Prints the unpacked folder's path, and the version taken into the file $3.
fetch_source() {
  local pkg=$1 want=$2 out=$3 v
  local -a served candidates
  mapfile -t served < <(apt-cache showsrc "$pkg" 2>/dev/null | sed -n 's/^Version: //p' | sort -uV)
  if [ ${#served[@]} -eq 0 ]; then
    $sudo apt-get update -qq >/dev/null
    mapfile -t served < <(apt-cache showsrc "$pkg" 2>/dev/null | sed -n 's/^Version: //p' | sort -uV)
  fi
  candidates=("$want")
  for v in "${served[@]}"; do
    [ "$v" != "$want" ] && [ "$(upstream "$v")" = "$(upstream "$want")" ] && candidates+=("$v")
  done
  for v in "${served[@]}"; do
    dpkg --compare-versions "$v" gt "$want" && [ "$(upstream "$v")" != "$(upstream "$want")" ] && candidates+=("$v")
  done
  for ((i = ${#served[@]} - 1; i >= 0; i--)); do
    v=${served[i]}
    dpkg --compare-versions "$v" lt "$want" && [ "$(upstream "$v")" != "$(upstream "$want")" ] && candidates+=("$v")
  done
  mkdir -p "$deps/src"
  for v in "${candidates[@]}"; do
    local dir
    dir="$deps/src/$pkg-$v"
    if [ -f "$dir/.unpacked" ]; then
      echo "$v" >"$out"; echo "$dir"/*/; return 0
    fi
    rm -rf "$dir"; mkdir -p "$dir"
    if (cd "$dir" && apt-get source -qq "$pkg=$v" >/dev/null 2>&1); then
      touch "$dir/.unpacked"
      echo "$v" >"$out"; echo "$dir"/*/; return 0
    fi
    echo "windows-deps: $pkg $v is not served" >&2
    rm -rf "$dir"
  done
  echo "windows-deps: no source of $pkg is served" >&2
  return 1
}

# Configures, builds and installs the CMake project in $2 as $1 into the prefix.
cmake_install() {
  local name=$1 src=$2; shift 2
  local bdir="$deps/work/$name"
  rm -rf "$bdir"
  local -a launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S "$src" -B "$bdir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" "${launcher[@]}" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib -DBUILD_SHARED_LIBS=OFF "$@" >"$deps/work/$name.log" 2>&1 ||
    { tail -40 "$deps/work/$name.log" >&2; return 1; }
  cmake --build "$bdir" -j "$jobs" >>"$deps/work/$name.log" 2>&1 &&
    cmake --install "$bdir" >>"$deps/work/$name.log" 2>&1 ||
    { tail -40 "$deps/work/$name.log" >&2; return 1; }
}

# The prefix holds static libraries only, so what a library's users need is what
# pkg-config reports for static linking: its private fields become public ones. The
# prefix is spelled out, as CMake's FindLibXml2 takes the compile flags only from a
# .pc whose library folder is the one it found the library in.
publish_private_fields() {
  local pc
  for pc in "$prefix"/lib/pkgconfig/*.pc; do
    awk -v prefix="$prefix" '
      /^prefix=/          { print "prefix=" prefix; next }
      /^Libs.private:/    { sub(/^Libs.private:/, "");    lp = lp $0; next }
      /^Cflags.private:/  { sub(/^Cflags.private:/, "");  cp = cp $0; next }
      /^Requires.private:/{ sub(/^Requires.private:/, ""); rp = rp $0; next }
      { lines[n++] = $0 }
      END {
        for (i = 0; i < n; i++) {
          l = lines[i]
          if (l ~ /^Libs:/) l = l lp
          else if (l ~ /^Cflags:/) l = l cp
          else if (l ~ /^Requires:/) { l = l (rp != "" ? "," rp : ""); rp = "" }
          print l
        }
        if (rp != "") print "Requires:" rp
      }' "$pc" >"$pc.new"
    mv "$pc.new" "$pc"
  done
}

# A stamp holds the version built and this script's own hash: a change of how a library
# is built builds it anew too.
recipe=$(sha256sum "$0" | cut -c1-16)
stamp_holds() { [ -f "$deps/stamps/$1" ] && [ "$(cat "$deps/stamps/$1")" = "$2 ($recipe)" ]; }
stamp() { mkdir -p "$deps/stamps"; echo "$2 ($recipe)" >"$deps/stamps/$1"; echo "windows-deps: $1 built (${SECONDS}s)" >&2; }

mkdir -p "$prefix/lib/pkgconfig" "$prefix/include" "$deps/work"

# zlib: Debian's MinGW build of it, static.
v="$(installed_version libz-mingw-w64-dev)"
if ! stamp_holds zlib "$v"; then
  mingw=/usr/x86_64-w64-mingw32
  cp "$mingw/lib/libz.a" "$prefix/lib/"
  cp "$mingw/include/zlib.h" "$mingw/include/zconf.h" "$prefix/include/"
  cat >"$prefix/lib/pkgconfig/zlib.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: zlib
Description: zlib compression library
Version: $(upstream "$v")
Libs: -L\${libdir} -lz
Cflags: -I\${includedir}
EOF
  echo "windows-deps: zlib $v" >&2
  stamp zlib "$v"
fi

# nlohmann-json: the header and its CMake package, which finds the header beside it.
v="$(installed_version nlohmann-json3-dev)"
if ! stamp_holds nlohmann-json "$v"; then
  rm -rf "$prefix/include/nlohmann" "$prefix/share/cmake/nlohmann_json"
  mkdir -p "$prefix/share/cmake"
  cp -r /usr/include/nlohmann "$prefix/include/"
  cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
  echo "windows-deps: nlohmann-json $v" >&2
  stamp nlohmann-json "$v"
fi

# The four builds below run side by side (their configuring is mostly one process at a
# time); their sources are fetched first, one after the other.
pcre2_want="$(installed_version libpcre2-8-0)"
zziplib_want="$(installed_version libzzip-0-13)"
zziplib_stamp="$zziplib_want, zlib $(cat "$deps/stamps/zlib")"  # a new zlib builds it anew
libxml2_want="$(installed_version libxml2)"
stamp_holds pcre2 "$pcre2_want" || pcre2_src=$(fetch_source pcre2 "$pcre2_want" "$deps/work/pcre2.version")
stamp_holds zziplib "$zziplib_stamp" || zziplib_src=$(fetch_source zziplib "$zziplib_want" "$deps/work/zziplib.version")
stamp_holds libxml2 "$libxml2_want" || libxml2_src=$(fetch_source libxml2 "$libxml2_want" "$deps/work/libxml2.version")

# GoogleTest and gMock, Windows' own threads.
build_googletest() {
  local v
  v="$(installed_version googletest)"
  stamp_holds googletest "$v" && return 0
  cmake_install googletest /usr/src/googletest -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=ON
  echo "windows-deps: googletest $v" >&2
  stamp googletest "$v"
}

# PCRE2, 8-bit only, as the module uses it.
build_pcre2() {
  stamp_holds pcre2 "$pcre2_want" && return 0
  cmake_install pcre2 "$pcre2_src" -DBUILD_STATIC_LIBS=ON -DPCRE2_BUILD_PCRE2_8=ON -DPCRE2_BUILD_PCRE2_16=OFF \
    -DPCRE2_BUILD_PCRE2_32=OFF -DPCRE2_SUPPORT_JIT=OFF -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF \
    -DPCRE2_SHOW_REPORT=OFF -DPCRE2_SUPPORT_LIBBZ2=OFF -DPCRE2_SUPPORT_LIBZ=OFF -DPCRE2_SUPPORT_LIBEDIT=OFF \
    -DPCRE2_SUPPORT_LIBREADLINE=OFF
  # Its header declares the functions as imported from a DLL unless told otherwise.
  grep -q -- -DPCRE2_STATIC "$prefix/lib/pkgconfig/libpcre2-8.pc" ||
    sed -i 's/^Cflags:.*/& -DPCRE2_STATIC/' "$prefix"/lib/pkgconfig/libpcre2-*.pc
  echo "windows-deps: pcre2 $(cat "$deps/work/pcre2.version") (installed: $pcre2_want)" >&2
  stamp pcre2 "$pcre2_want"
}

# zziplib: the disk-level (mapped) library the unpacker uses, and the stream one.
build_zziplib() {
  stamp_holds zziplib "$zziplib_stamp" && return 0
  cmake_install zziplib "$zziplib_src" -DZZIPMMAPPED=ON -DZZIPFSEEKO=ON -DZZIPWRAP=OFF -DZZIPSDL=OFF \
    -DZZIPBINS=OFF -DZZIPTEST=OFF -DZZIPDOCS=OFF -DBUILD_TESTS=OFF -DZZIP_COMPAT=OFF -DZZIP_LIBTOOL=OFF \
    -DZZIP_PKGCONFIG=ON -DZZIP_LIBLATEST=OFF
  # Installed with the release in the name; the .pc files name them without.
  local lib
  for lib in zzip zzipmmapped zzipfseeko; do cp "$prefix/lib/lib$lib-0.a" "$prefix/lib/lib$lib.a"; done
  echo "windows-deps: zziplib $(cat "$deps/work/zziplib.version") (installed: $zziplib_want)" >&2
  stamp zziplib "$zziplib_stamp"
}

# libxml2: no iconv (Debian has none for MinGW), so ISO-8859-x built in and the other
# code pages through handlers the module registers; no network, Python, lzma, zlib
# (the module refuses compressed documents itself) or threads (the module runs on the
# host's one thread, and libxml2's per-thread state would need thread storage in the
# module).
build_libxml2() {
  stamp_holds libxml2 "$libxml2_want" && return 0
  cmake_install libxml2 "$libxml2_src" -DLIBXML2_WITH_ICONV=OFF -DLIBXML2_WITH_ISO8859X=ON \
    -DLIBXML2_WITH_ICU=OFF -DLIBXML2_WITH_FTP=OFF -DLIBXML2_WITH_HTTP=OFF -DLIBXML2_WITH_PYTHON=OFF \
    -DLIBXML2_WITH_LZMA=OFF -DLIBXML2_WITH_ZLIB=OFF -DLIBXML2_WITH_THREADS=OFF -DLIBXML2_WITH_MODULES=OFF \
    -DLIBXML2_WITH_PROGRAMS=OFF -DLIBXML2_WITH_TESTS=OFF -DHAVE_PTHREAD_H=0
  echo "windows-deps: libxml2 $(cat "$deps/work/libxml2.version") (installed: $libxml2_want)" >&2
  stamp libxml2 "$libxml2_want"
}

pids=()
for lib in googletest pcre2 zziplib libxml2; do
  "build_$lib" &
  pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
[ "$failed" = 0 ] || { echo "windows-deps: a library failed to build (logs in $deps/work)" >&2; exit 1; }

publish_private_fields
exit 0
