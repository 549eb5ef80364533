#!/usr/bin/env python3
"""Times two programs in pairs, each run of one beside a run of the other in
turn (the order swapped every pair), with no input and output to /dev/null,
and prints the median time of each and the median of the pairs' ratios:
    paired_startup.py RUNS PROGRAM FLOOR
Pairs cancel what the machine does meanwhile, which a mean over one
program's runs and then the other's does not."""
import os
import statistics
import sys
import time


def run_once(program, null):
    started = time.perf_counter_ns()
    pid = os.posix_spawn(program, [program], {}, file_actions=[
        (os.POSIX_SPAWN_DUP2, null, 0), (os.POSIX_SPAWN_DUP2, null, 1)])
    os.waitpid(pid, 0)
    return time.perf_counter_ns() - started


def main():
    runs, program, floor = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    null = os.open(os.devnull, os.O_RDWR)
    for _ in range(20):  # warm the caches
        run_once(program, null)
        run_once(floor, null)
    program_times, floor_times, ratios = [], [], []
    for pair in range(runs):
        if pair % 2:
            floor_time, program_time = run_once(floor, null), run_once(program, null)
        else:
            program_time, floor_time = run_once(program, null), run_once(floor, null)
        program_times.append(program_time)
        floor_times.append(floor_time)
        ratios.append(program_time / floor_time)
    print(f"{statistics.median(program_times) / 1e6:.2f} ms against "
          f"{statistics.median(floor_times) / 1e6:.2f} ms: {statistics.median(ratios):.2f}x "
          f"(median of {runs} pairs)")


if __name__ == "__main__":
    main()
