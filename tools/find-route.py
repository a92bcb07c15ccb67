#!/usr/bin/env python3
"""Finds a golden game's typed lines by playing the real program from a route plan.

  tools/find-route.py --binary BUILD/marrowen PLAN [--seeds 1-500] [--out tests/golden/NAME.in]

The plan (tests/golden/NAME.route) is a list of steps, one a line; '#' starts a comment. A step is
commands separated by ';'. Each step is played after all the lines chosen so far, from a fresh
start of the program, and the search keeps the best way to play it:

  *            where "L" lines may go (0 up to k of them) before the rest of the step
  @k=N         try up to N "L" lines at the '*' (default 30)
  @need=A,B    the step's own output must hold every one of these texts (default "Got him!"
               when the step holds a KILL, else nothing)
  @bad=A,B     texts that fail the step, besides a flight, a panic and the end of the adventure
  @free=1      only the @bad texts fail the step (for a fight that may end the game)
  _            an empty line (RETURN at the end screens)

A step without '*' is played as it stands. Of the ways that pass, the one that leaves the most
hit points is kept. Plan lines that begin with '!' set the game: "!name Ann" (the player's name),
"!keep A,B" (items whose destruction by a thief fails a step).

Each "L" looks again and so takes the room's draws once more: it shifts the random numbers by a
draw or two, which tries each phase of the fight that follows but leaves its course much the
same. Another seed gives a wholly new game, so the search tries the seeds in order until the whole
plan passes and writes the first seed that does: its options line, the title screen's RETURN, the
name, the screen mode and the chosen lines.
"""
import argparse
import multiprocessing
import os
import re
import shutil
import subprocess
import sys
import tempfile

PROMPT = re.compile(r"(-?\d+) H\s+-?\d+ P>")
JUNKED = re.compile(r"junks (?:your )?(.+?) - it is destroyed")
ALWAYS_BAD = ("wimp out", "PANIC", "end of your adventure")


class Plan:
    def __init__(self, path):
        self.name = "Ann"
        self.keep = set()
        self.steps = []
        with open(path) as f:
            for raw in f:
                line = raw.split("#")[0].strip()
                if line.startswith("!name "):
                    self.name = line[len("!name "):].strip()
                elif line.startswith("!keep "):
                    self.keep = {item.strip() for item in line[len("!keep "):].split(",")}
                elif line:
                    self.steps.append(parse_step(line))


def parse_step(line):
    step = {"commands": [], "k": 30, "need": None, "bad": (), "free": False}
    for part in (p.strip() for p in line.split(";")):
        option = re.fullmatch(r"@(\w+)=(.+)", part)
        if not option:
            step["commands"].append("" if part == "_" else part)
        elif option.group(1) == "k":
            step["k"] = int(option.group(2))
        elif option.group(1) in ("need", "bad"):
            step[option.group(1)] = tuple(option.group(2).split(","))
        elif option.group(1) == "free":
            step["free"] = True
        else:
            sys.exit("unknown option in the plan: " + part)
    if step["need"] is None:
        step["need"] = ("Got him!",) if any(c.startswith("KILL") for c in step["commands"]) else ()
    return step


class Game:
    """Plays the program from the start in a folder of its own."""

    def __init__(self, binary, seed, name):
        self.binary, self.seed, self.name = binary, seed, name
        self.folder = tempfile.mkdtemp(prefix="marrowen-route-")

    def play(self, lines):
        typed = "\n".join(["", self.name, "Y"] + lines) + "\n"
        # A high-score file left by the last try would change the table, not the game; drop it.
        for entry in os.listdir(self.folder):
            os.remove(os.path.join(self.folder, entry))
        run = subprocess.run([self.binary, "--seed", str(self.seed), "--no-pause"],
                             input=typed.encode(), stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, cwd=self.folder, timeout=120)
        return run.stdout.decode("utf-8", "replace")

    def close(self):
        shutil.rmtree(self.folder, ignore_errors=True)


def hit_points(output):
    prompts = PROMPT.findall(output)
    return int(prompts[-1]) if prompts else None


def step_passes(step, keep, own_output):
    bad = step["bad"] if step["free"] else ALWAYS_BAD + step["bad"]
    if any(text in own_output for text in bad):
        return False
    if any(item in keep for item in JUNKED.findall(own_output)):
        return False
    return all(text in own_output for text in step["need"])


def play_step(game, keep, chosen, step):
    """The lines of the step's best way to play, or None when none passes."""
    before = len(game.play(chosen))
    best = None
    tries = step["k"] + 1 if "*" in step["commands"] else 1
    for looks in range(tries):
        lines = []
        for command in step["commands"]:
            lines += ["L"] * looks if command == "*" else [command]
        output = game.play(chosen + lines)
        # The output up to the end of the chosen lines is the same as before; the step's own
        # output starts at its first prompt after that.
        own = output[output.rfind("P>", 0, before + 1):]
        if tries > 1 and not step_passes(step, keep, own):
            continue
        points = hit_points(output)
        if best is None or points > best[0]:
            best = (points, lines)
    return best[1] if best else None


def try_seed(job):
    binary, plan, seed = job
    game = Game(binary, seed, plan.name)
    try:
        chosen = []
        for number, step in enumerate(plan.steps):
            lines = play_step(game, plan.keep, chosen, step)
            if lines is None:
                return seed, None, number
            chosen += lines
        return seed, chosen, len(plan.steps)
    finally:
        game.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True)
    parser.add_argument("--seeds", default="1-500", help="a range of seeds to try, in order")
    parser.add_argument("--out", help="the .in file to write (default: print the lines)")
    parser.add_argument("plan")
    options = parser.parse_args()
    plan = Plan(options.plan)
    low, _, high = options.seeds.partition("-")
    seeds = range(int(low), int(high or low) + 1)
    binary = os.path.abspath(options.binary)
    with multiprocessing.Pool() as pool:
        for seed, lines, reached in pool.imap(try_seed, ((binary, plan, s) for s in seeds)):
            if lines is None:
                print("seed %d: stuck at step %d" % (seed, reached + 1), file=sys.stderr)
                continue
            pool.terminate()
            text = "--seed %d --no-pause\n\n%s\nY\n%s\n" % (seed, plan.name, "\n".join(lines))
            if options.out:
                with open(options.out, "w") as f:
                    f.write(text)
                print("seed %d: wrote %s" % (seed, options.out))
            else:
                sys.stdout.write(text)
            return 0
    print("no seed in %s plays the whole plan" % options.seeds, file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
