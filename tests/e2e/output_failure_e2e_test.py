#!/usr/bin/env python3
"""Standard output that cannot be written, through the real program: a pipe whose reader is gone
while SIGPIPE is ignored (as many process supervisors and language runtimes start their
children), and a full file system (a small tmpfs, mounted where the test may: as root). The game
and --agent stop at once, with the error on standard error and status 1, and read nothing more;
a game that ended before the output failed still enters its result.

    output_failure_e2e_test.py --binary PROGRAM [unittest arguments]
"""

import argparse
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

BINARY = None
SCORES = "MARROWEN.TXT"
BROKEN_PIPE = b"marrowen: cannot write the output: Broken pipe\n"
DISK_FULL = b"marrowen: cannot write the output: No space left on device\n"
AGENT_GAME = (b'{"op":"reset","seed":1,"name":"Ann"}\n{"op":"step","action":"QUIT"}\n'
              b'{"op":"step","action":"L"}\n')


def old_table():
    """20 entries below the 0 points of a game that quits at once."""
    lines = []
    for i in range(1, 21):
        lines += [b"Old %d" % i, b" -%d " % i, b" 1 "]
    return b"\r\n".join(lines) + b"\r\n"


def entered(folder):
    """Whether the game's result heads the score file in `folder`."""
    with open(os.path.join(folder, SCORES), "rb") as f:
        return f.read().startswith(b"Ann".ljust(10) + b" (quit) [")


class ScoreFolder:
    """A folder of its own holding a score file of old entries, removed at the end."""

    def __enter__(self):
        self.path = tempfile.mkdtemp(prefix="marrowen-output-")
        with open(os.path.join(self.path, SCORES), "wb") as f:
            f.write(old_table())
        return self.path

    def __exit__(self, *_):
        shutil.rmtree(self.path, ignore_errors=True)


def ignore_sigpipe():
    signal.signal(signal.SIGPIPE, signal.SIG_IGN)


class Program:
    """The program with SIGPIPE ignored, its input a pipe kept open and its output a pipe whose
    reader the test closes."""

    def __init__(self, folder, arguments):
        self.process = subprocess.Popen(
            [BINARY, "--seed", "1", "--no-pause"] + arguments, cwd=folder,
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
            preexec_fn=ignore_sigpipe, env=dict(os.environ, TERM="dumb"))
        self.shown = b""

    def send(self, text):
        self.process.stdin.write(text)
        self.process.stdin.flush()

    def wait_for(self, text, seconds=10):
        until = time.monotonic() + seconds
        while text not in self.shown and time.monotonic() < until:
            ready, _, _ = select.select([self.process.stdout], [], [], until - time.monotonic())
            if not ready:
                break
            piece = os.read(self.process.stdout.fileno(), 65536)
            if not piece:
                break
            self.shown += piece
        return text in self.shown

    def close_reader(self):
        self.process.stdout.close()

    def end(self, seconds=10):
        """The exit status and standard error, with the input still open: a program that went on
        reading would never end."""
        try:
            status = self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            status = None
        error = self.process.stderr.read()
        self.process.stderr.close()
        try:
            self.process.stdin.close()
        except BrokenPipeError:
            pass
        return status, error


class ReaderGone(unittest.TestCase):
    def test_a_game_stops_at_once_and_enters_no_result_of_a_game_not_ended(self):
        with ScoreFolder() as folder:
            game = Program(folder, [])
            game.send(b"\nAnn\n")
            self.assertTrue(game.wait_for(b"Scrolling screen Y/N:? "))
            game.close_reader()
            game.send(b"Y\n")  # the room's description has no reader
            status, error = game.end()
            self.assertEqual((status, error), (1, BROKEN_PIPE))
            self.assertFalse(entered(folder))

    def test_a_game_that_ended_first_still_enters_its_result(self):
        with ScoreFolder() as folder:
            game = Program(folder, [])
            game.send(b"\nAnn\nY\nQUIT\n")
            self.assertTrue(game.wait_for(b"That is the end of your adventure"))
            game.close_reader()
            game.send(b"L\n")  # the end sequence, with no reader and no RETURN typed
            status, error = game.end()
            self.assertEqual((status, error), (1, BROKEN_PIPE))
            self.assertTrue(entered(folder))

    def test_an_agent_stops_at_once_reading_no_more_requests(self):
        with ScoreFolder() as folder:
            agent = Program(folder, ["--agent", "--scores", SCORES])
            agent.send(AGENT_GAME)
            self.assertTrue(agent.wait_for(b'"done":true'))
            agent.close_reader()
            agent.send(b'{"op":"reset","seed":2}\n')
            status, error = agent.end()
            self.assertEqual((status, error), (1, BROKEN_PIPE))
            self.assertTrue(entered(folder))  # the game before ended and was entered


class FullDisk(unittest.TestCase):
    """Standard output a file on a tmpfs of 64 KiB that is full already."""

    def setUp(self):
        self.disk = tempfile.mkdtemp(prefix="marrowen-full-")
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", self.disk],
                                 capture_output=True)
        if mounted.returncode != 0:
            os.rmdir(self.disk)
            self.skipTest("no small tmpfs can be mounted here (root may; this is uid %d): %s" %
                          (os.geteuid(), mounted.stderr.decode(errors="replace").strip()))
        try:
            with open(os.path.join(self.disk, "filler"), "wb") as f:
                while True:
                    f.write(b"\0" * 4096)
                    f.flush()
        except OSError:
            pass  # full

    def tearDown(self):
        subprocess.run(["umount", self.disk], check=False)
        os.rmdir(self.disk)

    def run_on_full_disk(self, folder, arguments, requests, seconds=30):
        with open(os.path.join(self.disk, "out"), "wb") as out:
            started = time.monotonic()
            run = subprocess.run([BINARY, "--seed", "1", "--no-pause"] + arguments, cwd=folder,
                                 input=requests, stdout=out, stderr=subprocess.PIPE,
                                 timeout=seconds, env=dict(os.environ, TERM="dumb"))
        return run.returncode, run.stderr, time.monotonic() - started

    def test_a_game_and_an_agent_that_cannot_write_say_so_and_stop(self):
        endless_game = b"\nAnn\nY\n" + b"L\n" * 200000
        endless_agent = b'{"op":"reset","seed":1}\n' + b'{"op":"step","action":"L"}\n' * 200000
        for what, arguments, requests in [("game", [], endless_game),
                                          ("agent", ["--agent"], endless_agent)]:
            with self.subTest(what), ScoreFolder() as folder:
                status, error, seconds = self.run_on_full_disk(folder, arguments, requests)
                self.assertEqual((status, error), (1, DISK_FULL))
                self.assertFalse(entered(folder))
                self.assertLess(seconds, 5)  # stopped, not played through every line

    def test_an_agent_game_that_ended_before_the_answers_failed_enters_its_result(self):
        # The answers of requests written ahead go out together, after the game has ended. (A
        # game's first screen goes out before its first read, so it fails on a full disk before
        # it can end; ReaderGone shows a game that ended first.)
        with ScoreFolder() as folder:
            status, error, _ = self.run_on_full_disk(folder, ["--agent", "--scores", SCORES],
                                                     AGENT_GAME)
            self.assertEqual((status, error), (1, DISK_FULL))
            self.assertTrue(entered(folder))


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    options, rest = parser.parse_known_args()
    BINARY = os.path.abspath(options.binary)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
