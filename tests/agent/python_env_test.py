"""marrowen.Env from Python: the environment protocol's shapes and spaces, Gymnasium's seeding,
episodes and their ends, render, snapshots and pickling, environments shipped to a process
pool, and Gymnasium's own checker where Gymnasium is there.

    python3 python_env_test.py      (PYTHONPATH: the package; see python_support.py)
"""

import inspect
import multiprocessing
import os
import pickle
import random
import subprocess
import sys
import unittest
import warnings

import python_support
from python_support import gymnasium, needs_gymnasium, needs_numpy, numpy

import marrowen

WALK = ["N", "S", "GET", "L", "E", "W", "SC", "N", "DROP 3", "HELP"] * 3
# The games' seeds that Env().reset(seed=1) and the two resets after it draw: numpy's
# Generator(PCG64(1)).integers(0, 2**63), with numpy or without it.
SEEDS_OF_1 = [4720721261117928063, 8766480278738261043, 1329637740802083942]


def play(env, lines):
    """What the lines give, step by step, from where `env` stands."""
    seen = []
    for line in lines:
        observation, reward, terminated, truncated, info = env.step(line)
        seen.append((observation, reward, terminated, truncated, sorted(info.items())))
        if terminated:
            break
    return seen


def play_shipped(env):
    return play(env, WALK)


def episode_points(seed):
    env = marrowen.Env(seed=seed)
    env.reset()
    return seed, [dict(info)["points"] for *_, info in play(env, WALK)]


def random_episode(env, chooser, observe):
    """A random agent's episode over the valid actions (but QUIT); observe(text) sees each
    observation."""
    observation, info = env.reset(seed=chooser.randrange(2**32))
    observe(observation)
    while True:
        actions = [a for a in env.valid_actions() if a != "QUIT"]
        observation, _, terminated, truncated, info = env.step(chooser.choice(actions))
        observe(observation)
        if terminated or truncated:
            return info


class EnvTest(unittest.TestCase):
    def test_reset_and_step_have_the_protocols_shapes(self):
        env = marrowen.Env(seed=1)
        observation, info = env.reset()
        self.assertTrue(observation.startswith("MARROWEN v"))
        self.assertTrue(observation.endswith(" P>"))
        self.assertEqual(sorted(info), ["died", "hit_points", "inventory", "level", "moves",
                                        "points", "room", "seed", "state_key", "won"])
        self.assertEqual((info["room"], info["moves"], info["hit_points"], info["seed"]),
                         (1, 0, 100.0, SEEDS_OF_1[0]))
        observation, reward, terminated, truncated, info = env.step("N")
        self.assertIsInstance(observation, str)
        self.assertIsInstance(reward, float)
        self.assertIs(terminated, False)
        self.assertIs(truncated, False)
        self.assertEqual(info["moves"], 1)
        actions = env.valid_actions()
        self.assertTrue(actions and all(a in env.action_space for a in actions))
        self.assertIn(observation, env.observation_space)
        # Python signatures, keyword-only seed and options as Gymnasium has them.
        parameters = inspect.signature(env.reset).parameters
        self.assertEqual([(p.name, p.kind, p.default) for p in parameters.values()],
                         [("seed", inspect.Parameter.KEYWORD_ONLY, None),
                          ("options", inspect.Parameter.KEYWORD_ONLY, None)])
        self.assertEqual(list(inspect.signature(env.step).parameters), ["action"])

    def test_what_a_search_needs(self):
        env = marrowen.Env(seed=6)
        _, info = env.reset()
        self.assertEqual(info["inventory"], ())
        key = info["state_key"]
        self.assertTrue(-2**63 <= key < 2**63)
        # A line that changes nothing but text keeps the key (the move count is not in it).
        self.assertEqual(env.step("SC")[4]["state_key"], key)
        answer, state = env.valid_actions(), env.valid_actions(changes="state")
        self.assertTrue(set(state) < set(answer))
        self.assertEqual(state, [a for a in answer if a in state])  # the same order
        self.assertNotIn("SC", state)
        self.assertIn("SC", answer)
        after = {}
        for line in ["", "SC"] + state:
            probe = marrowen.Env()
            probe.restore(env.snapshot())
            probe.step(line)
            after[line] = probe.snapshot()
        self.assertEqual(after["SC"], after[""])
        self.assertNotIn(after[""], [after[line] for line in state])
        info = env.step("GET")[4]
        self.assertEqual(info["inventory"], (9,))  # the AXE of the courtyard
        with self.assertRaisesRegex(ValueError, "answer"):
            env.valid_actions(changes="text")

    def test_the_action_mask_flags_the_valid_actions_among_the_candidates(self):
        candidates = marrowen.CANDIDATE_ACTIONS
        self.assertEqual((len(candidates), candidates[:6], candidates[-1]),
                         (142, ("N", "S", "W", "E", "U", "L"), "RECITE PURPLE"))
        env = marrowen.Env(seed=4)

        def check_mask(why):
            for changes in ("answer", "state"):
                mask = env.action_mask(changes=changes)
                if numpy is not None:
                    self.assertEqual((mask.dtype, mask.shape), (numpy.bool_, (len(candidates),)))
                else:  # the package works without numpy, and gives a list of bool then
                    self.assertIsInstance(mask, list)
                    self.assertTrue(all(flag is True or flag is False for flag in mask))
                self.assertEqual([a for a, flag in zip(candidates, mask) if flag],
                                 env.valid_actions(changes), "%s, %s" % (why, changes))

        check_mask("before the first reset")
        env.reset()
        chooser = random.Random(4)
        for step in range(40):  # fights, items taken and dropped, rooms of the map
            check_mask("step %d" % step)
            env.step(chooser.choice([a for a in env.valid_actions() if a != "QUIT"]))
        env.step("QUIT")
        check_mask("after a quit")
        env.step("L")
        self.assertFalse(any(env.action_mask()))  # the game has ended
        check_mask("at the end")
        with self.assertRaisesRegex(ValueError, "answer"):
            env.action_mask(changes="text")

    def test_spaces_and_metadata(self):
        env = marrowen.Env()
        self.assertEqual(env.metadata["render_modes"], ["ansi"])
        self.assertGreater(env.metadata["render_fps"], 0)
        self.assertEqual((env.action_space.min_length, env.action_space.max_length), (0, 255))
        self.assertEqual(env.observation_space.min_length, 0)
        self.assertEqual(env.observation_space.max_length, marrowen.MAX_OBSERVATION_LENGTH)
        self.assertEqual(set(env.action_space.character_set), set(marrowen.ACTION_CHARSET))
        self.assertEqual(set(env.observation_space.character_set),
                         set(marrowen.ACTION_CHARSET) | {"\n"})
        for line in ["", "N", "KILL 9", "x" * 255]:
            self.assertIn(line, env.action_space)
        for line in ["x" * 256, "N\n", "\u00e9"]:
            self.assertNotIn(line, env.action_space)
        # A sampled line is one the game reads and answers within the observation space.
        env.action_space.seed(5)
        env.reset(seed=5)
        for _ in range(20):
            self.assertIn(env.step(env.action_space.sample())[0], env.observation_space)
        expected_base = gymnasium.Env if gymnasium else object
        self.assertEqual(marrowen.Env.__bases__, (expected_base,))

    def test_the_longest_observations_of_many_games_are_inside_the_space(self):
        env = marrowen.Env(max_steps=300)
        chooser = random.Random(11)
        longest = [0, ""]
        outside = []

        def observe(text):
            if text not in env.observation_space:
                outside.append(text[:200])
            if len(text) > longest[0]:
                longest[:] = [len(text), text]

        for _ in range(150):
            random_episode(env, chooser, observe)
        # The developer's immortal mode with everything carried: the longest status lists and
        # the fights of a player with 1000 hit points and full armour.
        immortal = marrowen.Env(name="WABEK472", max_steps=300)
        for seed in range(10):
            observe(immortal.reset(seed=seed)[0])
            observe(immortal.step("72")[0])  # the developer's confirmation
            observe(immortal.step("OBJ")[0])
            observe(immortal.step("CALC")[0])
            random_episode(immortal, chooser, observe)
        self.assertEqual(outside, [])
        self.assertGreater(longest[0], 1000)  # the search did reach long fights
        self.assertLess(longest[0], env.observation_space.max_length)

    def test_seeding_is_gymnasiums(self):
        env = marrowen.Env()
        seeds = [env.reset(seed=1)[1]["seed"]] + [env.reset()[1]["seed"] for _ in range(2)]
        self.assertEqual(seeds, SEEDS_OF_1)  # the same with numpy, without it, with gymnasium
        # The same seed, the same episodes; a seed given to Env is the first reset's.
        first, second = marrowen.Env(5), marrowen.Env()
        self.assertEqual(first.reset()[0], second.reset(seed=5, options={})[0])
        self.assertEqual(play(first, WALK), play(second, WALK))
        first.reset()
        second.reset()
        self.assertEqual(play(first, WALK), play(second, WALK))
        # Neighbouring seeds' streams do not overlap, as consecutive game seeds used to.
        streams = []
        for seed in (7, 8):
            env = marrowen.Env(seed=seed)
            streams.append([env.reset()[1]["seed"] for _ in range(50)])
        self.assertFalse(set(streams[0]) & set(streams[1]))
        # Without a seed, episodes differ.
        self.assertNotEqual(marrowen.Env().reset()[1]["seed"], marrowen.Env().reset()[1]["seed"])
        for bad in (-1, 1.5, "1", True):
            with self.subTest(seed=bad):
                with self.assertRaises((ValueError, TypeError, Exception)):
                    marrowen.Env().reset(seed=bad)

    @needs_numpy
    def test_np_random_is_the_generator_the_seeds_come_from(self):
        env = marrowen.Env()
        env.reset(seed=3)
        expected = numpy.random.Generator(numpy.random.PCG64(3))
        expected.integers(0, 2**63)
        self.assertEqual(env.np_random.bit_generator.state, expected.bit_generator.state)
        drawn = int(expected.integers(0, 2**63))
        self.assertEqual(env.reset()[1]["seed"], drawn)

    def test_the_seed_in_info_replays_the_game_in_the_program(self):
        binary = os.environ.get("MARROWEN_BINARY")
        if not binary:
            self.skipTest("MARROWEN_BINARY names no program")
        env = marrowen.Env(seed=42, name="Ann")
        observation, info = env.reset()
        steps = [env.step(line)[0] for line in ["N", "L", "GET"]]
        plain = subprocess.run([binary, "--seed", str(info["seed"]), "--no-pause"],
                               input="\nAnn\nY\nN\nL\nGET\nQUIT\nL\n", capture_output=True,
                               text=True, check=True).stdout
        for text in [observation.split("\n", 1)[1]] + steps:
            self.assertIn(text, plain)

    def test_a_reset_shows_what_the_first_shows_after_a_game_or_a_restore(self):
        first = marrowen.Env().reset(seed=4)[0]
        env = marrowen.Env(seed=2)
        env.reset()
        play(env, WALK[:3])
        self.assertEqual(env.reset(seed=4)[0], first)  # in the middle of a game
        env.restore(env.snapshot())
        self.assertEqual(env.reset(seed=4)[0], first)  # after a restore

    def test_a_quit_terminates_and_then_steps_are_refused(self):
        env = marrowen.Env(seed=1)
        with self.assertRaises(RuntimeError):
            env.step("N")  # before any reset
        env.reset()
        env.step("QUIT")
        observation, _, terminated, truncated, info = env.step("L")
        self.assertTrue(terminated)
        self.assertFalse(truncated)
        self.assertIn("You quit.", observation)
        self.assertFalse(info["won"] or info["died"])
        self.assertEqual(env.valid_actions(), [])
        with self.assertRaises(RuntimeError):
            env.step("N")
        with self.assertRaises(TypeError):
            marrowen.Env(seed=1).step(3)

    def test_settings_are_checked(self):
        env = marrowen.Env(seed=1, max_steps=3)
        env.reset()
        self.assertEqual([env.step("L")[3] for _ in range(4)], [False, False, True, True])
        for settings in [{"max_steps": -1}, {"name": ""}, {"name": ", Ann"}, {"name": "Jos\u00e9"},
                         {"render_mode": "human"}, {"scrolling": 1}]:
            with self.subTest(settings=settings):
                with self.assertRaises(ValueError):
                    marrowen.Env(**settings)

    def test_render_shows_the_observation_without_a_move(self):
        env = marrowen.Env(seed=2, render_mode="ansi")
        self.assertEqual(env.render(), "")
        observation, _ = env.reset()
        self.assertEqual(env.render(), observation)
        observation = env.step("N")[0]
        self.assertEqual(env.render(), observation)
        snapshot = env.snapshot()
        env.step("S")
        self.assertEqual(env.restore(snapshot)[0], "")
        view = env.render()
        self.assertIn("You are ", view)
        self.assertTrue(view.endswith(" P>"))
        self.assertIn(view, env.observation_space)
        self.assertEqual((env.render(), env.snapshot()), (view, snapshot))  # nothing was spent
        # The room the view shows is the one a look would show.
        look = env.step("L")[0]
        self.assertIn(view.split("\n\n")[1], look)
        # Without a render mode, as Gymnasium's envs do: a warning and None.
        quiet = marrowen.Env(seed=2)
        quiet.reset()
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            self.assertIsNone(quiet.render())
        self.assertTrue(caught)

    def test_snapshots_and_pickles_carry_the_whole_future(self):
        env = marrowen.Env(seed=3, max_steps=100, render_mode="ansi")
        env.reset()
        play(env, WALK[:7])
        snapshot = env.snapshot()
        shown = env.render()
        shipped = pickle.loads(pickle.dumps(env))
        self.assertEqual((shipped.max_steps, shipped.name, shipped.seed, shipped.render()),
                         (100, "AGENT", env.seed, shown))
        expected = play(env, WALK)
        self.assertEqual(play(shipped, WALK), expected)
        self.assertEqual(shipped.reset()[0], env.reset()[0])  # the seed stream goes on too
        observation, info = env.restore(snapshot)
        self.assertEqual(observation, "")
        self.assertEqual(env.snapshot(), snapshot)
        # An Env never reset pickles too, and restores into a fresh one.
        self.assertEqual(pickle.loads(pickle.dumps(marrowen.Env(seed=9))).reset()[0],
                         marrowen.Env(seed=9).reset()[0])
        fresh = marrowen.Env()
        fresh.restore(bytearray(snapshot))
        self.assertEqual([step[:4] for step in play(fresh, WALK)],
                         [step[:4] for step in expected])

    def test_a_restored_game_is_the_snapshots_own_and_restore_takes_bytes(self):
        ann = marrowen.Env(seed=4, name="Ann")
        ann.reset()
        ann.step("N")
        env = marrowen.Env(seed=4, name="Bob")
        self.assertEqual(env.name, "Bob")
        env.reset()
        env.restore(ann.snapshot())
        self.assertEqual(env.name, "Ann")
        self.assertEqual(env.step("SC")[0], ann.step("SC")[0])
        for bad in ["MRWS", None, 12, [1, 2]]:
            with self.subTest(bad=bad):
                with self.assertRaisesRegex(TypeError, "bytes that snapshot\\(\\) gives, not "
                                            + type(bad).__name__):
                    env.restore(bad)

    def test_bytes_that_are_no_snapshot_are_refused(self):
        env = marrowen.Env(seed=1)
        env.reset()
        good = env.snapshot()
        for bad in [b"", b"MRWS", good[:-1], good + b"x"]:
            with self.subTest(bad=bad[:12]):
                with self.assertRaises(ValueError):
                    env.restore(bad)
        self.assertEqual(env.snapshot(), good)  # a refused restore changes nothing

    def test_environments_run_in_a_process_pool(self):
        env = marrowen.Env(seed=7)
        env.reset()
        play(env, WALK[:5])
        expected = play(pickle.loads(pickle.dumps(env)), WALK)
        with multiprocessing.get_context("spawn").Pool(3) as pool:
            self.assertEqual(pool.map(play_shipped, [env] * 3), [expected] * 3)
            by_seed = dict(pool.map(episode_points, range(1, 7)))
        self.assertEqual(by_seed, dict(map(episode_points, range(1, 7))))


class RandomAgentExampleTest(unittest.TestCase):
    EXAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples",
                           "random_agent.py")

    def run_example(self, *arguments):
        return subprocess.run([sys.executable, self.EXAMPLE, *arguments], capture_output=True,
                              text=True, timeout=120)

    def test_it_plays_and_explains_itself(self):
        played = self.run_example("--episodes", "2", "--max-steps", "30", "--seed", "3")
        self.assertEqual(played.returncode, 0, played.stderr)
        self.assertRegex(played.stdout, r"^episodes 2  mean points [0-9.]+  mean level [0-9.]+  "
                                        r"deaths [0-2]  wins [0-2]\n$")
        self.assertEqual(self.run_example("--episodes", "2", "--max-steps", "30", "--seed", "3")
                         .stdout, played.stdout)
        help_text = self.run_example("--help")
        self.assertEqual(help_text.returncode, 0)
        for words in ["--episodes N", "--seed SEED", "--max-steps N", "info[\"seed\"]",
                      "examples/random_agent.py --episodes 100"]:
            self.assertIn(words, help_text.stdout)
        for arguments, words in [(["--seed", "-1"], "--seed: -1 is less than 0"),
                                 (["--episodes", "0"], "--episodes: 0 is less than 1"),
                                 (["--max-steps", "x"], "--max-steps: 'x' is not a whole number")]:
            with self.subTest(arguments=arguments):
                refused = self.run_example(*arguments)
                self.assertEqual(refused.returncode, 2)
                self.assertIn(words, refused.stderr)
                self.assertNotIn("Traceback", refused.stderr)


class GymnasiumTest(unittest.TestCase):
    @needs_gymnasium
    def test_gymnasiums_checker_passes_both_ways_of_making_the_env(self):
        from gymnasium.utils.env_checker import check_env

        made = gymnasium.make(marrowen.ENV_ID)
        for env in [made.unwrapped, marrowen.Env(), marrowen.Env(render_mode="ansi")]:
            with self.subTest(env=env), warnings.catch_warnings(record=True) as caught:
                warnings.simplefilter("always")
                check_env(env)
            self.assertEqual([str(w.message) for w in caught], [])
        self.assertIsInstance(made.unwrapped, marrowen.Env)
        observation, info = made.reset(seed=1)
        self.assertEqual(info["seed"], SEEDS_OF_1[0])
        self.assertEqual(made.step("N")[0], _first_step("N"))

    @needs_gymnasium
    def test_make_takes_the_envs_settings(self):
        env = gymnasium.make(marrowen.ENV_ID, name="Ann", max_steps=2, render_mode="ansi")
        env.reset(seed=1)
        self.assertEqual(env.unwrapped.name, "Ann")
        self.assertEqual([env.step("L")[3] for _ in range(2)], [False, True])
        self.assertTrue(env.render().endswith(" P>"))


def _first_step(line):
    env = marrowen.Env(seed=1)
    env.reset()
    return env.step(line)[0]


if __name__ == "__main__":
    python_support.main()
