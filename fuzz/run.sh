#!/usr/bin/env bash
# Builds the readers' libFuzzer harnesses with clang (build/fuzz) and runs
# each for SECONDS (default 180), two at a time:
#
#   fuzz/run.sh [SECONDS] [HARNESS...]
#
# Seeds come from the packed sample data of the test build; new corpus
# entries stay in build/fuzz/corpus/NAME, faults in build/fuzz/crashes/NAME.
# An input that takes over a second (a save: twenty, a picture for the
# importer: five) or 2 GB is a fault as well. ZK3_FUZZ_RUNS ends a harness
# after that many executions when it comes before SECONDS. Prints per harness
# the executions, the executions a second, the coverage and the faults with
# their inputs; exits with 1 when any harness found one.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/deps.sh
zk3_install_dependencies

seconds=${1:-180}
shift || true
root=$(pwd)
if [ "$#" -gt 0 ]; then
    names=("$@")
else
    names=()
    for src in fuzz/harnesses/*.cpp; do
        names+=("$(basename "$src" .cpp)")
    done
fi
parallel=${ZK3_FUZZ_PARALLEL:-2}
runs=()
[ -n "${ZK3_FUZZ_RUNS:-}" ] && runs=(-runs="$ZK3_FUZZ_RUNS")
jobs=${ZK3_FUZZ_BUILD_JOBS:-3}

# The test build packs the sample data and writes each harness's seeds.
cmake --preset test >/dev/null
cmake --build --preset test -j "$jobs" --target gamedata sampledocuments "${names[@]/#/fuzz_check_}"

out=build/fuzz
sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=undefined"
cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Fuzz \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS_FUZZ="-O1 -gline-tables-only -fno-omit-frame-pointer -fsanitize=fuzzer-no-link $sanitizers" \
    -DCMAKE_C_FLAGS_FUZZ="-O1 -gline-tables-only -fno-omit-frame-pointer -fsanitize=fuzzer-no-link $sanitizers" \
    -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" -DCMAKE_SHARED_LINKER_FLAGS="$sanitizers" \
    -DBUILD_TESTING=OFF -DZK3_BENCHMARKS=OFF -DZK3_FUZZ=ON \
    -DZK3_FUZZ_DATA_DIR="$root/build/test/data" >/dev/null
cmake --build "$out" -j "$jobs" --target "${names[@]/#/fuzz_}"

run_one() {
    local name=$1
    local seeds=$out/seeds/$name corpus=$out/corpus/$name crashes=$out/crashes/$name
    mkdir -p "$corpus" "$crashes" "$out/logs"
    touch "$out/logs/$name.log.start"
    rm -rf "$seeds"
    build/test/fuzz/fuzz_check_"$name" --write-seeds "$seeds" >"$out/logs/$name.seeds.log" 2>&1
    local saved=()
    [ -d fuzz/corpus/"$name" ] && saved=(fuzz/corpus/"$name")
    # A save is read into a whole new game, built from the text files first:
    # that takes seconds in this build, not a hang.
    local timeout=1
    [ "$name" = savegame ] && timeout=20
    # The importer takes pictures up to 4096 by 4096: filling one takes over
    # a second with the sanitizers.
    [[ "$name" = briefimp_* ]] && timeout=5
    # The editor lives on from input to input, so nearly every input ends
    # with more allocations than frees, and libFuzzer would run each one
    # twice to look for a leak. The leak check at each job's end stays.
    local leaks=()
    [ "$name" = savegame ] && leaks=(-detect_leaks=0)
    local dict=()
    [ -f fuzz/dict/"$name".dict ] && dict=(-dict=fuzz/dict/"$name".dict)
    # Fork mode goes on after a fault, so one fault does not end the run.
    # A child whose time-out report interrupts the sanitizer's allocator
    # waits for that allocator forever: the run ends a little after its time
    # whatever its children do (timeout signals the whole process group).
    timeout -s KILL $((seconds + 120)) "$out"/fuzz/fuzz_"$name" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
        -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=2048 -max_len=262144 \
        -artifact_prefix="$crashes/" "${leaks[@]}" "${dict[@]}" "${runs[@]}" \
        "$corpus" "$seeds" "${saved[@]}" >"$out/logs/$name.log" 2>&1 || true
}

running=0
for name in "${names[@]}"; do
    run_one "$name" &
    running=$((running + 1))
    if [ "$running" -ge "$parallel" ]; then
        wait -n || true
        running=$((running - 1))
    fi
done
wait

faults=0
printf '%-14s %12s %8s %8s %8s %8s  %s\n' harness executions exec/s cov ft corpus faults
for name in "${names[@]}"; do
    log=$out/logs/$name.log
    last=$(grep -E '^#[0-9]+' "$log" | tail -1 || true)
    runs=$(sed -nE 's/^#([0-9]+).*/\1/p' <<<"$last")
    cov=$(sed -nE 's/.* cov: ([0-9]+).*/\1/p' <<<"$last")
    ft=$(sed -nE 's/.* ft: ([0-9]+).*/\1/p' <<<"$last")
    corp=$(sed -nE 's/.* corp: ([0-9]+).*/\1/p' <<<"$last")
    # Over the whole run: the log's own figure is the last job's alone.
    time=$(sed -nE 's/.* time: ([0-9]+)s.*/\1/p' <<<"$last")
    rate=$( [ -n "$runs" ] && [ "${time:-0}" -gt 0 ] && echo $((runs / time)) || true)
    found=$(find "$out/crashes/$name" -type f -newer "$log.start" 2>/dev/null | sort || true)
    printf '%-14s %12s %8s %8s %8s %8s  %s\n' "$name" "${runs:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}" \
        "$( [ -n "$found" ] && echo "$(wc -l <<<"$found") (see $log)" || echo none)"
    if [ -n "$found" ]; then
        faults=1
        sed 's/^/    /' <<<"$found"
    fi
done
exit $faults
