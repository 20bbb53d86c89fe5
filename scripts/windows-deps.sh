#!/usr/bin/env bash
# Cross-builds the libraries of the Windows build from Debian's own source packages into a prefix:
#   scripts/windows-deps.sh <prefix> [library...]
# The libraries named (all of them when none is), with those they build on; the configure step
# names the ones its targets link. Libraries the prefix holds already are kept in it.
# The sources come from `apt-get source`, with a deb-src list made from the machine's own package
# entries, kept apart from the machine's apt configuration (its lists and caches stay untouched).
# The prefix is reused while the source versions, the compiler, this script and the set of
# libraries are unchanged.
# Only static libraries are built, optimised without debug information, and nothing but the
# libraries themselves (no tools, examples, documentation or tests).
set -euo pipefail

prefix=${1:?usage: windows-deps.sh <prefix>}
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)
work="$prefix.work"
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
toolchain="$root/cmake/toolchains/mingw-w64-x86_64.cmake"
host=x86_64-w64-mingw32
jobs=${KELVARA_DEPS_JOBS:-$(nproc)}
shift

# The libraries in build order, the source package of each and what each builds on.
libraries=(zlib minizip libpng libjpeg-turbo freetype libogg libvorbis libtheora pugixml googletest
           benchmark)
declare -A package=([zlib]=zlib [minizip]=zlib [libpng]=libpng1.6 [libjpeg-turbo]=libjpeg-turbo
                    [freetype]=freetype [libogg]=libogg [libvorbis]=libvorbis [libtheora]=libtheora
                    [pugixml]=pugixml [googletest]=googletest [benchmark]=benchmark)
declare -A needs=([minizip]=zlib [libpng]=zlib [freetype]=zlib [libvorbis]=libogg [libtheora]=libogg)
declare -A wanted=()
want() {
    [ -n "${package[$1]:-}" ] || { echo "windows-deps: no library $1 (one of: ${libraries[*]})" >&2; exit 2; }
    wanted[$1]=1
    if [ -n "${needs[$1]:-}" ]; then want "${needs[$1]}"; fi
}
if [ $# -eq 0 ]; then set -- "${libraries[@]}"; fi
for library in "$@"; do want "$library"; done
if [ -f "$prefix/.libraries" ]; then
    while read -r library; do
        if [ -n "${package[$library]:-}" ]; then want "$library"; fi
    done < "$prefix/.libraries"
fi
chosen=()
for library in "${libraries[@]}"; do
    if [ -n "${wanted[$library]:-}" ]; then chosen+=("$library"); fi
done
packages=()
for library in "${chosen[@]}"; do
    case " ${packages[*]} " in *" ${package[$library]} "*) ;; *) packages+=("${package[$library]}") ;; esac
done

# --- The source list ------------------------------------------------------------------------

apt_dir="$work/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/parts" "$apt_dir/cache/archives/partial"
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[ -n "$codename" ] || { echo "windows-deps: no release code name in /etc/os-release" >&2; exit 1; }

# The release's own suites of the machine's entries (the release and its updates). The security
# archive serves no sources, and other vendors' entries have none of these packages.
make_source_list() {
    local file
    {
        for file in /etc/apt/sources.list.d/*.sources; do
            [ -f "$file" ] || continue
            awk -v codename="$codename" '
                function flush() {
                    if (types ~ /(^| )deb( |$)/ && uris != "") {
                        n = split(suites, s, " ")
                        kept = ""
                        for (i = 1; i <= n; i++)
                            if (s[i] == codename || s[i] == codename "-updates")
                                kept = kept (kept == "" ? "" : " ") s[i]
                        if (kept != "") {
                            print "Types: deb-src"
                            print "URIs: " uris
                            print "Suites: " kept
                            print "Components: " components
                            if (signed != "") print "Signed-By: " signed
                            print ""
                        }
                    }
                    types = uris = suites = components = signed = ""
                }
                /^[ \t]*#/ { next }
                /^[ \t]*$/ { flush(); next }
                { key = $1; sub(/:$/, "", key); $1 = ""; sub(/^ +/, "") }
                key == "Types" { types = $0 }
                key == "URIs" { uris = $0 }
                key == "Suites" { suites = $0 }
                key == "Components" { components = $0 }
                key == "Signed-By" { signed = $0 }
                END { flush() }
            ' "$file"
        done
    } > "$apt_dir/parts/kelvara-src.sources"
    {
        for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
            [ -f "$file" ] || continue
            awk -v codename="$codename" '
                $1 == "deb" {
                    options = ""
                    i = 2
                    if ($2 ~ /^\[/) { while ($i !~ /\]$/) { options = options $i " "; i++ }
                                      options = options $i " "; i++ }
                    suite = $(i + 1)
                    if (suite != codename && suite != codename "-updates") next
                    line = "deb-src " options
                    for (j = i; j <= NF; j++) line = line $j (j < NF ? " " : "")
                    print line
                }' "$file"
        done
    } > "$apt_dir/parts/kelvara-src.list"
    if [ ! -s "$apt_dir/parts/kelvara-src.sources" ] && [ ! -s "$apt_dir/parts/kelvara-src.list" ]; then
        echo "windows-deps: no package entry of release $codename to make a source list from" >&2
        exit 1
    fi
}

apt_options=(
    -o "Dir::Etc::sourcelist=/dev/null"
    -o "Dir::Etc::sourceparts=$apt_dir/parts"
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir/cache"
    -o "APT::Get::List-Cleanup=0"
    -o "APT::Sandbox::User=root"
)

make_source_list
if ! apt-get "${apt_options[@]}" -q update > "$work/apt-update.log" 2>&1; then
    cat "$work/apt-update.log" >&2
    if [ -f "$prefix/.stamp" ] && [ -f "$prefix/.libraries" ] &&
       [ -z "$(printf '%s\n' "${chosen[@]}" | grep -vxFf "$prefix/.libraries")" ]; then
        echo "windows-deps: the package lists could not be read; keeping the libraries built before" >&2
        exit 0
    fi
    exit 1
fi

# The exact source versions apt would fetch now, with the compiler and this script, decide
# whether the prefix still holds.
versions=$(apt-get "${apt_options[@]}" source --print-uris "${packages[@]}" 2>/dev/null |
           grep -o "[^/']*\\.dsc'" | tr -d "'" | sort)
[ "$(wc -l <<< "$versions")" -eq ${#packages[@]} ] || {
    echo "windows-deps: not every source package was found:" >&2
    echo "$versions" >&2
    exit 1
}
stamp=$(printf '%s\n%s\n%s\n%s\n' "$versions" "$("$host-g++-posix" --version | head -n 1)" \
        "$(sha256sum "$0" "$toolchain" | cut -d' ' -f1)" "${chosen[*]}")
if [ -f "$prefix/.stamp" ] && [ "$(cat "$prefix/.stamp")" = "$stamp" ]; then
    echo "windows-deps: $prefix is up to date"
    exit 0
fi

# --- The sources ----------------------------------------------------------------------------

echo "windows-deps: building ${chosen[*]} into $prefix"
rm -rf "$prefix" "$work/src" "$work/build"
mkdir -p "$prefix/include" "$prefix/lib/pkgconfig" "$work/src" "$work/build"
(cd "$work/src" && apt-get "${apt_options[@]}" -q source "${packages[@]}" > "$work/apt-source.log" 2>&1) || {
    cat "$work/apt-source.log" >&2
    exit 1
}
source_dir() { # the unpacked tree of a source package
    find "$work/src" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | head -n 1
}

cmake_lib() { # name, source folder, cmake options...
    local name=$1 src=$2
    shift 2
    cmake -S "$src" -B "$work/build/$name" -G Ninja --toolchain "$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF \
        -DKELVARA_WINDOWS_DEPS="$prefix" "$@" > "$work/build/$name.log" 2>&1 &&
    cmake --build "$work/build/$name" -j "$jobs" >> "$work/build/$name.log" 2>&1 &&
    cmake --install "$work/build/$name" >> "$work/build/$name.log" 2>&1 || {
        tail -n 60 "$work/build/$name.log" >&2
        exit 1
    }
}

cc="$host-gcc-posix"
cflags="-O2 -DNDEBUG"
compile_static() { # library file, output folder, flags and sources...
    local lib=$1 out=$2
    shift 2
    local flags=() sources=() arg
    for arg in "$@"; do
        case $arg in -*) flags+=("$arg") ;; *) sources+=("$arg") ;; esac
    done
    mkdir -p "$out"
    local objects=() source
    for source in "${sources[@]}"; do
        objects+=("$out/$(basename "${source%.c}").o")
        "$cc" $cflags "${flags[@]}" -c "$source" -o "${objects[-1]}" &
        if [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; then wait -n; fi
    done
    wait
    local object
    for object in "${objects[@]}"; do [ -f "$object" ] || { echo "windows-deps: $object failed" >&2; exit 1; }; done
    "$host-ar" rcs "$lib" "${objects[@]}"
}

write_pc() { # name, version, libs, requires, cflags
    cat > "$prefix/lib/pkgconfig/$1.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: $1
Description: $1 (static, for the Windows build)
Version: $2
Requires: $4
Libs: -L\${libdir} $3
Cflags: -I\${includedir} $5
EOF
}

# --- zlib and minizip -----------------------------------------------------------------------

build_zlib() {
zlib=$(source_dir zlib)
(cd "$zlib" && compile_static "$prefix/lib/libz.a" "$work/build/zlib" \
    adler32.c compress.c crc32.c deflate.c gzclose.c gzlib.c gzread.c gzwrite.c infback.c \
    inffast.c inflate.c inftrees.c trees.c uncompr.c zutil.c)
cp "$zlib/zlib.h" "$zlib/zconf.h" "$prefix/include/"
zlib_version=$(sed -n 's/^#define ZLIB_VERSION "\(.*\)"/\1/p' "$zlib/zlib.h")
write_pc zlib "$zlib_version" -lz "" ""
}

build_minizip() {
zlib=$(source_dir zlib)
zlib_version=$(sed -n 's/^#define ZLIB_VERSION "\(.*\)"/\1/p' "$zlib/zlib.h")
mkdir -p "$prefix/include/minizip"
(cd "$zlib/contrib/minizip" && compile_static "$prefix/lib/libminizip.a" "$work/build/minizip" \
    -I"$prefix/include" ioapi.c unzip.c zip.c iowin32.c mztools.c)
cp "$zlib/contrib/minizip/"{ioapi,unzip,zip,iowin32,mztools,crypt}.h "$prefix/include/minizip/"
write_pc minizip "$zlib_version" -lminizip zlib "-I\${includedir}/minizip"
}

# --- The CMake-built libraries --------------------------------------------------------------

build_libpng() {
cmake_lib libpng "$(source_dir libpng1.6)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON \
    -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a"
}

build_libjpeg-turbo() {
simd=ON
command -v nasm > /dev/null || simd=OFF # libjpeg-turbo's SIMD code is assembled by nasm
cmake_lib libjpeg-turbo "$(source_dir libjpeg-turbo)" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DWITH_TURBOJPEG=OFF -DWITH_SIMD=$simd -DWITH_JAVA=OFF -DCMAKE_SYSTEM_PROCESSOR=AMD64 \
    -DCMAKE_INSTALL_DOCDIR="$work/unused/doc" -DCMAKE_INSTALL_MANDIR="$work/unused/man" \
    -DCMAKE_INSTALL_BINDIR="$work/unused/bin"
}

build_freetype() {
# On zlib of its own copy its gzip support would define zlib's functions a second time.
cmake_lib freetype "$(source_dir freetype)" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON \
    -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a"
}

build_libogg() { cmake_lib libogg "$(source_dir libogg)" -DINSTALL_DOCS=OFF; }
build_libvorbis() { cmake_lib libvorbis "$(source_dir libvorbis)" -DOGG_ROOT="$prefix"; }
build_pugixml() { cmake_lib pugixml "$(source_dir pugixml)" -DPUGIXML_BUILD_TESTS=OFF; }
build_googletest() { cmake_lib googletest "$(source_dir googletest)" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON; }
build_benchmark() {
benchmark=$(source_dir benchmark)
# Debian's patches keep it from reading its version from git; its packaging passes it in.
cmake_lib benchmark "$benchmark" -DGIT_VERSION="${benchmark##*/benchmark-}" -DBENCHMARK_ENABLE_TESTING=OFF \
    -DBENCHMARK_ENABLE_GTEST_TESTS=OFF -DBENCHMARK_ENABLE_INSTALL=ON -DBENCHMARK_INSTALL_DOCS=OFF \
    -DBENCHMARK_ENABLE_WERROR=OFF
}

# --- libtheora (built from its source list: its configure script predates the toolchain) ----

build_libtheora() {
theora=$(source_dir libtheora)
theora_common=(apiwrapper.c bitpack.c dequant.c fragment.c idct.c info.c internal.c state.c quant.c)
theora_decoder=(decapiwrapper.c decinfo.c decode.c huffdec.c)
theora_encoder=(analyze.c fdct.c encfrag.c encapiwrapper.c encinfo.c encode.c enquant.c huffenc.c
                mathops.c mcenc.c rate.c tokenize.c)
(cd "$theora/lib" &&
 compile_static "$prefix/lib/libtheoradec.a" "$work/build/theoradec" -I"$theora/include" \
     -I"$prefix/include" "${theora_common[@]}" "${theora_decoder[@]}" &&
 compile_static "$prefix/lib/libtheoraenc.a" "$work/build/theoraenc" -I"$theora/include" \
     -I"$prefix/include" "${theora_common[@]}" "${theora_encoder[@]}")
mkdir -p "$prefix/include/theora"
cp "$theora/include/theora/"*.h "$prefix/include/theora/"
theora_version=$(sed -n 's/^AC_INIT(\[libtheora\],\[\([^]]*\)\].*/\1/p' "$theora/configure.ac")
write_pc theoradec "${theora_version:-1.1}" -ltheoradec ogg ""
write_pc theoraenc "${theora_version:-1.1}" -ltheoraenc "theoradec ogg" ""
}

# --- The build ------------------------------------------------------------------------------

for library in "${chosen[@]}"; do
    started=$(date +%s)
    "build_$library"
    echo "windows-deps: $library ($(( $(date +%s) - started )) s)"
done
printf '%s\n' "${chosen[@]}" > "$prefix/.libraries"
echo "$stamp" > "$prefix/.stamp"
rm -rf "$work/src" "$work/build" "$work/unused"
echo "windows-deps: done"
