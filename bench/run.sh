#!/usr/bin/env bash
# Builds the Release program and prints three figures, each measured side by
# side with its floor in one run:
#   1. throughput: a scripted session of 100,000 menu items, file to file,
#      against dd copying the same output bytes (target: at most 2x);
#   2. start-up: the session "0" against a C program that writes the same
#      bytes with one write, the median of paired runs (target: at most
#      1.15x);
#   3. memory: peak resident memory for one line of a gigabyte of digits and
#      one of a gigabyte of junk, against the session "0" (target: within 1 MiB).
# Needs hyperfine, GNU time (/usr/bin/time), cc and python3.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cmake -S "$top" -B "$top/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_TESTING=OFF -DMIROKANTE_WINDOWS=OFF >/dev/null
cmake --build "$top/build-bench" >/dev/null
program="$top/build-bench/mirokante"

ratio() { python3 "$top/bench/ratio.py" "$1"; }

echo "== 1. throughput: 100,000 menu items, file to file"
python3 "$top/bench/make_session.py" 100000 >"$work/session.txt"
"$program" <"$work/session.txt" >"$work/expected.out"
"$program" <"$work/session.txt" | cmp - "$work/expected.out"  # the same bytes every run
echo "output: $(stat -c %s "$work/expected.out") bytes"
# Each run writes a new file: overwriting the last one would time the
# truncation of 70 MB as well.
hyperfine --style basic --warmup 3 --min-runs 20 --export-json "$work/throughput.json" \
  --prepare "rm -f '$work/program.out' '$work/copy.out'" \
  -n mirokante "'$program' <'$work/session.txt' >'$work/program.out'" \
  -n "dd bs=64K" "dd if='$work/expected.out' of='$work/copy.out' bs=64K status=none" >/dev/null
echo "throughput: $(ratio "$work/throughput.json") (target at most 2x)"

echo "== 2. start-up: the session 0"
# hyperfine gives the commands no input; at the end of input the program
# writes exactly what the session 0 writes.
printf '0\n' >"$work/zero.txt"
"$program" <"$work/zero.txt" >"$work/zero.out"
"$program" </dev/null | cmp - "$work/zero.out"
python3 - "$work/zero.out" "$work/write_once.c" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
body = ",".join(str(b) for b in data)
open(sys.argv[2], "w").write(
    "#include <unistd.h>\nstatic const unsigned char bytes[] = {%s};\n"
    "int main(void) { return write(1, bytes, sizeof bytes) == sizeof bytes ? 0 : 1; }\n" % body)
PY
cc -O2 -o "$work/write_once" "$work/write_once.c"
echo "linked: $(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')"
echo "start-up: $(python3 "$top/bench/paired_startup.py" 1000 "$program" "$work/write_once") (target at most 1.15x)"

echo "== 3. memory: a gigabyte on one line"
peak_kib() {  # peak resident memory of the program, fed by the given command
  { "$@" | /usr/bin/time -f %M -o "$work/peak" "$program" >/dev/null; } && cat "$work/peak"
}
gigabyte_of() { printf '1\n'; head -c 1073741824 /dev/zero | tr '\0' "$1"; printf '\n0\n'; }
baseline=$(peak_kib printf '0\n')
digits=$(peak_kib gigabyte_of 9)
junk=$(peak_kib gigabyte_of x)
echo "peak resident: session 0 ${baseline} KiB, digits ${digits} KiB, junk ${junk} KiB"
printf "memory: digits %+d KiB, junk %+d KiB against the session 0 (target within 1024 KiB)\n" \
  $((digits - baseline)) $((junk - baseline))
