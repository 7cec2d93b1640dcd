#!/usr/bin/env bash
# Starts the program again and again (offscreen, a demo database in a
# temporary data folder) and ends each run with SIGTERM or SIGINT after a
# random wait, to catch a close by signal that does not end cleanly.
# The wait is counted from the moment the program catches both signals
# (its SigCgt in /proc); before that a signal ends any program by default.
#
#   bench/signal_close_loop.sh [RUNS] [MAX_WAIT_MS] [EXECUTABLE]
#
# RUNS defaults to 100 per signal, MAX_WAIT_MS to 2500, EXECUTABLE to
# build/bin/halvora2. Prints one line per failed run and a summary; exits 1
# when any run did not exit with 0 or did not save its settings file.
set -uo pipefail
# Job control: without it background jobs start with SIGINT ignored.
set -m

root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-100}
max_wait=${2:-2500}
exe=${3:-$root/build/bin/halvora2}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data="$work/data"
mkdir -p "$data"
HALVORA2_DATA_DIR="$data" "$exe" --create-database "$data/HALVORA2.FDB" --demo >/dev/null || exit 1

total=0
failed=0
declare -A codes=()
for sig in TERM INT; do
  for ((i = 1; i <= runs; i++)); do
    rm -f "$data/Halvora2.ini"
    wait_ms=$((RANDOM % max_wait))
    HALVORA2_DATA_DIR="$data" QT_QPA_PLATFORM=offscreen "$exe" >"$work/out" 2>&1 &
    pid=$!
    caught=0
    for ((t = 0; t < 200; t++)); do
      mask=$(awk '/^SigCgt:/ { print $2 }' "/proc/$pid/status" 2>/dev/null)
      # SIGINT is bit 1, SIGTERM bit 14.
      if [ -n "$mask" ] && (( (16#$mask & 0x4002) == 0x4002 )); then
        caught=1
        break
      fi
      sleep 0.01
    done
    [ "$caught" = 1 ] || echo "run $i: the program did not catch the signals within 2 s"
    sleep "$(printf '%d.%03d' $((wait_ms / 1000)) $((wait_ms % 1000)))"
    kill -s "$sig" "$pid" 2>/dev/null
    # A program that does not end within 20 s counts as hung.
    for ((t = 0; t < 200; t++)); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
      kill -s KILL "$pid"
      wait "$pid" 2>/dev/null
      code=hung
    else
      wait "$pid"
      code=$?
    fi
    total=$((total + 1))
    codes[$code]=$(( ${codes[$code]:-0} + 1 ))
    if [ "$code" != 0 ] || [ ! -s "$data/Halvora2.ini" ]; then
      failed=$((failed + 1))
      echo "SIG$sig after ${wait_ms} ms: exit $code$([ -s "$data/Halvora2.ini" ] || echo ', no settings file')"
    fi
  done
done

summary="runs $total, failed $failed, exit codes:"
for code in "${!codes[@]}"; do
  summary+=" $code×${codes[$code]}"
done
echo "$summary"
[ "$failed" -eq 0 ]
