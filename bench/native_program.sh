# Sourced by the native benches: takes --native PATH off the arguments, or
# builds a Release zorvane-file (no sanitizers) in BENCH_BUILD; sets
# $native to the program and $args to the remaining arguments.
build="${BENCH_BUILD:-build/bench}"
native=""
args=()
while (($#)); do
  if [[ "$1" == --native ]]; then native="$2"; shift 2; else args+=("$1"); shift; fi
done
if [[ -z "$native" ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORVANE_SANITIZE=OFF >/dev/null
  cmake --build "$build" --target zorvane-file -j2 >/dev/null
  native="$build/cli/zorvane-file"
fi
