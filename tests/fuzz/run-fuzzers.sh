#!/usr/bin/env bash
# Runs every fuzz target of a fuzzing build (or the TARGETs named) for a
# number of seconds, each on a copy of its seed corpus in a temporary folder,
# so that new units never land in the source tree, and with its dictionary
# (NAME.dict here) when it has one. Crash, leak and time-out inputs go to
# BUILD/fuzz-artifacts/, each run's output to BUILD/fuzz-logs/. Fails when any
# target fails.
#
#   tests/fuzz/run-fuzzers.sh BUILD SECONDS [TARGET...]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: run-fuzzers.sh BUILD SECONDS [TARGET...]}" && pwd)
seconds=${2:?usage: run-fuzzers.sh BUILD SECONDS [TARGET...]}
shift 2
targets=("$@")
# Without names, every target the build made: CMake writes their list.
if [[ ${#targets[@]} -eq 0 ]]; then
  mapfile -t targets <"$build/tests/fuzz/fuzz-targets.txt" || exit 1
fi
[[ ${#targets[@]} -gt 0 ]] || { echo "fuzz: no targets to run"; exit 1; }

# Inputs stay small so that no single run can take long; one that takes
# more than 10 seconds counts as a hang.
options=(-max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$build/fuzz-artifacts" "$build/fuzz-logs"

passed=0
failed=0
for target in "${targets[@]}"; do
  name=${target#fuzz_}
  log="$build/fuzz-logs/$target.log"
  mkdir -p "$work/$name"
  cp -R "$here/corpus/$name/." "$work/$name/"
  dict=()
  [[ -f "$here/$name.dict" ]] && dict=(-dict="$here/$name.dict")
  "$build/tests/fuzz/$target" "${options[@]}" "${dict[@]}" -artifact_prefix="$build/fuzz-artifacts/$target-" \
    "$work/$name" >"$log" 2>&1
  status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -1)
  if [[ $status -eq 0 ]]; then
    passed=$((passed + 1))
    echo "fuzz $target: ${runs:-?} runs in ${seconds}s, ${coverage:-cov: ?}, nothing found"
  else
    failed=$((failed + 1))
    echo "fuzz $target: FAILED (exit status $status); the input is in $build/fuzz-artifacts/, the log follows"
    tail -n 60 "$log"
  fi
done
echo "fuzz: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
