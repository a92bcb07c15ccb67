#!/usr/bin/env python3
"""A random agent: plays seeded episodes of Marrowen through the Python package, choosing each
command at random among the valid actions (QUIT left out, or most episodes would end with it
after a few steps), and prints the mean points and level reached, the deaths and the wins.

The episodes' games are drawn from --seed as Gymnasium seeds an env (reset(seed=SEED), then
reset() for each next episode), so the same options always play the same games; each game's own
seed is in info["seed"], and `marrowen --seed N` plays it again.

    PYTHONPATH=build/python python3 examples/random_agent.py --episodes 100
"""

import argparse
import random
import sys

import marrowen


def whole_number(least):
    def parse(text):
        try:
            value = int(text)
        except ValueError:
            raise argparse.ArgumentTypeError("'%s' is not a whole number" % text) from None
        if value < least:
            raise argparse.ArgumentTypeError("%d is less than %d" % (value, least))
        return value

    return parse


def main(argv=None):
    lines = __doc__.split("\n\n")
    parser = argparse.ArgumentParser(
        description=lines[0] + "\n\n" + lines[1], formatter_class=argparse.RawDescriptionHelpFormatter,
        epilog="example:\n" + lines[2])
    parser.add_argument("--episodes", type=whole_number(1), default=20, metavar="N",
                        help="episodes to play, 1 or more (default 20)")
    parser.add_argument("--seed", type=whole_number(0), default=1, metavar="SEED",
                        help="seed of the env's generator and of the agent's choices, 0 or "
                             "more (default 1)")
    parser.add_argument("--max-steps", type=whole_number(1), default=500, metavar="N",
                        help="steps after which an episode is cut short, 1 or more "
                             "(default 500)")
    arguments = parser.parse_args(argv)

    chooser = random.Random(arguments.seed)
    env = marrowen.Env(max_steps=arguments.max_steps)
    points = levels = deaths = wins = 0
    for episode in range(arguments.episodes):
        _, info = env.reset(seed=arguments.seed if episode == 0 else None)
        while True:
            actions = [a for a in env.valid_actions() if a != "QUIT"]
            _, _, terminated, truncated, info = env.step(chooser.choice(actions))
            if terminated or truncated:
                break
        points += info["points"]
        levels += info["level"]
        deaths += info["died"]
        wins += info["won"]
    episodes = arguments.episodes
    print("episodes %d  mean points %.1f  mean level %.2f  deaths %d  wins %d"
          % (episodes, points / episodes, levels / episodes, deaths, wins))
    return 0


if __name__ == "__main__":
    sys.exit(main())
