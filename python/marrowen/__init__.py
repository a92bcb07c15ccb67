"""The text adventure Marrowen as an environment for programs that play it.

    import marrowen
    env = marrowen.Env()
    observation, info = env.reset(seed=1)
    observation, reward, terminated, truncated, info = env.step("N")

`Env` is one game played a command line at a time, `VectorEnv` many games stepped together in
one call of the compiled core. When Gymnasium can be imported they are a `gymnasium.Env` and a
`gymnasium.vector.VectorEnv`, and importing this package registers them as
"marrowen/Marrowen-v0", so that `gymnasium.make("marrowen/Marrowen-v0")` and
`gymnasium.make_vec("marrowen/Marrowen-v0", num_envs=8)` make them. Without Gymnasium they are
the same classes with the same methods and results, on `object`.
"""

import copy as _copy
import dataclasses as _dataclasses
import os as _os
import warnings as _warnings

from . import _core

try:
    import numpy as _np
except ImportError:  # the envs work without numpy; np_random and VectorEnv need it
    _np = None
try:
    import gymnasium as _gym
    from gymnasium import spaces as _spaces
    from gymnasium.vector import AutoresetMode as _AutoresetMode
    from gymnasium.vector.utils import batch_space as _batch_space
except ImportError:
    _gym = None

if _gym is not None:
    # The attribute in which Gymnasium's Env keeps the registration record that an env was made
    # from (an EnvSpec), named as Gymnasium's own class names it: its checker makes the env anew
    # from that record in each render mode.
    _RECORD_ATTRIBUTE = next(name for name, kind in _gym.Env.__annotations__.items()
                             if str(kind).startswith("EnvSpec"))

__version__ = _core.__version__
__all__ = ["Env", "VectorEnv", "Text", "ENV_ID", "CANDIDATE_ACTIONS", "ACTION_CHARSET",
           "OBSERVATION_CHARSET", "MAX_LINE_LENGTH", "MAX_OBSERVATION_LENGTH"]

ENV_ID = "marrowen/Marrowen-v0"

# The command lines that the valid actions are chosen from, in their fixed order: N, S, W, E, U,
# L, GET, READ, TALK, UNLOCK, EAT, SC, CON, REC, HELP, QUIT, DROP 1 .. DROP 40, KILL 1 .. KILL 40,
# EX 1 .. EX 40, then RECITE and each scroll's colour. An action mask has one flag for each.
CANDIDATE_ACTIONS = _core.CANDIDATE_ACTIONS

# The lines the game reads: at most 255 characters (a longer line is cut there, as the game's
# line reader cuts it), the empty line included. Control characters are dropped by the game, so
# the action space's characters are the printable ones of ASCII, which spell every command; the
# game reads other letters too, but a Text space needs a finite set of characters.
MAX_LINE_LENGTH = 255
ACTION_CHARSET = "".join(chr(c) for c in range(0x20, 0x7F))

# What the game writes: printable ASCII and line feeds. The game's own texts are ASCII, and the
# only text of the player's that it writes is his name, which an Env takes in ACTION_CHARSET.
OBSERVATION_CHARSET = ACTION_CHARSET + "\n"

# The longest observation a step can give; see bound.py beside this file for where it comes from.
from .bound import MAX_OBSERVATION_LENGTH  # noqa: E402


def _first_field(line):
    """The part of a typed line that the game keeps: up to a comma, or inside double quotes."""
    line = line.lstrip(" \t\n")
    if line.startswith('"'):
        return line[1:].split('"', 1)[0]
    return line.split(",", 1)[0]


def _check_seed(seed):
    if isinstance(seed, bool) or not isinstance(seed, int) or seed < 0:
        raise ValueError("a seed must be a whole number of 0 or more, not %r" % (seed,))
    return seed


def _fresh_seed():
    return int.from_bytes(_os.urandom(16), "little")


def _warn(message):
    if _gym is not None:
        _gym.logger.warn(message)
    else:
        _warnings.warn(message, stacklevel=3)


if _gym is not None:
    Text = _spaces.Text
    _EnvBase = _gym.Env
    _VectorBase = _gym.vector.VectorEnv
    _NEXT_STEP = _AutoresetMode.NEXT_STEP
else:
    _EnvBase = _VectorBase = object
    _NEXT_STEP = "NextStep"

    class Text:
        """Gymnasium's Text space where Gymnasium is not installed: strings of min_length to
        max_length characters of `charset` (both bounds inclusive)."""

        def __init__(self, max_length, *, min_length=1, charset="", seed=None):
            if not 0 <= min_length <= max_length:
                raise ValueError("need 0 <= min_length <= max_length")
            self.min_length, self.max_length = int(min_length), int(max_length)
            self.character_list = tuple(dict.fromkeys(charset))
            self.character_set = frozenset(self.character_list)
            self.seed(seed)

        def seed(self, seed=None):
            import random

            self._random = random.Random(seed)
            return [seed]

        def sample(self):
            length = self._random.randint(self.min_length, self.max_length)
            return "".join(self._random.choices(self.character_list, k=length))

        def contains(self, x):
            return (isinstance(x, str) and self.min_length <= len(x) <= self.max_length
                    and all(c in self.character_set for c in x))

        __contains__ = contains

        def __eq__(self, other):
            return (isinstance(other, Text) and (self.min_length, self.max_length) ==
                    (other.min_length, other.max_length)
                    and self.character_set == other.character_set)

        def __repr__(self):
            return "Text(%d, %d, charset=%s)" % (self.min_length, self.max_length,
                                                 "".join(sorted(self.character_set)))

    class _Tuple(tuple):
        """The batched space of a VectorEnv: one space per env."""

        def contains(self, x):
            return (isinstance(x, tuple) and len(x) == len(self)
                    and all(s.contains(v) for s, v in zip(self, x)))

        __contains__ = contains

    def _batch_space(space, n):
        return _Tuple(_copy.deepcopy(space) for _ in range(n))


def _action_space():
    return Text(MAX_LINE_LENGTH, min_length=0, charset=ACTION_CHARSET)


def _observation_space():
    return Text(MAX_OBSERVATION_LENGTH, min_length=0, charset=OBSERVATION_CHARSET)


def _check_settings(name, scrolling, max_steps, render_mode, metadata):
    for what, text in (("name", name), ("scrolling", scrolling)):
        if not isinstance(text, str) or any(c not in ACTION_CHARSET for c in text):
            raise ValueError("the %s must be a str of printable ASCII characters, not %r"
                             % (what, text))
    if not _first_field(name):
        raise ValueError("the name %r is empty as the game reads it (up to a comma, or inside "
                         "double quotes): the game would ask for it again" % name)
    if max_steps is not None and (isinstance(max_steps, bool) or not isinstance(max_steps, int)
                                  or max_steps < 0):
        raise ValueError("max_steps must be None or a whole number of 0 or more, not %r"
                         % (max_steps,))
    if render_mode is not None and render_mode not in metadata["render_modes"]:
        raise ValueError("render_mode must be None or one of %s, not %r"
                         % (metadata["render_modes"], render_mode))


class Env(_EnvBase):
    """One game of Marrowen, played a command line at a time.

    Env(seed=None, name="AGENT", scrolling="Y", max_steps=None, render_mode=None)

    reset(seed=None, options=None) -> (observation, info) starts a new game; step(action) ->
    (observation, reward, terminated, truncated, info) obeys one command line. The observation
    is the text the game writes in answer, up to and including the next prompt. The reward is
    the points gained by the step; points have no maximum, and winning (info["won"]) is the
    goal. A game ends (terminated) when the adventure is over; with max_steps it is truncated
    after that many steps. info holds points, level, hit_points, room, moves, won, died,
    seed (the game's seed: `marrowen --seed N` plays the same game), inventory (the carried
    item numbers, in order) and state_key (a 64-bit digest of the state without the random
    generator and the move count, equal for equal states, given as a signed 64-bit number so
    that it fits numpy's int64 arrays).

    Seeding is Gymnasium's: reset(seed=s) seeds the env's generator (np_random), and the seed
    of every game is drawn from it, so the same seed always gives the same sequence of games
    and the streams of different seeds do not overlap. A seed given to Env is the one the first
    reset uses when it is given none.

    valid_actions(changes="answer" or "state") lists the command lines that would change the
    game's answer or its state from here, and action_mask(changes) gives the same as a mask over
    CANDIDATE_ACTIONS; snapshot() gives its state as bytes, restore(bytes)
    goes back to it; render() shows the current observation ("ansi" mode). step releases the
    GIL while a fight runs; VectorEnv steps many games in parallel. An Env pickles through its
    snapshot.
    """

    metadata = {"render_modes": ["ansi"], "render_fps": 4}

    def __init__(self, seed=None, name="AGENT", scrolling="Y", max_steps=None, render_mode=None):
        _check_settings(name, scrolling, max_steps, render_mode, self.metadata)
        if seed is not None:
            _check_seed(seed)
        self._game = _core.Game(name, scrolling, max_steps)
        self.render_mode = render_mode
        self.action_space = _action_space()
        self.observation_space = _observation_space()
        self._first_seed = seed
        self._np_random = None
        self._np_random_seed = None
        self._stream = None  # the seed generator where numpy is not installed
        if _gym is not None and ENV_ID in _gym.registry:
            # Gymnasium's record of how to make this very env again.
            setattr(self, _RECORD_ATTRIBUTE, _dataclasses.replace(
                _gym.registry[ENV_ID],
                kwargs={"seed": seed, "name": name, "scrolling": scrolling, "max_steps": max_steps}))

    # ---- the environment protocol ----

    def reset(self, *, seed=None, options=None):
        """Starts a new game; returns (observation, info). `options` is accepted and unused."""
        if seed is None:
            seed, self._first_seed = self._first_seed, None
        else:
            _check_seed(seed)
            self._first_seed = None
        if _gym is not None:
            super().reset(seed=seed)
        elif seed is not None:
            self._seed(seed)
        return self._game.reset(self._draw_seed())

    def step(self, action):
        """Obeys one command line; returns (observation, reward, terminated, truncated, info)."""
        return self._game.step(action)

    def render(self):
        """The current observation's text (also right after a restore, drawn without a move)."""
        if self.render_mode is None:
            _warn("render() was called without a render mode: make the env with "
                  "render_mode=\"ansi\" to have the observation's text")
            return None
        return self._game.render()

    def close(self):
        """Nothing to release: there for the environment protocol."""

    # ---- beyond the protocol ----

    def valid_actions(self, changes="answer"):
        """The command lines that would change the game from here, in the candidates' fixed
        order: with changes="answer" those whose step gives another observation or state than
        the empty line's, with changes="state" those whose step leaves another state (the
        snapshot differs); empty once the game has ended."""
        return self._game.valid_actions(changes)

    def action_mask(self, changes="answer"):
        """The valid actions as a mask over CANDIDATE_ACTIONS: a numpy array of bool, True for
        each candidate that valid_actions(changes) lists (a list of bool where numpy is not
        installed); all False once the game has ended."""
        return self._game.action_mask(changes, _np is not None)

    def snapshot(self):
        """The game's state as bytes, the same on every platform."""
        return self._game.snapshot()

    def restore(self, snapshot):
        """Goes back to a snapshot (the bytes that snapshot() gave); returns (observation, info)
        with an empty observation. render() then shows the room, the status and the prompt."""
        if isinstance(snapshot, (bytearray, memoryview)):
            snapshot = bytes(snapshot)
        if not isinstance(snapshot, bytes):
            raise TypeError("restore takes the bytes that snapshot() gives, not %s"
                            % type(snapshot).__name__)
        return self._game.restore(snapshot)

    @property
    def name(self):
        """The player's name in the game in play (a restored one's own), else the one given."""
        return self._game.name

    @property
    def scrolling(self):
        return self._game.scrolling

    @property
    def max_steps(self):
        return self._game.max_steps

    @property
    def seed(self):
        """The seed of the game in play (None before the first reset)."""
        return self._game.seed

    # ---- the generator of the games' seeds ----

    def _seed(self, seed):
        if _np is not None:
            sequence = _np.random.SeedSequence(seed)
            self._np_random = _np.random.Generator(_np.random.PCG64(sequence))
            self._np_random_seed = sequence.entropy
        else:
            self._stream = _core.SeedStream(seed)
            self._np_random_seed = seed

    def _draw_seed(self):
        if _np is not None:
            return int(self.np_random.integers(0, 2**63))
        if self._stream is None:
            self._seed(_fresh_seed())
            self._np_random_seed = -1
        return self._stream.next()

    if _gym is None:

        @property
        def np_random(self):
            """The env's generator (numpy's), seeded by reset(seed=...) or else at random."""
            if _np is None:
                raise ModuleNotFoundError("np_random is a numpy Generator, and numpy is not "
                                          "installed (the env draws its seeds without it)")
            if self._np_random is None:
                self._seed(_fresh_seed())
                self._np_random_seed = -1
            return self._np_random

        @np_random.setter
        def np_random(self, value):
            self._np_random, self._np_random_seed = value, -1

        @property
        def np_random_seed(self):
            if self._np_random_seed is None and _np is not None:
                self.np_random
            return self._np_random_seed

        @property
        def unwrapped(self):
            return self

        def __enter__(self):
            return self

        def __exit__(self, *args):
            self.close()
            return False

        def __str__(self):
            return "<Env instance>"


class VectorEnv(_VectorBase):
    """Many games of Marrowen, all stepped in one call of the compiled core with the GIL
    released, on `threads` threads.

    VectorEnv(num_envs, seed=None, name="AGENT", scrolling="Y", max_steps=None,
              render_mode=None, threads=1)

    reset(seed=None) -> (observations, infos); step(actions) -> (observations, rewards,
    terminations, truncations, infos), with a tuple of num_envs texts, numpy arrays of rewards
    and end flags, and infos as a dict of arrays (each key with its "_key" mask) as Gymnasium's
    vector envs give them. An env whose game ended is reset at the next step ("next-step"
    autoreset): that step ignores its action and gives the new game's first observation with a
    reward of 0. reset(seed=s) seeds env i's generator with s + i, so env i plays the games of
    Env().reset(seed=s + i) and the resets after it. valid_actions() gives every env's list in
    one call, action_masks() every env's mask over CANDIDATE_ACTIONS as one array of bool.
    Needs numpy.
    """

    metadata = {"render_modes": ["ansi"], "render_fps": 4, "autoreset_mode": _NEXT_STEP}

    def __init__(self, num_envs, seed=None, name="AGENT", scrolling="Y", max_steps=None,
                 render_mode=None, threads=1):
        if _np is None:
            raise ModuleNotFoundError("marrowen.VectorEnv gives numpy arrays, and numpy is not "
                                      "installed")
        for what, n in (("num_envs", num_envs), ("threads", threads)):
            if isinstance(n, bool) or not isinstance(n, int) or n < 1:
                raise ValueError("%s must be a whole number of 1 or more, not %r" % (what, n))
        _check_settings(name, scrolling, max_steps, render_mode, self.metadata)
        if seed is not None:
            _check_seed(seed)
        self.num_envs = num_envs
        self.render_mode = render_mode
        self._games = _core.VectorGames(num_envs, name, scrolling, max_steps, threads)
        self.single_action_space = _action_space()
        self.single_observation_space = _observation_space()
        self.action_space = _batch_space(self.single_action_space, num_envs)
        self.observation_space = _batch_space(self.single_observation_space, num_envs)
        self._first_seed = seed

    def reset(self, *, seed=None, options=None):
        """Starts a new game in every env; returns (observations, infos). `seed` is a whole
        number (env i's generator is seeded with seed + i) or a list of one seed or None per
        env. `options` is accepted and unused."""
        if seed is None:
            seed, self._first_seed = self._first_seed, None
        else:
            self._first_seed = None
        if seed is None:
            seeds = [None] * self.num_envs
        elif isinstance(seed, int) and not isinstance(seed, bool):
            seeds = [_check_seed(seed) + i for i in range(self.num_envs)]
        else:
            seeds = list(seed)
            if len(seeds) != self.num_envs:
                raise ValueError("reset takes one seed for each of the %d envs, not %d"
                                 % (self.num_envs, len(seeds)))
            for s in seeds:
                if s is not None:
                    _check_seed(s)
        if _gym is not None:
            super().reset(seed=seeds[0] if isinstance(seed, int) else None)
        return self._games.reset(seeds)

    def step(self, actions):
        """One command line for each env, as a list or a tuple of strs or a numpy array of them
        (of objects or of unicode); returns (observations, rewards, terminations, truncations,
        infos)."""
        return self._games.step(actions)

    def valid_actions(self, changes="answer"):
        """Every env's valid actions, a list each (empty for an env that resets at the next
        step)."""
        return self._games.valid_actions(changes)

    def action_masks(self, changes="answer"):
        """Every env's valid actions as a mask over CANDIDATE_ACTIONS, in one call: a numpy
        array of bool of shape (num_envs, len(CANDIDATE_ACTIONS)), a row all False for an env
        that resets at the next step."""
        return self._games.action_masks(changes)

    def render(self):
        """Every env's current observation, as a tuple of texts ("ansi" mode)."""
        if self.render_mode is None:
            _warn("render() was called without a render mode: make the env with "
                  "render_mode=\"ansi\" to have the observations' texts")
            return None
        return self._games.render()

    @property
    def threads(self):
        return self._games.threads

    if _gym is None:
        closed = False

        def close(self, **kwargs):
            self.closed = True

        @property
        def unwrapped(self):
            return self

        def __enter__(self):
            return self

        def __exit__(self, *args):
            self.close()
            return False


if _gym is not None and ENV_ID not in _gym.registry:
    _gym.register(id=ENV_ID, entry_point="marrowen:Env", vector_entry_point="marrowen:VectorEnv")
