#!/bin/sh
# Marrowen from another program's point of view: JSON requests into `marrowen --agent`, one per
# line, and one JSON answer per line back. Here the shell writes them all ahead and prints each
# answer's start; a program that waits for each answer gets it at once.
#
#   examples/agent_pipe.sh [path/to/marrowen]
marrowen=${1:-build/marrowen}
{
  echo '{"op": "reset", "seed": 1, "name": "Ann", "scrolling": "Y"}'
  echo '{"op": "step", "action": "N"}'
  echo '{"op": "valid_actions"}'
  echo '{"op": "step", "action": "QUIT"}'
  echo '{"op": "step", "action": "L"}'
} | "$marrowen" --agent | cut -c 1-120
