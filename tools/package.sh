#!/usr/bin/env bash
# Builds the Debian package in a Release build folder of its own (the first
# argument, default build-package) with Debian's hardening flags, and prints
# the path of the .deb. Run by `make package` and by the package test.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$here")
build=$(realpath -m "${1:-$source_dir/build-package}")
jobs=${JOBS:-$(nproc)}
# dpkg-buildflags maps the current folder to "." in debugging paths: the sources.
cd "$source_dir"

# dpkg-buildflags: the compiler and linker flags Debian builds its own
# packages with, all hardening on (fortify, stack protector, read-only
# relocations bound at start).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# Given on the command line, not through CFLAGS and kin, which CMake reads
# only when it first configures a folder.
cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  "-DCMAKE_C_FLAGS=$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)" \
  -DARDELON_TESTS=OFF -DARDELON_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs"
(cd "$build" && cpack -G DEB >/dev/null)
version=$("$build/ardelon-get" --version | awk '{print $2}')
deb="$build/ardelon_${version}_$(dpkg --print-architecture).deb"
[[ -f "$deb" ]] || { echo "error: cpack made no $deb" >&2; exit 1; }
echo "$deb"
