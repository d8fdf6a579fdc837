# Sourced by the build scripts: compiler cache settings shared by every checkout of the project,
# so a fresh clone in another folder reuses what earlier builds compiled.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
jobs="${JOBS:-$(nproc)}"

# configure_build DIR [cmake options...]
configure_build() {
  local dir="$1"; shift
  mkdir -p "$root/$dir"
  cmake -S "$root" -B "$root/$dir" -G Ninja "$@" > "$root/$dir/configure.log" 2>&1 ||
    { cat "$root/$dir/configure.log"; return 1; }
}

# clang for the sanitizer tree and the fuzz targets (clang 16 compiles the C++20 the client uses;
# clang 14 lacks captured structured bindings).
sanitizer_cxx=clang++ sanitizer_cc=clang
if command -v clang++-16 >/dev/null; then sanitizer_cxx=clang++-16 sanitizer_cc=clang-16; fi

# configure_sanitizer_tree DIR [cmake options...]
# The tree the suite runs under ASan + UBSan and the bounded fuzz stage fuzzes: clang, the client's
# layers instrumented for libFuzzer too, so one build serves both. No precompiled header: clang's
# records the checkout's own paths and times, so the compiler cache could not serve it to another
# clone.
configure_sanitizer_tree() {
  local dir="$1"; shift
  configure_build "$dir" -DCMAKE_BUILD_TYPE=Debug '-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1' '-DCMAKE_C_FLAGS_DEBUG=-O1 -g1' \
    -DCMAKE_CXX_COMPILER="$sanitizer_cxx" -DCMAKE_C_COMPILER="$sanitizer_cc" \
    -DCLIENT_SANITIZE=ON -DCLIENT_FUZZ=ON -DCLIENT_SHARED_LAYERS=ON -DCLIENT_PCH=OFF -DCLIENT_WERROR=ON \
    -DCLIENT_BENCH=OFF "$@"
}

# configure_coverage_tree DIR [cmake options...]
# The coverage build of the fuzz corpora (scripts/fuzz.sh, FUZZ_COVERAGE): the sanitizer tree's
# compiler and optimisation, libFuzzer's edge instrumentation without any sanitizer, so the edges
# counted are the client's own and not the sanitizers' report branches.
configure_coverage_tree() {
  local dir="$1"; shift
  configure_build "$dir" -DCMAKE_BUILD_TYPE=Debug '-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1' '-DCMAKE_C_FLAGS_DEBUG=-O1 -g1' \
    -DCMAKE_CXX_COMPILER="$sanitizer_cxx" -DCMAKE_C_COMPILER="$sanitizer_cc" \
    -DCLIENT_FUZZ=ON -DCLIENT_FUZZ_SANITIZERS= -DCLIENT_PCH=OFF -DCLIENT_WERROR=ON -DCLIENT_BENCH=OFF "$@"
}
