#!/usr/bin/env python3
"""The high-score file through the real program: failing system calls (with strace's fault
injection), signals at the end prompts and inside the update through a pipe and a terminal,
the games of --agent and signals inside their update, games killed with SIGKILL, a lock that another program holds, long names and damaged files.

Every case runs in a folder of its own, so the cases run side by side. Each test prints how many
cases it tried and how many held.

    score_file_e2e_test.py [--in-place] --binary PROGRAM --short-wait-binary PROGRAM
                           [unittest arguments]

With --in-place the programs are builds whose shared table is MARROWEN.TXT in the current
folder: the table is then rewritten in place through a journal beside it, never replaced.
"""

import argparse
import concurrent.futures
import errno
import fcntl
import os
import pty
import random
import re
import resource
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time
import unittest

BINARY = None
SHORT_WAIT_BINARY = None  # the same program, giving up on a held lock after 2 seconds
IN_PLACE = False  # the programs keep the table in place, through a journal
JOURNAL = "MARROWEN.TXT.journal"


def usable_strace():
    """strace, when it is installed and may trace here (a container may forbid it)."""
    strace = shutil.which("strace")
    if strace and subprocess.run([strace, "-o", "/dev/null", "true"],
                                 capture_output=True).returncode == 0:
        return strace
    return None


STRACE = usable_strace()
NO_STRACE = "strace is not installed or may not trace here"

SCORES = "MARROWEN.TXT"
# Title, name, screen mode, then QUIT and L: the end sequence follows with its three prompts.
TYPED = ["", "Ann", "Y", "QUIT", "L"]
END_PROMPT = b"Press RETURN for completion code and high scores"
NOT_SAVED = b"The high scores could not be saved: "
WAITING = b"Waiting for the high-score file, which another program holds..."
ENDING_SIGNALS = [signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGQUIT]


def fnv1a(data):
    """The digest a journal carries (FNV-1a, 64 bits)."""
    value = 14695981039346656037
    for byte in data:
        value = ((value ^ byte) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    return value


def old_table(line_end=b"\r\n"):
    """20 entries "Old 1" to "Old 20" below the 0 points of a game that quits at once."""
    lines = []
    for i in range(1, 21):
        lines += [b"Old %d" % i, b" -%d " % i, b" 1 "]
    return line_end.join(lines) + line_end


class Folder:
    """A temporary folder holding the score file, removed at the end."""

    def __init__(self, contents=None, name=SCORES):
        self.path = tempfile.mkdtemp(prefix="marrowen-scores-")
        self.scores = os.path.join(self.path, name)
        if contents is not None:
            with open(self.scores, "wb") as f:
                f.write(contents)

    def read(self):
        with open(self.scores, "rb") as f:
            return f.read()

    def names(self):
        return set(os.listdir(self.path))

    def __enter__(self):
        return self

    def __exit__(self, *_):
        shutil.rmtree(self.path, ignore_errors=True)


def game_input(name="Ann"):
    return ("\n".join(["", name] + TYPED[2:]) + "\n").encode()


def traced_environment(environment, wrapper):
    """The leak checker of a sanitized build cannot work under strace: it is left out there."""
    if wrapper:
        environment["ASAN_OPTIONS"] = environment.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
    return environment


def run_game(folder, wrapper=(), arguments=(), name="Ann", binary=None, timeout=30):
    return subprocess.run(list(wrapper) + [binary or BINARY, "--seed", "1", "--no-pause"] +
                          list(arguments), input=game_input(name), cwd=folder.path,
                          capture_output=True, timeout=timeout,
                          env=traced_environment(dict(os.environ), wrapper))


def entered(scores, name=b"Ann"):
    """Whether the first entry of the score file's bytes is the game's."""
    return scores.startswith(name.ljust(10) + b" (quit) [")


class Counted(unittest.TestCase):
    """Counts the cases of a test and how many held, and says so."""
    maxDiff = None

    def cases(self, what, results):
        results = list(results)
        held = sum(1 for failure in results if failure is None)
        print("\n%s: %d cases, %d held" % (what, len(results), held), file=sys.stderr)
        failures = [failure for failure in results if failure is not None]
        self.assertEqual(failures, [])


def parallel(function, items):
    with concurrent.futures.ThreadPoolExecutor(max(2, os.cpu_count() or 2)) as pool:
        return list(pool.map(function, items))


def no_core_file():
    """SIGQUIT would leave a core file in the score file's folder."""
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


# ---- a running game, through a pipe or a terminal -------------------------------------------

class RunningGame:
    """The program started with its input a pipe or a terminal (a pty) and its output read as
    it comes. `wrapper` goes before the program (strace)."""

    def __init__(self, folder, through, wrapper=(), environment=None, binary=None):
        self.through = through
        self.shown = b""
        env = dict(os.environ, TERM="dumb")
        env.pop("NO_COLOR", None)
        env.update(environment or {})
        traced_environment(env, wrapper)
        command = list(wrapper) + [binary or BINARY, "--seed", "1", "--no-pause"]
        if through == "pty":
            env["TERM"] = "xterm"
            self.keyboard, screen = pty.openpty()
            fcntl.ioctl(screen, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))

            def take_terminal():
                no_core_file()
                fcntl.ioctl(0, termios.TIOCSCTTY, 0)

            self.process = subprocess.Popen(command, cwd=folder.path, env=env, stdin=screen,
                                            stdout=screen, stderr=screen, start_new_session=True,
                                            preexec_fn=take_terminal)
            os.close(screen)
            self.output = self.keyboard
        else:
            keys = subprocess.PIPE
            if through == "fifo":
                fifo = folder.path + ".fifo"
                os.mkfifo(fifo)
                keys = os.open(fifo, os.O_RDWR)  # opened both ways, so neither side waits
                os.unlink(fifo)
            self.process = subprocess.Popen(command, cwd=folder.path, env=env, stdin=keys,
                                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                            preexec_fn=no_core_file)
            if through == "fifo":
                self.keys = os.fdopen(keys, "wb")
            self.output = self.process.stdout.fileno()
        self.wrapped = bool(wrapper)

    def type(self, line):
        if self.through == "pty":
            os.write(self.keyboard, line.encode() + b"\r")
        else:
            keys = self.keys if self.through == "fifo" else self.process.stdin
            keys.write(line.encode() + b"\n")
            keys.flush()

    def wait_for(self, text, seconds=10):
        until = time.monotonic() + seconds
        while text not in self.shown:
            left = until - time.monotonic()
            if left <= 0 or not self._read(left):
                return False
        return True

    def _read(self, seconds):
        ready, _, _ = select.select([self.output], [], [], seconds)
        if not ready:
            return False
        try:
            piece = os.read(self.output, 65536)
        except OSError:  # the terminal's other side is gone
            return False
        self.shown += piece
        return bool(piece)

    def play_to_the_end_prompt(self):
        for line in TYPED:
            self.type(line)
        return self.wait_for(END_PROMPT)

    def game_pid(self):
        """The program's own process: strace's child when it runs under strace."""
        if not self.wrapped:
            return self.process.pid
        for _ in range(500):
            try:
                with open("/proc/%d/task/%d/children" % ((self.process.pid,) * 2)) as f:
                    children = f.read().split()
                if children:
                    return int(children[0])
            except OSError:
                pass
            time.sleep(0.01)
        raise AssertionError("the game under strace never started")

    def finish(self, seconds=20):
        """Reads to the end and returns the exit status: 128 + the signal when one ended it."""
        until = time.monotonic() + seconds
        while time.monotonic() < until and self._read(until - time.monotonic()):
            pass
        try:
            status = self.process.wait(max(0.1, until - time.monotonic()))
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return None
        finally:
            if self.through == "pty":
                os.close(self.keyboard)
            else:
                (self.keys if self.through == "fifo" else self.process.stdin).close()
                self.process.stdout.close()
        return 128 - status if status < 0 else status


def as_text(shown):
    """What the screen said, without escape sequences and row ends, so that a message broken over
    two rows is found whole."""
    return re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]", b"", shown).replace(b"\r", b"").replace(b"\n", b"")


def locked_by_someone_else(path):
    """True while another process holds the file's lock."""
    with open(path, "rb") as f:
        try:
            fcntl.flock(f, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except BlockingIOError:
            return True
        fcntl.flock(f, fcntl.LOCK_UN)
        return False


# ---- failing system calls --------------------------------------------------------------------

# Each call of the update, with the failures it may meet.
FAULTS = {
    "openat": ["EACCES", "EMFILE"],
    "flock": ["ENOLCK", "EINTR"],
    "read": ["EIO"],
    "newfstatat": ["EACCES"],
    "getdents64": ["EIO"],
    "fchmod": ["EPERM"],
    "write": ["EIO", "ENOSPC"],
    "fsync": ["EIO", "ENOSPC"],
    "linkat": ["EEXIST", "EPERM", "ENOSPC"],
    "renameat": ["ENOSPC", "EACCES", "EXDEV"],
    "close": ["EIO"],
}


def strace_injecting(*faults):
    return [STRACE, "-f", "-qq", "-o", "/dev/null"] + [
        option for call, error, number in faults
        for option in ["-e", "inject=%s:error=%s:when=%d" % (call, error, number)]]


def update_calls(folder, *faults, faults_of=None):
    """For each call in `faults_of` (FAULTS when not given), the numbers (counted from the
    program's start) of its calls that reach the score file's folder, from a run under strace
    with `faults` only; and the number of the call that opens the unnamed file."""
    faults_of = faults_of or FAULTS
    trace = os.path.join(folder.path, "..", os.path.basename(folder.path) + ".trace")
    injected = strace_injecting(*faults)[5:]
    run_game(folder, wrapper=[STRACE, "-f", "-qq", "-y", "-o", trace] + injected +
             ["-e", "trace=" + ",".join(faults_of)])
    counts = {call: 0 for call in faults_of}
    numbers = {call: [] for call in faults_of}
    unnamed = None
    with open(trace, errors="replace") as f:
        for line in f:
            match = re.match(r"\d+ +(\w+)\((.*)", line)
            if not match or match.group(1) not in counts:
                continue
            call = match.group(1)
            counts[call] += 1
            if "O_TMPFILE" in line:
                unnamed = counts[call]
            # A descriptor or a name in the folder, not merely a path relative to it.
            arguments = re.sub(r"AT_FDCWD<[^>]*>", "", match.group(2))
            if folder.path in arguments:
                numbers[call].append(counts[call])
    os.remove(trace)
    return numbers, unnamed


class FailingCalls(Counted):
    @unittest.skipIf(STRACE is None, NO_STRACE + ": the fault injection is skipped")
    def test_every_failing_call_of_the_update_keeps_the_old_file_and_leaves_nothing(self):
        if IN_PLACE:
            self.skipTest("a table kept in place is never replaced")
        # Each call of the update fails in turn: on the way through an unnamed file, and on the
        # way through a named one, as on a file system that has no unnamed files.
        with Folder(old_table()) as calibration:
            numbers, unnamed = update_calls(calibration)
        self.assertIsNotNone(unnamed)
        no_unnamed_files = ("openat", "EOPNOTSUPP", unnamed)
        with Folder(old_table()) as calibration:
            named_numbers, _ = update_calls(calibration, no_unnamed_files)
        cases = [((call, error, number),) for call, errors in FAULTS.items()
                 for number in numbers[call] for error in errors]
        cases += [(no_unnamed_files, (call, error, number))
                  for call, errors in FAULTS.items() if call not in ("openat", "linkat")
                  for number in named_numbers[call] for error in errors]
        self.assertGreater(len(cases), 60)

        def check(faults):
            call, error, number = faults[-1]
            what = "%s number %d fails with %s%s" % (
                call, number, error, " (no unnamed files)" if len(faults) > 1 else "")
            with Folder(old_table()) as folder:
                run = run_game(folder, wrapper=strace_injecting(*faults))
                scores = folder.read()
                strays = folder.names() - {SCORES}
            shown = as_text(run.stdout)
            said = shown.split(NOT_SAVED, 1)[1].split(b"Press RETURN")[0] if NOT_SAVED in shown \
                else None
            if os.environ.get("MARROWEN_SHOW_FAULTS"):
                print("%s: exit %d, %s" % (what, run.returncode, said), file=sys.stderr)
            if strays:
                return "%s: left %s" % (what, sorted(strays))
            if run.returncode == 0 and said is None and entered(scores):
                return None  # saved, and the failure did not matter
            # A fault that changes the course (a round more for the lock, say) may move the
            # other one to another call: either may be the reason.
            reasons = [os.strerror(getattr(errno, fault[1])).encode() for fault in faults]
            if run.returncode == 1 and said is not None and any(r in said for r in reasons) and \
                    scores == old_table():
                return None  # not saved, said why, the old file as it was
            return "%s: exit %d, said %r, result %s" % (
                what, run.returncode, said, "entered" if entered(scores) else "not entered")

        self.cases("failing calls of the update", parallel(check, cases))

    @unittest.skipIf(STRACE is None, NO_STRACE + ": the fault injection is skipped")
    def test_every_failing_call_of_an_update_in_place_leaves_a_whole_table(self):
        # Each call of the update fails in turn. The game saves, or says why it did not with
        # the old table as it was; or, failing while the journal is whole, leaves the journal,
        # which the next game applies. Either way the next game finds a whole table, keeps
        # every result that was said to be saved, and leaves nothing beside it.
        if not IN_PLACE:
            self.skipTest("the table is replaced, not kept in place")
        faults = dict(FAULTS, pwrite64=["EIO", "ENOSPC"], ftruncate=["EIO"],
                      unlinkat=["EIO", "EBUSY"])
        with Folder(old_table()) as calibration:
            numbers, _ = update_calls(calibration, faults_of=faults)
        cases = [(call, error, number) for call, errors in faults.items()
                 for number in numbers[call] for error in errors]
        self.assertGreater(len(cases), 30)

        def check(fault):
            call, error, number = fault
            what = "%s number %d fails with %s" % (call, number, error)
            with Folder(old_table()) as folder:
                run = run_game(folder, wrapper=strace_injecting(fault))
                scores = folder.read()
                journal_left = folder.names() - {SCORES} == {JOURNAL}
                strays = folder.names() - {SCORES, JOURNAL}
                after = run_game(folder, name="After")
                final = folder.read()
                final_strays = folder.names() - {SCORES}
            shown = as_text(run.stdout)
            saved = run.returncode == 0 and NOT_SAVED not in shown
            said = NOT_SAVED in shown and \
                os.strerror(getattr(errno, error)).encode() in shown.split(NOT_SAVED, 1)[1]
            if strays or final_strays or after.returncode != 0:
                return "%s: left %s, then %s; the next game's exit %d" % (
                    what, sorted(strays), sorted(final_strays), after.returncode)
            if not (saved or (run.returncode == 1 and said)):
                return "%s: exit %d, not said why" % (what, run.returncode)
            if not saved and scores != old_table() and not journal_left:
                return "%s: not saved, but the table changed with no journal left" % what
            if saved and not entered(final):
                return "%s: said to be saved, but lost" % what
            # The next game's result below the first game's (when that is in), then the old
            # entries down to the one that still fits.
            lines = final.split(b"\r\n")
            after_at, last_old = (3, 18) if entered(final) else (0, 19)
            if len(lines) != 61 or lines[60] != b"" or lines[57] != b"Old %d" % last_old or \
                    not lines[after_at].startswith(b"After".ljust(10) + b" (quit) ["):
                return "%s: the table after the next game is not whole" % what
            return None

        self.cases("failing calls of an update in place", parallel(check, cases))


# ---- signals --------------------------------------------------------------------------------

# Where the signal comes: at the first end prompt; with the lock just taken (flock's return held
# back by strace); with the new table written and named, its rename held back.
MOMENTS = ["at the end prompt", "with the lock taken", "before the rename"]


def holding_back(moment):
    """The wrapper that holds the update back at `moment` (strace), or none."""
    # In place, the journal is whole and the table about to be written over.
    delays = {MOMENTS[1]: "inject=flock:delay_exit=400000",
              MOMENTS[2]: "inject=%s:delay_enter=400000" % ("pwrite64" if IN_PLACE else "renameat")}
    if moment not in delays:
        return []
    return [STRACE, "-f", "-qq", "-o", "/dev/null", "-e", delays[moment]]


def moment_came(folder, moment, seconds=5):
    """Waits until the update held back at `moment` stands there."""
    until = time.monotonic() + seconds
    while time.monotonic() < until:
        if moment == MOMENTS[1] and locked_by_someone_else(folder.scores):
            return True
        if moment == MOMENTS[2] and len(folder.names()) > 1:
            return True
        time.sleep(0.002)
    return False


def entered_then_ended_by(number, status, scores, strays):
    """What went wrong when a signal came during the end or the update: the program must end by
    the signal, with its result in the file and nothing beside it."""
    if status != 128 + number:
        return "exit status %s" % status
    if not entered(scores):
        return "the result is not in the file"
    if strays:
        return "left %s" % sorted(strays)
    return None


class Signals(Counted):
    def test_an_ending_signal_in_the_end_sequence_lets_the_result_be_entered_first(self):
        moments = MOMENTS if STRACE else MOMENTS[:1]
        if STRACE is None:
            print("\n" + NO_STRACE + ": the signals inside the update are skipped",
                  file=sys.stderr)
        cases = [(moment, through, number) for moment in moments for through in ["pipe", "pty"]
                 for number in ENDING_SIGNALS]
        cases += [(MOMENTS[0], "fifo", number) for number in ENDING_SIGNALS]

        def check(case):
            moment, through, number = case
            what = "%s, %s through a %s" % (number.name, moment, through)
            with Folder(old_table()) as folder:
                game = RunningGame(folder, through, holding_back(moment))
                if not game.play_to_the_end_prompt():
                    game.finish(1)
                    return what + ": the end prompt never came"
                pid = game.game_pid()
                if moment != MOMENTS[0]:
                    game.type("")  # on to the update
                    if not moment_came(folder, moment):
                        game.finish(1)
                        return what + ": the moment never came"
                os.kill(pid, number)
                status = game.finish()
                scores = folder.read()
                strays = folder.names() - {SCORES}
            fault = entered_then_ended_by(number, status, scores, strays)
            if fault is None and b"Thanks for playing" not in game.shown:
                fault = "the end screens were not shown"
            return None if fault is None else "%s: %s" % (what, fault)

        self.cases("ending signals in the end sequence", parallel(check, cases))


# ---- the agent's games ------------------------------------------------------------------------

AGENT_REQUESTS = [b'{"op":"reset","seed":1,"name":"Ann"}', b'{"op":"step","action":"QUIT"}',
                  b'{"op":"step","action":"L"}']  # the last one ends the game


class RunningAgent:
    """`--agent --scores MARROWEN.TXT` with its requests and answers through pipes."""

    def __init__(self, folder, wrapper=()):
        command = list(wrapper) + [BINARY, "--agent", "--scores", SCORES]
        self.process = subprocess.Popen(command, cwd=folder.path, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                        preexec_fn=no_core_file,
                                        env=traced_environment(dict(os.environ), wrapper))
        self.wrapped = bool(wrapper)

    def ask(self, request):
        """Sends a request and returns its answer."""
        self.process.stdin.write(request + b"\n")
        self.process.stdin.flush()
        return self.process.stdout.readline()

    game_pid = RunningGame.game_pid

    def finish(self, seconds=20):
        self.process.stdin.close()
        self.process.stdout.read()
        self.process.stdout.close()
        try:
            status = self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return None
        return 128 - status if status < 0 else status


class AgentPath(Counted):
    def test_an_agent_game_enters_its_result_as_the_game_does(self):
        results = []
        for contents in [old_table(), None]:
            with Folder(contents) as folder:
                agent = RunningAgent(folder)
                answers = [agent.ask(request) for request in AGENT_REQUESTS]
                status = agent.finish()
                scores = folder.read()
                strays = folder.names() - {SCORES}
            done = b'"done":true' in answers[-1]
            ok = status == 0 and done and not strays and (
                entered(scores) if contents else scores.count(b"\r\n") == 60)
            results.append(None if ok else "%s file: exit %s, done %s, left %s" % (
                "an old" if contents else "no", status, done, sorted(strays)))
        self.cases("agent games with a score file", results)

    @unittest.skipIf(STRACE is None, NO_STRACE + ": the signals inside the agent's update are "
                     "skipped")
    def test_an_ending_signal_inside_the_update_waits_until_the_result_is_entered(self):
        cases = [(moment, number) for moment in MOMENTS[1:] for number in ENDING_SIGNALS]

        def check(case):
            moment, number = case
            what = "%s, %s" % (number.name, moment)
            with Folder(old_table()) as folder:
                agent = RunningAgent(folder, holding_back(moment))
                for request in AGENT_REQUESTS[:-1]:
                    agent.ask(request)
                pid = agent.game_pid()
                agent.process.stdin.write(AGENT_REQUESTS[-1] + b"\n")
                agent.process.stdin.flush()
                if not moment_came(folder, moment):
                    agent.finish(1)
                    return what + ": the moment never came"
                os.kill(pid, number)
                status = agent.finish()
                scores = folder.read()
                strays = folder.names() - {SCORES}
            fault = entered_then_ended_by(number, status, scores, strays)
            return None if fault is None else "%s: %s" % (what, fault)

        self.cases("ending signals in the agent's update", parallel(check, cases))


# ---- games killed with SIGKILL --------------------------------------------------------------

class KilledGames(Counted):
    def test_games_killed_at_random_leave_nothing_and_lose_no_saved_result(self):
        rounds, games = 4, 12
        generator = random.Random(17)

        def one_round(number):
            with Folder(old_table()) as folder:
                names = ["R%dG%d" % (number, i) for i in range(games)]
                processes = [subprocess.Popen([BINARY, "--seed", "1", "--no-pause"],
                                              cwd=folder.path, stdin=subprocess.PIPE,
                                              stdout=subprocess.PIPE,
                                              stderr=subprocess.DEVNULL)
                             for _ in names]
                for process, name in zip(processes, names):
                    process.stdin.write(game_input(name))
                    process.stdin.close()
                killed = set(generator.sample(range(games), games // 2))
                delays = {i: generator.uniform(0, 0.03) for i in killed}
                start = time.monotonic()
                for i in sorted(killed, key=delays.get):
                    time.sleep(max(0.0, start + delays[i] - time.monotonic()))
                    processes[i].kill()
                saved = []
                for name, process in zip(names, processes):
                    shown = process.stdout.read()
                    process.stdout.close()
                    process.wait()
                    if process.returncode == 0 and NOT_SAVED not in shown:
                        saved.append(name)
                run_game(folder, name="After")  # one more game, which clears up
                scores = folder.read()
                strays = folder.names() - {SCORES}
            lost = [name for name in saved if (name.ljust(10) + " (quit)").encode() not in scores]
            if strays or lost:
                return "round %d: left %s, lost %s" % (number, sorted(strays), lost)
            return None

        self.cases("rounds of %d games, half killed" % games, [one_round(n) for n in range(rounds)])

    def test_a_journal_left_whole_is_applied_and_a_torn_one_discarded(self):
        if not IN_PLACE:
            self.skipTest("the table is replaced, not kept in place")
        # What a game killed after writing its journal leaves: the table half written over.
        new = old_table().replace(b"Old 1\r\n", b"Left\r\n -1 \r\n 1 \r\nOld 1\r\n", 1)
        new = b"\r\n".join(new.split(b"\r\n")[:60]) + b"\r\n"
        torn = new[:100] + old_table()[100:]
        whole = b"MARROWEN JOURNAL %d %016x\n" % (len(new), fnv1a(new)) + new
        cases = [
            ("a whole journal, the table torn", torn, whole, new),
            ("a whole journal, the table not yet touched", old_table(), whole, new),
            ("a journal cut short", old_table(), whole[:-7], old_table()),
            ("a journal with a wrong digest", old_table(), whole.replace(b"Old 5", b"Old 6"),
             old_table()),
            ("an empty journal", old_table(), b"", old_table()),
        ]
        results = []
        for what, table, journal, expected in cases:
            for reader in ["--high-scores", "a game"]:
                with Folder(table) as folder:
                    with open(os.path.join(folder.path, JOURNAL), "wb") as f:
                        f.write(journal)
                    if reader == "a game":
                        run = run_game(folder, name="After")
                        ok = run.returncode == 0 and folder.read().startswith(b"After") and \
                            (b"Left" in folder.read()) == (b"Left" in expected)
                    else:
                        run = subprocess.run([BINARY, "--high-scores"], cwd=folder.path,
                                             capture_output=True)
                        ok = run.returncode == 0 and folder.read() == expected and \
                            (b" 1 . Left" in run.stdout) == (b"Left" in expected)
                    left = folder.names() - {SCORES}
                results.append(None if ok and not left else "%s, read by %s: exit %d, left %s" %
                               (what, reader, run.returncode, sorted(left)))
        self.cases("journals left by killed games", results)

    def test_a_missing_table_is_made_for_the_group_whatever_the_umask(self):
        if not IN_PLACE:
            self.skipTest("the table is the player's own file")
        with Folder() as folder:
            run = subprocess.run([BINARY, "--seed", "1", "--no-pause"], input=game_input(),
                                 cwd=folder.path, capture_output=True,
                                 preexec_fn=lambda: os.umask(0o077))
            mode = os.stat(folder.scores).st_mode & 0o7777
            names = folder.names()
        self.cases("a shared table made anew", [
            None if run.returncode == 0 else "exit %d" % run.returncode,
            None if mode == 0o664 else "mode %o" % mode,
            None if names == {SCORES} else "left %s" % sorted(names - {SCORES}),
        ])

    def test_a_game_holding_the_lock_removes_only_what_killed_games_of_its_own_left(self):
        if IN_PLACE:
            self.skipTest("a table kept in place makes no temporaries while it is there")
        gone = subprocess.Popen(["true"])
        gone.wait()  # a process number no live game has
        left = {
            "MARROWEN.TXT.tmp%d-0-0" % gone.pid: False,     # a killed game's: removed
            "MARROWEN.TXT.tmp%d-3-1" % gone.pid: False,
            "MARROWEN.TXT.tmp%d-0-0" % os.getpid(): True,   # a live process's: kept
            "MARROWEN.TXT.tmp%d-0-0.txt" % gone.pid: True,  # not of the game's naming
            "MARROWEN.TXT.tmp-notes": True,
            "MARROWEN.TXT.tmpl": True,
            "OTHER.TXT.tmp%d-0-0" % gone.pid: True,
            "MARROWEN.TXT.bak": True,
        }
        results = []
        with Folder(old_table()) as folder:
            for name in left:
                with open(os.path.join(folder.path, name), "w") as f:
                    f.write("x")
            run = run_game(folder)
            results.append(None if run.returncode == 0 else "exit %d" % run.returncode)
            names = folder.names()
            for name, kept in left.items():
                results.append(None if (name in names) == kept else
                               "%s %s" % (name, "removed" if kept else "kept"))
        self.cases("files left beside the score file", results)


# ---- a lock that another program holds -------------------------------------------------------

class HeldLock(Counted):
    def hold(self, folder, seconds):
        """Holds the score file's lock, as another program would, for `seconds` or until the
        returned event is set."""
        holder = open(folder.scores, "rb")
        fcntl.flock(holder, fcntl.LOCK_EX)
        done = threading.Event()

        def let_go():
            done.wait(seconds)
            holder.close()

        threading.Thread(target=let_go).start()
        return done

    def test_the_wait_is_said_after_a_second_and_ends_when_the_lock_is_let_go(self):
        results = []
        for through in ["pipe", "pty"]:
            with Folder(old_table()) as folder:
                holder = self.hold(folder, 10)
                game = RunningGame(folder, through)
                game.play_to_the_end_prompt()
                asked = time.monotonic()
                game.type("")
                said = game.wait_for(WAITING)
                waited = time.monotonic() - asked
                holder.set()  # the other program lets go
                game.type("")  # the table's prompt
                game.type("")  # the last screen's
                status = game.finish()
                scores = folder.read()
            results.append(None if said and 0.9 <= waited < 5 and status == 0 and
                           entered(scores) else "%s: said %s after %.2f s, exit %s" %
                           (through, said, waited, status))
        self.cases("a lock let go after a wait", results)

    def test_a_signal_ends_the_wait_and_the_result_is_reported_as_not_saved(self):
        cases = [("pipe", number) for number in ENDING_SIGNALS] + [("pty", "Ctrl-C")]

        def check(case):
            through, number = case
            what = "%s through a %s" % (getattr(number, "name", number), through)
            with Folder(old_table()) as folder:
                holder = self.hold(folder, 4)
                game = RunningGame(folder, through)
                game.play_to_the_end_prompt()
                game.type("")
                if not game.wait_for(WAITING):
                    game.finish(1)
                    return what + ": the wait was not said"
                if number == "Ctrl-C":
                    os.write(game.keyboard, b"\x03")
                    number = signal.SIGINT
                else:
                    os.kill(game.process.pid, number)
                status = game.finish(3)
                holder.set()
                scores = folder.read()
            reason = b"cannot lock " + SCORES.encode() + \
                b": the game was ended while another program held it"
            said = NOT_SAVED + reason in as_text(game.shown)
            if status != 128 + number or not said or scores != old_table():
                return "%s: exit %s, said %s" % (what, status, said)
            return None

        self.cases("a signal while waiting for the lock", parallel(check, cases))

    def test_a_lock_held_too_long_is_given_up_with_the_table_shown(self):
        with Folder(old_table()) as folder:
            holder = self.hold(folder, 10)
            run = run_game(folder, binary=SHORT_WAIT_BINARY)
            holder.set()
            scores = folder.read()
        reason = (NOT_SAVED + b"cannot lock " + SCORES.encode() +
                  b": another program has held it for 2 seconds")
        self.cases("a lock held past the bound", [
            None if run.returncode == 1 else "exit %d" % run.returncode,
            None if WAITING in run.stdout else "the wait was not said",
            None if reason in as_text(run.stdout) else "the reason was not given",
            None if b" 1 . Ann" in run.stdout else "the table was not shown with the result",
            None if scores == old_table() else "the file changed",
        ])


# ---- long names and damaged files ------------------------------------------------------------

class NamesAndDamagedFiles(Counted):
    def test_a_file_whose_name_fits_can_be_saved_however_long_the_name(self):
        if IN_PLACE:
            self.skipTest("a file named with --scores is never the table kept in place")
        def check(length):
            name = ("L" * (length - 4)) + ".TXT"
            with Folder(old_table(), name=name) as folder:
                run = run_game(folder, arguments=["--scores", name])
                ok = run.returncode == 0 and entered(folder.read()) and folder.names() == {name}
            return None if ok else "a name of %d bytes: exit %d, %s" % (
                length, run.returncode, run.stdout.split(NOT_SAVED)[-1][:80])

        self.cases("score-file names of 200 to 255 bytes", parallel(check, [200] + list(
            range(240, 256))))

    def test_damaged_files_keep_every_entry_that_can_be_read(self):
        long_line = old_table().replace(b"Old 3\r\n", b"Old 3" + b"x" * (1 << 20) + b"\r\n")
        cases = [
            ("CR alone", old_table(b"\r")),
            ("LF alone", old_table(b"\n")),
            ("a name line of 1 MiB", long_line),
        ]
        results = []
        for what, contents in cases:
            with Folder(contents) as folder:
                shown = subprocess.run([BINARY, "--high-scores"], cwd=folder.path,
                                       capture_output=True).stdout
                run = run_game(folder)
                scores = folder.read()
            # The table read before the game, and the file after it: the game's result first,
            # then the old entries 1 to 19 in order.
            kept = all(re.search(rb"\b%d \. Old %dx*\b" % (i, i), shown) for i in range(1, 21))
            after = scores.split(b"\r\n")
            kept_after = all(after[3 * i].startswith(b"Old %d" % i) for i in range(1, 20))
            results.append(None if kept and run.returncode == 0 and entered(scores) and
                           kept_after else "%s: shown %s, exit %d, kept %s" %
                           (what, kept, run.returncode, kept_after))

        # No table at all within the bound: never replaced, and said.
        endless = b"Old" + b"x" * (17 << 20)
        with Folder(endless) as folder:
            run = run_game(folder)
            unchanged = folder.read() == endless
        said = NOT_SAVED + SCORES.encode() + \
            b" cannot be read: it is too long to be a score table"
        results.append(None if run.returncode == 1 and unchanged and said in as_text(run.stdout) else
                       "no table: exit %d, unchanged %s" % (run.returncode, unchanged))
        self.cases("damaged score files", results)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--short-wait-binary", required=True)
    parser.add_argument("--in-place", action="store_true")
    options, rest = parser.parse_known_args()
    IN_PLACE = options.in_place
    BINARY = os.path.abspath(options.binary)
    SHORT_WAIT_BINARY = os.path.abspath(options.short_wait_binary)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
