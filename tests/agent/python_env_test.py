"""marrowen.Env from Python: the environment protocol's shapes, episodes and their ends,
snapshots and pickling, and environments shipped to a process pool."""

import multiprocessing
import pickle
import unittest

import marrowen

WALK = ["N", "S", "GET", "L", "E", "W", "SC", "N", "DROP 3", "HELP"] * 3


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


class EnvTest(unittest.TestCase):
    def test_reset_and_step_have_the_protocols_shapes(self):
        env = marrowen.Env(seed=1)
        observation, info = env.reset()
        self.assertTrue(observation.startswith("MARROWEN v"))
        self.assertTrue(observation.endswith(" P>"))
        self.assertEqual(sorted(info), ["died", "hit_points", "level", "moves", "points", "room", "won"])
        self.assertEqual((info["room"], info["moves"], info["hit_points"]), (1, 0, 100.0))
        observation, reward, terminated, truncated, info = env.step("N")
        self.assertIsInstance(observation, str)
        self.assertIsInstance(reward, float)
        self.assertEqual((terminated, truncated, info["moves"]), (False, False, 1))
        actions = env.valid_actions()
        self.assertTrue(actions and all(isinstance(a, str) for a in actions))

    def test_seeds_make_episodes_repeat_and_later_resets_move_on(self):
        first = marrowen.Env(5)
        second = marrowen.Env()
        self.assertEqual(first.reset()[0], second.reset(seed=5, options={})[0])
        self.assertEqual(play(first, WALK), play(second, WALK))
        # The next episode without a seed takes the next one: different, and the same for both.
        first.reset()
        second.reset()
        self.assertEqual(play(first, WALK), play(second, WALK))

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

    def test_max_steps_truncates(self):
        env = marrowen.Env(seed=1, max_steps=3)
        env.reset()
        self.assertEqual([env.step("L")[3] for _ in range(4)], [False, False, True, True])
        with self.assertRaises(ValueError):
            marrowen.Env(max_steps=-1)

    def test_snapshots_and_pickles_carry_the_whole_future(self):
        env = marrowen.Env(seed=3, max_steps=100)
        env.reset()
        play(env, WALK[:7])
        snapshot = env.snapshot()
        shipped = pickle.loads(pickle.dumps(env))
        self.assertEqual((shipped.max_steps, shipped.name), (100, "AGENT"))
        expected = play(env, WALK)
        self.assertEqual(play(shipped, WALK), expected)
        observation, info = env.restore(snapshot)
        self.assertEqual(observation, "")
        self.assertEqual(env.snapshot(), snapshot)
        self.assertEqual(play(env, WALK), expected)
        # An Env never reset pickles too, and restores into a fresh one.
        self.assertEqual(pickle.loads(pickle.dumps(marrowen.Env(seed=9))).reset()[0],
                         marrowen.Env(seed=9).reset()[0])
        fresh = marrowen.Env()
        fresh.restore(snapshot)
        self.assertEqual(play(fresh, WALK), expected)

    def test_bytes_that_are_no_snapshot_are_refused(self):
        env = marrowen.Env(seed=1)
        env.reset()
        good = env.snapshot()
        other_version = good[:5] + bytes([good[5]]) + b"0.01" + good[10:]
        for bad, words in [(b"", "begin"), (b"MRWS", "begin"), (good[:-1], "cut short"),
                           (good + b"x", "after its end"), (other_version, "taken by marrowen 0.01")]:
            with self.subTest(bad=bad[:12]):
                with self.assertRaisesRegex(ValueError, words):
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


if __name__ == "__main__":
    unittest.main()
