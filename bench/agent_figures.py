#!/usr/bin/env python3
"""The agent interface's figures for bench/run, printed as one JSON object:

    agent_figures.py BUILD SCRIPT

  cxx_steps       Session::step a second, one core, the scripted game's lines (agent_bench;
                  the median of five runs taken in turns with ahead_steps)
  snapshot_us     microseconds per snapshot and per restore along the same game
  restore_us
  processes       the same steps a second with one process per core, all cores, summed
  cores           how many
  python_steps    marrowen.Env.step a second, one core, the same lines
  vector_steps    marrowen.VectorEnv(64).step, env steps a second, one core, each env along the
                  same lines from its own place in them
  vector_random   a random agent over the valid actions through VectorEnv(64): action_masks()
                  of all envs, a draw among each env's valid ones with numpy, and step() of all
                  envs, env steps a second, one core
  vector_threads  VectorEnv(64 x cores, threads=cores).step, env steps a second, all cores
  ahead_steps     marrowen --agent: step requests written ahead through a pipe, a second
  agent_trips     marrowen --agent: one request at a time, waiting for each answer, a second,
  cat_trips       and the same round trips through cat, client and program on one core

BUILD is a Release build with agent_bench, the program and the Python module; SCRIPT is
bench/make_script.py's output (its first three lines answer the title screens).
"""

import json
import os
import subprocess
import sys
import time

build, script_path = sys.argv[1], sys.argv[2]
bench = os.path.join(build, "bench", "agent_bench")
game = os.path.join(build, "marrowen")
with open(script_path) as f:
    script = f.read().split("\n")
name, scrolling, lines = script[1], script[2], [line for line in script[3:]]
if lines and lines[-1] == "":
    lines.pop()


def figure_lines(*arguments):
    output = subprocess.run([bench, *arguments, script_path], check=True,
                            stdout=subprocess.PIPE, text=True).stdout
    return {key: float(value) for key, value in (row.split() for row in output.splitlines())}


def median(values):
    values = sorted(values)
    return values[len(values) // 2]


def best_of(runs, measure):
    return max(measure() for _ in range(runs))


figures = {}
snap = figure_lines("snapshot")
figures["snapshot_us"], figures["restore_us"] = snap["snapshot_us"], snap["restore_us"]


# The Python module, with the interpreter it was built for.
python_code = r"""
import sys, time, marrowen
name, scrolling, lines = sys.argv[1], sys.argv[2], sys.argv[3].split("\n")
env = marrowen.Env(seed=1998, name=name, scrolling=scrolling)
best = 0
for _ in range(3):
    env.reset()
    steps, start = 0, time.perf_counter()
    while time.perf_counter() - start < 1.0:
        for line in lines:
            if env.step(line)[2]:
                env.reset()
        steps += len(lines)
    best = max(best, steps / (time.perf_counter() - start))
print(best)
"""
python = os.environ.get("MARROWEN_BENCH_PYTHON") or sys.executable
environment = dict(os.environ, PYTHONPATH=os.path.join(build, "python"))
figures["python_steps"] = float(subprocess.run(
    [python, "-c", python_code, name, scrolling, "\n".join(lines)], check=True, env=environment,
    stdout=subprocess.PIPE, text=True).stdout)

# The vector env, with an interpreter that has numpy (Debian's), pinned to one core but for the
# threads' figure.
vector_code = r"""
import os, sys, time, marrowen
name, scrolling, lines, cores = sys.argv[1], sys.argv[2], sys.argv[3].split("\n"), int(sys.argv[4])
core = min(os.sched_getaffinity(0))


def rate(n, threads, agent):
    env = marrowen.VectorEnv(n, seed=1998, name=name, scrolling=scrolling, threads=threads)
    env.reset()
    # Env i plays the lines one after another from its own place in them, as the single env
    # plays them from the start. The places are spread evenly over the lines, and those of each
    # thread's share of 64 envs over all of them, not over one stretch (stretches differ in
    # cost: fights, long rooms), so that the threads' figure measures the threads.
    shares = n // 64
    starts = [((i % 64) * shares + i // 64) * len(lines) // n for i in range(n)]
    batches = [tuple(lines[(starts[i] + b) % len(lines)] for i in range(n)) for b in range(512)]
    if agent:
        # A random agent: each env's line drawn uniformly among its valid actions, for all envs
        # at once from their masks; an env with none (it resets at the next step) is given "L".
        import numpy as np
        draw = np.random.default_rng(1).random
        width = len(marrowen.CANDIDATE_ACTIONS)
        lines_of = np.array(marrowen.CANDIDATE_ACTIONS + ("L",), dtype=object)
        row_starts, row_ends = np.arange(n) * width, np.arange(1, n + 1) * width
    best = 0
    for _ in range(3):
        steps, start = 0, time.perf_counter()
        while time.perf_counter() - start < 1.0:
            if agent:
                for _ in range(64):
                    valid = np.flatnonzero(env.action_masks())  # row * width + candidate
                    if valid.size == 0:  # every env resets at this step
                        env.step(["L"] * n)
                        continue
                    ends = valid.searchsorted(row_ends)  # where each env's valid ones end
                    firsts = np.concatenate(([0], ends[:-1]))
                    picks = firsts + ((ends - firsts) * draw(n)).astype(np.intp)
                    chosen = valid.take(picks, mode="clip") - row_starts
                    env.step(lines_of.take(np.where(ends > firsts, chosen, width)))
            else:
                for batch in batches:
                    env.step(batch)
            steps += (64 if agent else len(batches)) * n
        best = max(best, steps / (time.perf_counter() - start))
    return best


all_cores = os.sched_getaffinity(0)
os.sched_setaffinity(0, {core})
one, agent = rate(64, 1, False), rate(64, 1, True)
os.sched_setaffinity(0, all_cores)
print(one, agent, rate(64 * cores, cores, False))
"""
numpy_python = os.environ.get("MARROWEN_BENCH_NUMPY_PYTHON", "/usr/bin/python3")
vector_cores = len(os.sched_getaffinity(0))
(figures["vector_steps"], figures["vector_random"], figures["vector_threads"]) = (
    float(x) for x in subprocess.run(
        [numpy_python, "-c", vector_code, name, scrolling, "\n".join(lines), str(vector_cores)],
        check=True, env=environment, stdout=subprocess.PIPE, text=True).stdout.split())

# Requests written ahead: the scripted game ten times over, each from a reset.
reset = json.dumps({"op": "reset", "seed": 1998, "name": name, "scrolling": scrolling})
steps = [json.dumps({"op": "step", "action": line}) for line in lines]
requests_path = os.path.join(build, "bench-run", "agent-requests.jsonl")
os.makedirs(os.path.dirname(requests_path), exist_ok=True)
with open(requests_path, "w") as f:
    for _ in range(10):
        f.write(reset + "\n" + "\n".join(steps) + "\n")


def ahead():
    with open(requests_path, "rb") as requests:
        start = time.perf_counter()
        subprocess.run([game, "--agent"], stdin=requests, stdout=subprocess.DEVNULL, check=True)
        return 10 * len(steps) / (time.perf_counter() - start)


# The C++ rate and the rate through --agent are compared run by run: on a machine shared with
# other work one core's speed drifts from second to second, so the two are measured in turns and
# the medians of five turns are kept.
cxx_runs, ahead_runs = [], []
for _ in range(5):
    cxx_runs.append(figure_lines("step")["steps_per_second"])
    ahead_runs.append(ahead())
figures["cxx_steps"], figures["ahead_steps"] = median(cxx_runs), median(ahead_runs)

cores = len(os.sched_getaffinity(0))
runs = [subprocess.Popen([bench, "step", script_path], stdout=subprocess.PIPE, text=True)
        for _ in range(cores)]
figures["processes"] = sum(float(run.communicate()[0].split()[1]) for run in runs)
figures["cores"] = cores

# Round trips, one at a time: the client and the program share one core.
core = min(os.sched_getaffinity(0))


def round_trips(command, count=20000):
    os.sched_setaffinity(0, {core})
    child = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             preexec_fn=lambda: os.sched_setaffinity(0, {core}))
    child.stdin.write((reset + "\n").encode())
    child.stdin.flush()
    child.stdout.readline()
    requests = [(line + "\n").encode() for line in steps]
    start = time.perf_counter()
    for i in range(count):
        child.stdin.write(requests[i % len(requests)])
        child.stdin.flush()
        child.stdout.readline()
    taken = time.perf_counter() - start
    child.stdin.close()
    child.wait()
    return count / taken


figures["agent_trips"] = best_of(3, lambda: round_trips([game, "--agent"]))
figures["cat_trips"] = best_of(3, lambda: round_trips(["cat"]))
print(json.dumps(figures))
