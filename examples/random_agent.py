#!/usr/bin/env python3
"""A random agent: plays seeded episodes of Marrowen through the Python module, choosing each
command at random among the valid actions (but QUIT), and prints what it reached.

    PYTHONPATH=build/python python3 examples/random_agent.py --episodes 100
"""

import argparse
import random
import sys

import marrowen


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--episodes", type=int, default=20, help="episodes to play (default 20)")
    parser.add_argument("--seed", type=int, default=1, help="seed of the first episode (default 1)")
    parser.add_argument("--max-steps", type=int, default=500,
                        help="steps after which an episode is cut short (default 500)")
    arguments = parser.parse_args()
    if arguments.episodes < 1:
        parser.error("--episodes must be at least 1")

    chooser = random.Random(arguments.seed)
    env = marrowen.Env(seed=arguments.seed, max_steps=arguments.max_steps)
    points = levels = deaths = wins = 0
    for _ in range(arguments.episodes):
        _, info = env.reset()
        while True:
            # QUIT is left out, or most episodes would end with it after a few steps.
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
