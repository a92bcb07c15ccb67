#!/usr/bin/env python3
"""The episodes of play-episodes (play_episodes.cpp) played through `marrowen --agent` instead:
the same seeds, the same picks among the valid actions, the same lines printed. CI compares the
two, so that a program built against the installed package is seen to play the game itself.

    examples/cpp-session/play_episodes.py --marrowen build/marrowen --episodes 5
"""

import argparse
import json
import subprocess
import sys

MASK = (1 << 64) - 1


def whole_number(text):
    if not text.isdigit():
        raise argparse.ArgumentTypeError(f"needs a whole number, not {text!r}")
    return int(text)


class Picker:
    """play_episodes.cpp's generator: 64-bit linear congruential, seeded with the game's seed."""

    def __init__(self, seed):
        self.state = seed & MASK

    def pick(self, count):
        self.state = (self.state * 6364136223846793005 + 1442695040888963407) & MASK
        return (self.state >> 33) % count


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--marrowen", default="build/marrowen",
                        help="the game's program (default: %(default)s)")
    parser.add_argument("--episodes", type=whole_number, default=5,
                        help="episodes to play (default: %(default)s)")
    parser.add_argument("--seed", type=whole_number, default=1,
                        help="the seed of the first episode's game (default: %(default)s)")
    parser.add_argument("--steps", type=whole_number, default=500,
                        help="steps after which an episode is cut short (default: %(default)s)")
    parser.add_argument("--changes", choices=("answer", "state"), default="answer",
                        help="pick among the actions that change the game's answer or only "
                             "among those that change its state (default: %(default)s)")
    arguments = parser.parse_args()
    if arguments.episodes < 1:
        parser.error("--episodes must be at least 1")

    game = subprocess.Popen([arguments.marrowen, "--agent"], stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, text=True)

    def ask(request):
        game.stdin.write(json.dumps(request) + "\n")
        game.stdin.flush()
        answer = json.loads(game.stdout.readline())
        if "error" in answer:
            sys.exit(f"play_episodes.py: {request}: {answer['error']}")
        return answer

    points = wins = deaths = 0
    for seed in range(arguments.seed, arguments.seed + arguments.episodes):
        picker = Picker(seed)
        observation = ask({"op": "reset", "seed": seed, "info": True})
        states = {observation["state_key"]}
        steps = 0
        while not observation["done"] and steps < arguments.steps:
            listed = ask({"op": "valid_actions", "changes": arguments.changes})["valid_actions"]
            actions = [a for a in listed if a != "QUIT"]
            observation = ask({"op": "step", "action": actions[picker.pick(len(actions))],
                               "info": True})
            states.add(observation["state_key"])
            steps += 1
        ending = ("cut short" if not observation["done"] else "won" if observation["won"]
                  else "died" if observation["died"] else "quit")
        print(f"seed {seed}: {steps} steps, {len(states)} states, "
              f"{observation['points']:g} points, level {observation['level']:g}, {ending}")
        points += observation["points"]
        wins += observation["won"]
        deaths += observation["died"]
    game.stdin.close()
    version = subprocess.run([arguments.marrowen, "--version"], capture_output=True, text=True,
                             check=True).stdout.split()[-1]
    print(f"episodes {arguments.episodes}, mean points {points / arguments.episodes:.1f}, "
          f"wins {wins}, deaths {deaths} (marrowen {version})")
    return game.wait()


if __name__ == "__main__":
    sys.exit(main())
