#!/usr/bin/python3
"""Plays episodes of Marrowen on a Dask cluster, each task a few episodes in a worker process of
its own, and prints what they reached; with --check it plays them again here, one after another,
and checks that the cluster's results are the same.

    PYTHONPATH=build/python /usr/bin/python3 examples/cluster/play_on_dask.py --workers 4

starts a cluster of that many worker processes on this machine. On many machines the same code
runs against a running scheduler, given its address:

    PYTHONPATH=build/python /usr/bin/python3 examples/cluster/play_on_dask.py \\
        --scheduler tcp://10.0.0.5:8786

Each episode is the Python module's plain interface, `reset(seed=...)`, `valid_actions()` and
`step()`: the episode of seed S is reset with S and takes, at each step, one of the valid
actions but QUIT, picked by a generator of its own seeded with S. The same seeds therefore give
the same episodes on any number of workers and machines. Needs Debian's python3-distributed
(for /usr/bin/python3) and the module `marrowen` importable by every worker.
"""

import argparse
import json
import sys

MASK = (1 << 64) - 1


def play_episodes(seeds, steps):
    """The episodes of `seeds`, each cut short after `steps` steps; runs in a worker."""
    import marrowen  # imported where the task runs: each worker has its own module

    results = []
    env = marrowen.Env()
    for seed in seeds:
        _, info = env.reset(seed=seed)
        state = seed & MASK  # a 64-bit linear congruential generator seeded with the episode's
        reward = 0.0
        taken = 0
        ended = False
        while not ended and taken < steps:
            actions = [a for a in env.valid_actions() if a != "QUIT"]
            state = (state * 6364136223846793005 + 1442695040888963407) & MASK
            _, gained, terminated, truncated, info = env.step(actions[(state >> 33) % len(actions)])
            reward += gained
            taken += 1
            ended = terminated or truncated
        results.append({"seed": seed, "game_seed": info.get("seed"), "steps": taken,
                        "reward": reward, "points": info["points"], "level": info["level"],
                        "won": bool(info["won"]), "died": bool(info["died"])})
    return results


def whole_number(least):
    def parse(text):
        try:
            value = int(text)
        except ValueError:
            raise argparse.ArgumentTypeError(f"needs a whole number, not {text!r}") from None
        if value < least:
            raise argparse.ArgumentTypeError(
                f"needs a whole number of {least} or more, not {value}")
        return value
    return parse


def arguments_of(argv):
    parser = argparse.ArgumentParser(
        description=__doc__.split("\n\n")[0].replace("\n", " "),
        epilog="Without --scheduler a cluster of --workers processes is started on this machine "
               "(on 127.0.0.1) and stopped at the end. With it, the workers are the scheduler's: "
               "start it with `dask-scheduler` on one machine and `dask-worker tcp://HOST:8786` "
               "on each of the others, every one with the same version of the module marrowen.")
    parser.add_argument("--scheduler", metavar="ADDRESS",
                        help="the address of a running scheduler, such as tcp://10.0.0.5:8786 "
                             "(default: start a cluster here)")
    parser.add_argument("--workers", type=whole_number(1), default=2,
                        help="worker processes of the cluster started here (default: %(default)s)")
    parser.add_argument("--episodes", type=whole_number(1), default=64,
                        help="episodes to play (default: %(default)s)")
    parser.add_argument("--seed", type=whole_number(0), default=1,
                        help="the seed of the first episode; the others follow it "
                             "(default: %(default)s)")
    parser.add_argument("--steps", type=whole_number(1), default=500,
                        help="steps after which an episode is cut short (default: %(default)s)")
    parser.add_argument("--per-task", type=whole_number(1), default=8,
                        help="episodes that one task plays (default: %(default)s)")
    parser.add_argument("--results", metavar="FILE",
                        help="write each episode's result to FILE, one JSON object a line")
    parser.add_argument("--check", action="store_true",
                        help="also play the episodes here, one after another, and exit 1 when "
                             "the results differ from the cluster's")
    return parser.parse_args(argv)


def main(argv=None):
    arguments = arguments_of(argv)
    try:
        from dask.distributed import Client, LocalCluster
    except ImportError:
        sys.exit("play_on_dask.py: no Dask here (Debian: apt-get install python3-distributed, "
                 "then run this with /usr/bin/python3)")
    try:
        import marrowen  # noqa: F401  (found here, so the error is plain before any worker starts)
    except ImportError:
        sys.exit("play_on_dask.py: no module marrowen (PYTHONPATH=build/python after a build, or "
                 "the pip route of docs/AGENTS.md)")

    seeds = list(range(arguments.seed, arguments.seed + arguments.episodes))
    batches = [seeds[i:i + arguments.per_task] for i in range(0, len(seeds), arguments.per_task)]
    if arguments.scheduler:
        cluster = None
        client = Client(arguments.scheduler)
    else:
        cluster = LocalCluster(n_workers=arguments.workers, threads_per_worker=1, processes=True,
                               host="127.0.0.1", dashboard_address=None)
        client = Client(cluster)
    try:
        workers = len(client.scheduler_info()["workers"])
        futures = client.map(play_episodes, batches, steps=arguments.steps)
        results = [result for batch in client.gather(futures) for result in batch]
        # The workers that hold the tasks' results, which are those that ran them.
        used = len({w for holders in client.who_has(futures).values() for w in holders})
    finally:
        client.close()
        if cluster is not None:
            cluster.close()

    if arguments.results:
        with open(arguments.results, "w", encoding="utf-8") as out:
            for result in results:
                out.write(json.dumps(result) + "\n")
    count = len(results)
    print("episodes %d in %d tasks on %d of %d workers: mean points %.1f, mean level %.2f, "
          "wins %d, deaths %d"
          % (count, len(batches), used, workers, sum(r["points"] for r in results) / count,
             sum(r["level"] for r in results) / count, sum(r["won"] for r in results),
             sum(r["died"] for r in results)))
    if arguments.check:
        serial = play_episodes(seeds, arguments.steps)
        if serial != results:
            differ = next(i for i, (a, b) in enumerate(zip(serial, results)) if a != b)
            print(f"play_on_dask.py: the cluster's episode of seed {seeds[differ]} differs from "
                  f"the one played here: {results[differ]} against {serial[differ]}",
                  file=sys.stderr)
            return 1
        print(f"the same {count} results as the episodes played here one after another")
    return 0


if __name__ == "__main__":
    sys.exit(main())
