# Sourced by scripts/test and scripts/fuzz, from the checkout's root: the
# environment their builds and runs have, the same on every machine, so that
# their verdict follows the code and the repository's files alone and not
# the caller's variables or limits.

# The locale: Qt sets itself up after it, and so a test's outcome and a fuzz
# target's coverage could follow it.
export LC_ALL=C.UTF-8
unset LANG LANGUAGE

# Nothing of the caller's reaches a compile or a link. CMake reads these at
# the first configure of a build folder and keeps them in its cache; the
# configure below also overwrites what an earlier configure kept.
unset CC CXX CFLAGS CXXFLAGS CPPFLAGS LDFLAGS \
      CMAKE_TOOLCHAIN_FILE CMAKE_BUILD_TYPE CMAKE_CONFIGURATION_TYPES \
      CMAKE_GENERATOR CMAKE_GENERATOR_INSTANCE CMAKE_GENERATOR_PLATFORM CMAKE_GENERATOR_TOOLSET \
      CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER CMAKE_C_LINKER_LAUNCHER CMAKE_CXX_LINKER_LAUNCHER

# Qt's and Qt Test's own variables (a style, a scale, logging rules, a
# function time-out) change what the programs under test do; the scripts set
# those they need.
while IFS= read -r name; do
  unset "$name"
done < <(compgen -e | grep -E '^(QT|QTEST)_' || true)

# The stack a program may grow to: a deep recursion fails under one limit and
# passes under another. Anyone may set the soft limit up to the hard one.
yk_stack_kib=8192
if ! ulimit -S -s "$yk_stack_kib" 2>/dev/null; then
  echo "$0: cannot set the stack limit to $yk_stack_kib KiB (the hard limit here is $(ulimit -H -s));" \
       "the builds and tests run with that limit, raise the hard limit to run them" >&2
  exit 1
fi

# yk_configure BUILD COMPILER LAUNCHER OPTION...: configures the build folder
# BUILD with Ninja, the compiler COMPILER (a path) and the compiler launcher
# LAUNCHER (a path, or empty for none), no compile or link flags but those of
# the project and the OPTIONs. A cache made with another compiler, generator
# or toolchain file is started afresh: CMake would otherwise start it afresh
# itself and drop the options given.
yk_configure() {
  local build=$1 compiler=$2 launcher=$3 cache=$1/CMakeCache.txt
  shift 3
  if [ -f "$cache" ] && { [ "$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$cache")" != "$compiler" ] ||
                          [ "$(sed -n 's/^CMAKE_GENERATOR:[A-Z]*=//p' "$cache")" != Ninja ] ||
                          [ -n "$(sed -n 's/^CMAKE_TOOLCHAIN_FILE:[A-Z]*=//p' "$cache")" ]; }; then
    echo "$build was configured with another compiler, generator or toolchain file: starting it afresh" >&2
    rm -rf "$cache" "$build/CMakeFiles"
  fi
  cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" \
        -DCMAKE_CXX_FLAGS= -DCMAKE_EXE_LINKER_FLAGS= -DCMAKE_SHARED_LINKER_FLAGS= -DCMAKE_MODULE_LINKER_FLAGS= \
        -DCMAKE_STATIC_LINKER_FLAGS= "$@" >/dev/null
}
