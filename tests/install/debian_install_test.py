#!/usr/bin/env python3
"""The Debian package as a machine gets it: lintian's verdict, then the package installed, played by
two ordinary users into the one shared high-score table, its privilege looked at while a game
waits, the paths a player must not reach through the game, a table made unreadable, damaged or
held by another program, rounds of games killed with SIGKILL, and at the end remove and purge.

Run as root, on a machine where the package may be installed and two users made (CI):

    debian_install_test.py PACKAGE.deb

Every check prints a line; the script exits 1 when any failed. The users it makes and the package
are gone again at the end.
"""

import fcntl
import grp
import os
import pwd
import random
import re
import shutil
import subprocess
import sys
import threading
import time

PROGRAM = "/usr/games/marrowen"
FOLDER = "/var/games/marrowen"
TABLE = FOLDER + "/MARROWEN.TXT"
USERS = ["marrowen-ann", "marrowen-bob"]
HERE = os.path.dirname(os.path.abspath(__file__))
# A game in which the player dies in a fight with 5 points: a result that enters the table.
with open(os.path.join(HERE, "..", "golden", "fight_death.in"), "rb") as f:
    OPTIONS, _, FIGHT = f.read().partition(b"\n")
OPTIONS = OPTIONS.decode().split()
NOT_SAVED = b"The high scores could not be saved: "
WAITING = b"Waiting for the high-score file, which another program holds..."
DENIED = b"Permission denied"

failures = []


def check(what, ok, detail=""):
    print("%s: %s%s" % ("ok" if ok else "FAILED", what, "" if ok else " (%s)" % detail))
    if not ok:
        failures.append(what)


def run(*command, **options):
    return subprocess.run(list(command), capture_output=True, **options)


def typed(name):
    """The fight's lines with `name` as the player's name (the second line)."""
    lines = FIGHT.split(b"\n")
    lines[1] = name.encode()
    return b"\n".join(lines)


def entry(name):
    return name.encode().ljust(10) + b" (killed by"


def as_user(user, arguments=(), options=None):
    """The installed program as `user` (set-group-id as installed: setpriv execs it directly),
    started in / (which the user may not write), with a plain environment."""
    account = pwd.getpwnam(user)
    command = ["setpriv", "--reuid=%d" % account.pw_uid, "--regid=%d" % account.pw_gid,
               "--init-groups", "--", PROGRAM] + (options or OPTIONS) + list(arguments)
    return command, {"cwd": "/", "env": {"PATH": "/usr/bin:/bin", "TERM": "dumb", "LANG": "C"}}


def play(user, name, arguments=()):
    command, where = as_user(user, arguments)
    return subprocess.run(command, input=typed(name), capture_output=True, timeout=120, **where)


def table():
    with open(TABLE, "rb") as f:
        return f.read()


def set_table(data):
    """Written over in place, as root, so that the file keeps its owner and permission bits."""
    with open(TABLE, "r+b") as f:
        f.write(data)
        f.truncate()


def beside():
    return sorted(set(os.listdir(FOLDER)) - {"MARROWEN.TXT"})


def old_table(line_end=b"\r\n"):
    """20 entries "Old 1" to "Old 20" below the 5 points of the fight."""
    lines = []
    for i in range(1, 21):
        lines += [b"Old %d" % i, b" -%d " % i, b" 1 "]
    return line_end.join(lines) + line_end


def whole(data):
    lines = data.split(b"\r\n")
    return len(lines) == 61 and lines[60] == b""


def mode_and_owner(path):
    status = os.stat(path)
    return "%04o %s:%s" % (status.st_mode & 0o7777, pwd.getpwuid(status.st_uid).pw_name,
                           grp.getgrgid(status.st_gid).gr_name)


def gid_line(pid):
    """Real, effective, saved and file-system group of the process."""
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("Gid:"):
                return [int(value) for value in line.split()[1:]]
    return []


def read_until(stream, text, seconds=20):
    """The program's output up to `text` (bytes), read as it comes."""
    shown = b""
    until = time.monotonic() + seconds
    while text not in shown and time.monotonic() < until:
        piece = os.read(stream.fileno(), 65536)
        if not piece:
            break
        shown += piece
    return shown


# ---- the package ---------------------------------------------------------------------------

def lintian(package):
    result = run("lintian", "--pedantic", "-I", "--no-tag-display-limit", package)
    tags = [line for line in result.stdout.decode().splitlines() if re.match(r"^[EWIPX]: ", line)]
    for tag in tags:
        print("   lintian " + tag)
    bad = [tag for tag in tags if tag[0] in "EW"]
    check("lintian --pedantic -I reports no error and no warning", not bad, "; ".join(bad))


def install(package):
    environment = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    result = run("apt-get", "install", "-y", "-q", os.path.abspath(package), env=environment)
    check("the package installs", result.returncode == 0, result.stderr.decode()[-400:])
    check("the program is set-group-id root:games 2755", mode_and_owner(PROGRAM) ==
          "2755 root:games", mode_and_owner(PROGRAM))
    check("the table's folder is root:games 2770", mode_and_owner(FOLDER) == "2770 root:games",
          mode_and_owner(FOLDER))
    check("the table is root:games 664", mode_and_owner(TABLE) == "0664 root:games",
          mode_and_owner(TABLE))
    desktop = run("desktop-file-validate", "/usr/share/applications/marrowen.desktop")
    check("the desktop entry is valid", desktop.returncode == 0 and not desktop.stdout,
          desktop.stdout.decode())


# ---- playing ---------------------------------------------------------------------------------

def two_users():
    for user, name in zip(USERS, ["Ann", "Bob"]):
        game = play(user, name)
        check("%s plays a game from / and it ends with a result" % user,
              game.returncode == 0 and NOT_SAVED not in game.stdout,
              "exit %d, %r" % (game.returncode, game.stdout[-300:]))
    scores = table()
    check("both results are in the one table", entry("Ann") in scores and entry("Bob") in scores)
    check("the table stays root:games 664", mode_and_owner(TABLE) == "0664 root:games",
          mode_and_owner(TABLE))
    check("nothing is left beside the table", beside() == [], beside())
    command, where = as_user(USERS[1], ["--high-scores"], options=[])
    shown = subprocess.run(command, capture_output=True, timeout=60, **where)
    check("a player reads the table with --high-scores", shown.returncode == 0 and
          b". Ann" in shown.stdout and b". Bob" in shown.stdout, shown.stderr.decode())


def group_while_waiting():
    user = USERS[0]
    own = pwd.getpwnam(user).pw_gid
    games = grp.getgrnam("games").gr_gid
    command, where = as_user(user)
    game = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, **where)
    lines = typed("Gid").split(b"\n")  # ends with the three end screens' RETURNs and ""
    seen = {}
    # At the title screen's prompt, and at the table screen's, after the table's calls.
    read_until(game.stdout, b"Press RETURN")
    seen["at the title screen"] = gid_line(game.pid)
    game.stdin.write(b"\n".join(lines[:-3]) + b"\n")  # up to the table screen
    game.stdin.flush()
    shown = read_until(game.stdout, b"Points")
    if b"Press RETURN" not in shown.rpartition(b"Points")[2]:
        read_until(game.stdout, b"Press RETURN")
    seen["at the table screen"] = gid_line(game.pid)
    game.communicate(b"\n\n", timeout=30)
    for moment, gids in seen.items():
        check("%s the effective group is the player's own, games only the saved one" % moment,
              len(gids) == 4 and gids[1] == own and gids[3] == own and gids[2] == games,
              "Gid: %s" % gids)
    check("that game's result is in the table", entry("Gid") in table())


def refused_paths():
    user = USERS[1]
    other = FOLDER + "/OTHER.TXT"
    game = play(user, "Eve", ["--scores", other])
    check("--scores %s is refused with Permission denied" % other,
          game.returncode == 1 and DENIED in game.stdout and not os.path.exists(other),
          "exit %d" % game.returncode)
    game = play(user, "Eve", ["--transcript", FOLDER + "/t"])
    check("--transcript %s/t is refused with Permission denied" % FOLDER,
          game.returncode == 2 and DENIED in game.stderr and not os.path.exists(FOLDER + "/t"),
          "exit %d, %r" % (game.returncode, game.stderr))
    check("nothing is left beside the table", beside() == [], beside())


def unreadable_damaged_and_held():
    user = USERS[0]
    set_table(old_table())
    os.chmod(TABLE, 0)
    game = play(user, "Una")
    os.chmod(TABLE, 0o664)
    check("an unreadable table is not replaced, and the game says why",
          game.returncode == 1 and NOT_SAVED in game.stdout and DENIED in game.stdout and
          table() == old_table(), "exit %d" % game.returncode)

    set_table(old_table(b"\n").replace(b"Old 3\n", b"Old 3" + b"x" * (1 << 20) + b"\n"))
    game = play(user, "Dan")
    after = table().split(b"\r\n")
    kept = all(after[3 * i].startswith(b"Old %d" % i) for i in range(1, 20))
    check("a damaged table keeps every entry that can be read",
          game.returncode == 0 and after[0].startswith(entry("Dan")) and kept and whole(table()),
          "exit %d" % game.returncode)

    endless = b"Old" + b"x" * (16 << 20)
    set_table(endless)
    game = play(user, "Tom")
    check("a file of 16 MiB without its lines is never replaced",
          game.returncode == 1 and b"too long to be a score table" in game.stdout and
          table() == endless, "exit %d" % game.returncode)

    set_table(old_table())
    holder = open(TABLE, "rb")
    fcntl.flock(holder, fcntl.LOCK_EX)
    threading.Timer(2.5, holder.close).start()
    game = play(user, "Hal")
    check("a game waits for another program's lock, says so, and saves once it is let go",
          game.returncode == 0 and WAITING in game.stdout and table().startswith(entry("Hal")),
          "exit %d" % game.returncode)
    check("nothing is left beside the table", beside() == [], beside())


def group_not_handled():
    """The group that cannot be given up or taken back (strace makes setresgid fail): nothing is
    saved, and the game says why. Played by root, whose own calls would never fail."""
    if shutil.which("strace") is None:
        print("skipped: the group that cannot be handled (strace is not installed)")
        return
    set_table(old_table())
    # The program's calls of setresgid: 1 gives the group up at the start, 2 takes it back for
    # the first call on the table, 3 gives it up again after that call.
    cases = [(1, 1, b"", b"cannot give up the group of the shared high-score table"),
             (2, 1, b"the group of the shared high-score table cannot be taken back", b""),
             (3, 1, b"", b"cannot give up the group of the shared high-score table")]
    for number, status, shown, said in cases:
        game = subprocess.run(["strace", "-f", "-qq", "-o", "/dev/null", "-e",
                               "inject=setresgid:error=EPERM:when=%d" % number, PROGRAM] +
                              OPTIONS, input=typed("Sid"), capture_output=True, timeout=60,
                              cwd="/")
        check("setresgid number %d failing saves nothing and says why" % number,
              game.returncode == status and shown in game.stdout.replace(b"\n", b" ") and
              said in game.stderr and DENIED not in game.stderr and table() == old_table(),
              "exit %d, %r %r" % (game.returncode, game.stdout[-200:], game.stderr))
    check("nothing is left beside the table", beside() == [], beside())


def children_of(pid):
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if int(fields[1]) == pid:
                found.append(int(entry))
    return found


def killed_inside_the_update():
    """A game held back by strace at a moment of its update and killed there: with its journal
    written but not synced, before the table is written over, and before the table is cut to its
    length. The next game finishes the update, so the killed game's result is in the table."""
    if shutil.which("strace") is None:
        print("skipped: games killed inside the update (strace is not installed)")
        return
    for call, moment in [("fsync", "with the journal written, not yet synced"),
                         ("pwrite64", "before the table is written over"),
                         ("ftruncate", "before the table is cut to its length")]:
        set_table(old_table())
        command, where = as_user(USERS[0])
        tracer = subprocess.Popen(["strace", "-f", "-qq", "-o", "/dev/null", "-e",
                                   "inject=%s:delay_enter=5000000:when=1" % call] + command,
                                  stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, **where)
        tracer.stdin.write(typed("Kim"))
        tracer.stdin.close()
        until = time.monotonic() + 10
        while beside() != ["MARROWEN.TXT.journal"] and time.monotonic() < until:
            time.sleep(0.01)
        time.sleep(0.2)  # into the held-back call
        journal = beside()
        for pid in children_of(tracer.pid):
            os.kill(pid, 9)
        tracer.wait()
        after = play(USERS[1], "After")
        scores = table()
        check("a game killed %s leaves a journal that the next game applies" % moment,
              journal == ["MARROWEN.TXT.journal"] and after.returncode == 0 and
              entry("Kim") in scores and entry("After") in scores and whole(scores) and
              beside() == [], "journal %s, exit %d" % (journal, after.returncode))


def killed_rounds():
    generator = random.Random(25)
    results = []
    for number in range(3):
        set_table(old_table())
        names = ["R%dG%d" % (number, i) for i in range(10)]
        games = []
        for i, name in enumerate(names):
            command, where = as_user(USERS[i % 2])
            game = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                    stderr=subprocess.DEVNULL, **where)
            game.stdin.write(typed(name))
            game.stdin.close()
            games.append(game)
        killed = generator.sample(range(len(games)), len(games) // 2)
        start = time.monotonic()
        for i in sorted(killed):
            time.sleep(max(0.0, start + generator.uniform(0, 0.012) - time.monotonic()))
            games[i].kill()
        saved = []
        for name, game in zip(names, games):
            shown = game.stdout.read()
            game.wait()
            if game.returncode == 0 and NOT_SAVED not in shown:
                saved.append(name)
        play(USERS[number % 2], "After")  # one more game, which finishes what was left
        scores = table()
        lost = [name for name in saved if entry(name) not in scores]
        results.append((len(saved), lost, whole(scores), beside()))
    check("rounds of 10 games of two users, half killed (%s saved), lose no saved result and "
          "leave a whole table and nothing beside it" % "/".join(str(r[0]) for r in results),
          all(not lost and is_whole and not left for _, lost, is_whole, left in results),
          results)


# ---- remove and purge ------------------------------------------------------------------------

def remove_and_purge():
    scores = table()
    removed = run("dpkg", "--remove", "marrowen")
    check("remove keeps the table", removed.returncode == 0 and not os.path.exists(PROGRAM) and
          os.path.exists(TABLE) and table() == scores, removed.stderr.decode()[-300:])
    purged = run("dpkg", "--purge", "marrowen")
    status = run("dpkg-query", "-W", "-f=${db:Status-Status}", "marrowen")
    check("purge leaves nothing", purged.returncode == 0 and not os.path.exists(FOLDER) and
          status.stdout.decode() in ("", "not-installed"),
          purged.stderr.decode()[-300:] + status.stdout.decode())


def main():
    if len(sys.argv) != 2 or os.geteuid() != 0:
        sys.exit("usage (as root): debian_install_test.py PACKAGE.deb")
    run("dpkg", "--purge", "marrowen")  # what an earlier run may have left
    for user in USERS:
        run("userdel", user)
        subprocess.run(["useradd", "--no-create-home", "--shell", "/usr/sbin/nologin", user],
                       check=True)
    try:
        lintian(sys.argv[1])
        install(sys.argv[1])
        two_users()
        group_while_waiting()
        refused_paths()
        unreadable_damaged_and_held()
        group_not_handled()
        killed_inside_the_update()
        killed_rounds()
        remove_and_purge()
    finally:
        if os.path.exists(PROGRAM):
            run("dpkg", "--purge", "marrowen")
        for user in USERS:
            run("userdel", user)
    print("%d check(s) failed" % len(failures) if failures else "every check held")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
