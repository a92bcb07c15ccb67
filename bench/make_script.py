#!/usr/bin/env python3
"""Writes the input of a scripted game for the throughput benchmark: the answers of the title
screens (RETURN, the name, scrolling mode), then LINES command lines that walk the map, look,
take and drop things. The same seed gives the same script, byte for byte."""

import argparse
import random
import sys


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--seed", type=int, default=1, help="seed of the script (default 1)")
    parser.add_argument("--lines", type=int, default=20000, help="command lines (default 20000)")
    arguments = parser.parse_args()
    if arguments.lines < 0:
        parser.error("--lines must not be negative")

    chooser = random.Random(arguments.seed)
    # Weights: mostly walking, as a player does; now and then a look, a GET, or a DROP of one
    # of the first few items (the AXE among them), most of which the player does not hold.
    moves = ["N", "S", "W", "E", "U"]
    lines = ["", "Bench", "Y"]
    for _ in range(arguments.lines):
        roll = chooser.random()
        if roll < 0.62:
            lines.append(chooser.choice(moves))
        elif roll < 0.77:
            lines.append(chooser.choice(["L", "LOOK"]))
        elif roll < 0.90:
            lines.append("GET")
        else:
            lines.append("DROP %d" % chooser.choice([1, 2, 3, 4, 5, 9, 11]))
    sys.stdout.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
