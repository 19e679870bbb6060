#!/usr/bin/env python3
"""Where a build's time went: sums the step durations of a .ninja_log by
target and by kind of step (compile, link, other).

  tools/ninjalog.py build/test/.ninja_log [--top N]

Durations are wall time per step and grow with the machine's load: compare
sums of builds made at the same load, and time the build (/usr/bin/time) for
its CPU time.
"""
import argparse
import collections
import os
import re
import sys

OBJECT = re.compile(r"(?:^|/)CMakeFiles/([^/]+)\.dir/")


def read_steps(path):
    """The last run of every output, as (start, end, output) in ms.

    A log keeps the latest line per output across every run of ninja in its
    build folder (ninja compacts it now and then, out of order), each timed
    from its own run's start: a build stopped and resumed counts each step
    once, but its span is no wall time.
    """
    steps = {}
    with open(path) as log:
        first = log.readline()
        if not first.startswith("# ninja log v"):
            sys.exit(f"{path}: not a ninja log")
        for line in log:
            fields = line.rstrip("\n").split("\t")
            if len(fields) != 5:
                continue
            steps[fields[3]] = (int(fields[0]), int(fields[1]), fields[3])
    # One command can write several outputs: count it once.
    unique = {}
    for start, end, output in steps.values():
        unique.setdefault((start, end), output)
    return [(s, e, o) for (s, e), o in unique.items()]


def classify(output):
    match = OBJECT.search(output)
    if match and output.endswith(".o"):
        return match.group(1), "compile"
    name = os.path.basename(output)
    for pattern in (r"^lib(.+)\.a$", r"^lib(.+)\.so(\.[0-9.]+)?$"):
        lib = re.match(pattern, name)
        if lib:
            return lib.group(1), "link"
    # Programs have no suffix; the data build's outputs lie below data/.
    if "." not in name and not output.startswith("data/"):
        return name, "link"
    return "(other)", "other"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("log")
    parser.add_argument("--top", type=int, default=25)
    args = parser.parse_args()

    steps = read_steps(args.log)
    if not steps:
        sys.exit("no steps in the log")
    by_target = collections.defaultdict(lambda: collections.Counter())
    by_kind = collections.Counter()
    count = collections.Counter()
    for start, end, output in steps:
        target, kind = classify(output)
        seconds = (end - start) / 1000.0
        by_target[target][kind] += seconds
        by_target[target]["steps"] += 1
        by_kind[kind] += seconds
        count[kind] += 1

    total = sum(by_kind.values())
    span = (max(e for _, e, _ in steps) - min(s for s, _, _ in steps)) / 1000.0
    print(f"steps {len(steps)}  sum {total:,.0f} s ({total / 60:.1f} min)  span {span:,.0f} s (the wall time of one uninterrupted run)")
    for kind, seconds in by_kind.most_common():
        print(f"  {kind:8} {count[kind]:5} steps {seconds:9,.0f} s")
    print(f"\n{'target':32} {'steps':>5} {'compile':>9} {'link':>7} {'total':>9}")
    rows = sorted(by_target.items(), key=lambda item: -sum(v for k, v in item[1].items() if k != "steps"))
    for target, c in rows[: args.top]:
        t = sum(v for k, v in c.items() if k != "steps")
        print(f"{target:32} {c['steps']:5} {c['compile']:9,.0f} {c['link']:7,.0f} {t:9,.0f}")
    folders = collections.Counter()
    for target, c in by_target.items():
        folder = "tests" if target.startswith("test_") else "fuzz" if target.startswith("fuzz_") else \
            "game" if target.startswith("game") or target == "editor" else target
        folders[folder] += sum(v for k, v in c.items() if k != "steps")
    print("\nby group: " + ", ".join(f"{f} {s:,.0f} s" for f, s in folders.most_common(10)))


if __name__ == "__main__":
    main()
