#!/usr/bin/env python3
"""Replays the recorded games in this folder through the built program and compares every byte.

Each game is NAME.in: its first line holds the program's options, the rest is what is typed. Beside
it stand NAME.out (everything the program wrote to standard output), NAME.scores (the high-score
file the game leaves, when it leaves one), NAME.scores-before (a high-score file present when the
game starts, when there is one) and NAME.status (the exit status, when it is not 0).

The date in the high-score entries is today's date, so "[MM-DD-YY" (cut as the date was) is written
in place of it on both sides of the comparison.

  replay.py --binary PATH [--wrapper CMD] [--record] [NAME...]
"""
import argparse
import difflib
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
# The date tag, whole in the file and the entry name, or cut short where the table cuts the name.
DATE = re.compile(rb"(?<!\x1b)\[\d[\d-]{0,7}")
SCORES = "MARROWEN.TXT"


def normalise(data):
    return DATE.sub(lambda m: b"[MM-DD-YY"[: len(m.group(0))], data)


def play(binary, wrapper, name):
    with open(os.path.join(HERE, name + ".in"), "rb") as f:
        first, _, typed = f.read().partition(b"\n")
    arguments = shlex.split(first.decode())
    directory = tempfile.mkdtemp(prefix="marrowen-golden-")
    try:
        before = os.path.join(HERE, name + ".scores-before")
        if os.path.exists(before):
            shutil.copyfile(before, os.path.join(directory, SCORES))
        environment = {k: v for k, v in os.environ.items() if k != "NO_COLOR"}
        environment["TERM"] = "xterm"
        run = subprocess.run(wrapper + [os.path.abspath(binary)] + arguments, input=typed, cwd=directory,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=environment,
                             timeout=120)
        scores_path = os.path.join(directory, SCORES)
        scores = None
        if os.path.exists(scores_path):
            with open(scores_path, "rb") as f:
                scores = normalise(f.read())
        left = sorted(set(os.listdir(directory)) - {SCORES})
        return normalise(run.stdout), scores, run.returncode, run.stderr, left
    finally:
        shutil.rmtree(directory, ignore_errors=True)


def read_or_none(path):
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        return f.read()


def show_difference(what, expected, actual):
    expected_rows = (expected or b"").decode("utf-8", "replace").splitlines(keepends=True)
    actual_rows = (actual or b"").decode("utf-8", "replace").splitlines(keepends=True)
    diff = list(difflib.unified_diff(expected_rows, actual_rows, "expected " + what,
                                     "actual " + what, n=3))
    sys.stdout.write("".join(repr_row(row) for row in diff[:60]))
    if len(diff) > 60:
        print("... (%d more diff rows)" % (len(diff) - 60))


def repr_row(row):
    # Escape bytes and carriage returns stay visible in the diff.
    body = row.rstrip("\n")
    if any(ord(c) < 32 and c != "\t" for c in body):
        body = body[0] + repr(body[1:])[1:-1]
    return body + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True)
    parser.add_argument("--wrapper", default="", help="a command to run the program under")
    parser.add_argument("--record", action="store_true", help="write the results as expected")
    parser.add_argument("names", nargs="*")
    options = parser.parse_args()
    # The games here, and the recorded agent sessions in agent/ (requests in, answers out).
    names = options.names or (sorted(n[:-3] for n in os.listdir(HERE) if n.endswith(".in")) +
                              sorted("agent/" + n[:-3] for n in os.listdir(os.path.join(HERE, "agent"))
                                     if n.endswith(".in")))
    wrapper = shlex.split(options.wrapper)
    failed = 0
    for name in names:
        out, scores, status, err, left = play(options.binary, wrapper, name)
        base = os.path.join(HERE, name)
        if options.record:
            with open(base + ".out", "wb") as f:
                f.write(out)
            if scores is None:
                if os.path.exists(base + ".scores"):
                    os.remove(base + ".scores")
            else:
                with open(base + ".scores", "wb") as f:
                    f.write(scores)
            if status == 0:
                if os.path.exists(base + ".status"):
                    os.remove(base + ".status")
            else:
                with open(base + ".status", "w") as f:
                    f.write("%d\n" % status)
            print("recorded %s (status %d, %d bytes)" % (name, status, len(out)))
            continue
        problems = []
        expected_out = read_or_none(base + ".out")
        if expected_out != out:
            problems.append(("output", expected_out, out))
        expected_scores = read_or_none(base + ".scores")
        if expected_scores != scores:
            problems.append(("high-score file", expected_scores, scores))
        expected_status = int((read_or_none(base + ".status") or b"0").strip())
        if expected_status != status:
            problems.append(("exit status", b"%d\n" % expected_status, b"%d\n" % status))
        if left:
            problems.append(("files left beside the high-score file", b"", 
                             ("\n".join(left) + "\n").encode()))
        if problems:
            failed += 1
            print("FAIL %s" % name)
            for what, expected, actual in problems:
                show_difference(what, expected, actual)
            if err:
                print("standard error:\n" + err.decode("utf-8", "replace"))
        else:
            print("ok   %s" % name)
    if not options.record:
        print("%d passed, %d failed" % (len(names) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
