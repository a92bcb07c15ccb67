"""marrowen.VectorEnv: the same games as single envs, next-step autoreset, every env's valid
actions in one call, the same results on any number of threads, and Gymnasium's make_vec.

    python3 python_vector_test.py      (PYTHONPATH: the package; see python_support.py)
"""

import os
import signal
import sys
import threading
import time
import unittest

import python_support
from python_support import gymnasium, needs_gymnasium, numpy

import marrowen

LINES = ["N", "S", "GET", "L", "E", "W", "KILL 9", "U", "QUIT", "L", "SC", "E", "N", "W"]


def actions_at(step, n):
    return [LINES[(step + 3 * i) % len(LINES)] for i in range(n)]


def single_runs(seed, n, steps, max_steps=None):
    """What n single envs give for the same actions, resetting each the step after its end as a
    next-step vector env does."""
    envs = [marrowen.Env(max_steps=max_steps) for _ in range(n)]
    first = [env.reset(seed=seed + i) for i, env in enumerate(envs)]
    ended = [False] * n
    runs = []
    for step in range(steps):
        row = []
        for i, (env, action) in enumerate(zip(envs, actions_at(step, n))):
            if ended[i]:
                observation, info = env.reset()
                row.append((observation, 0.0, False, False, info))
                ended[i] = False
            else:
                result = env.step(action)
                row.append(result)
                ended[i] = result[2] or result[3]
        runs.append(row)
    return first, runs


def value(x):
    return x.item() if hasattr(x, "item") else x


def vector_runs(vector, seed, steps):
    observations, infos = vector.reset(seed=seed)
    first = [(observations[i], {k: infos[k][i] for k in infos if not k.startswith("_")})
             for i in range(vector.num_envs)]
    runs = []
    for step in range(steps):
        observations, rewards, terminated, truncated, infos = vector.step(
            actions_at(step, vector.num_envs))
        runs.append([(observations[i], float(rewards[i]), bool(terminated[i]),
                      bool(truncated[i]),
                      {k: value(infos[k][i]) for k in infos if not k.startswith("_")})
                     for i in range(vector.num_envs)])
    return first, runs


@unittest.skipIf(numpy is None, "needs numpy, which this Python lacks")
class VectorEnvTest(unittest.TestCase):
    def test_each_env_plays_the_single_envs_games_with_next_step_autoreset(self):
        for threads in (1, 3):
            with self.subTest(threads=threads):
                vector = marrowen.VectorEnv(5, max_steps=12, threads=threads)
                self.assertEqual(vector.threads, threads)
                first, runs = vector_runs(vector, 20, 40)
                expected_first, expected = single_runs(20, 5, 40, max_steps=12)
                self.assertEqual([o for o, _ in first], [o for o, _ in expected_first])
                self.assertEqual([i["seed"] for _, i in first],
                                 [i["seed"] for _, i in expected_first])
                self.assertEqual(runs, expected)
        # The episodes did end (a QUIT, max_steps) and the resets after them were seen.
        self.assertTrue(any(step[2] for row in runs for step in row))
        self.assertTrue(any(step[3] for row in runs for step in row))

    def test_many_games_on_many_threads_give_one_threads_results(self):
        # The games of the second thread's share fight the elf of the hallway (thousands of
        # ticks a step) while the others look around: the other threads take games of that
        # share, and the calling thread makes results while others still run. Lines of a list
        # and of a tuple, ASCII or not.
        n = 96
        fights = ["KILL 9" if 24 <= i < 48 else "L" for i in range(n)]
        steps = [["GET"] * n, ["N"] * n] + [fights] * 3 + [actions_at(s, n) for s in range(12)]
        steps.append(tuple(["naïve", "N"] * (n // 2)))
        runs = []
        for threads in (1, 4):
            vector = marrowen.VectorEnv(n, seed=1, threads=threads, max_steps=12)
            first = vector.reset()
            results = [vector.step(lines) for lines in steps]
            runs.append([first[0]] + [(o, list(r), list(t), list(u),
                                      {k: list(map(value, v)) for k, v in i.items()})
                                     for o, r, t, u, i in results])
        self.assertTrue(any("You attack an elf" in o for o in runs[1][3][0]))
        self.assertEqual(runs[0], runs[1])

    def test_results_are_arrays_and_infos_have_their_masks(self):
        vector = marrowen.VectorEnv(3, seed=1)
        observations, infos = vector.reset()
        self.assertIsInstance(observations, tuple)
        self.assertIn(observations, vector.observation_space)
        observations, rewards, terminated, truncated, infos = vector.step(("N", "S", "L"))
        self.assertEqual((rewards.dtype, terminated.dtype, truncated.dtype),
                         (numpy.float64, numpy.bool_, numpy.bool_))
        self.assertEqual(rewards.shape, (3,))
        for key in ["points", "level", "hit_points", "room", "moves", "won", "died", "seed",
                    "state_key", "inventory"]:
            self.assertEqual(infos[key].shape, (3,))
            self.assertTrue(infos["_" + key].all())
        self.assertEqual(list(infos["moves"]), [1, 1, 1])
        # The same seed, the same games; env 0 is Env's with that seed.
        self.assertEqual(marrowen.VectorEnv(3).reset(seed=1)[0],
                         marrowen.VectorEnv(3, seed=1).reset()[0])
        self.assertEqual(vector.reset(seed=1)[1]["seed"][0],
                         marrowen.Env().reset(seed=1)[1]["seed"])

    def test_valid_actions_of_every_env_in_one_call(self):
        vector = marrowen.VectorEnv(4, seed=9, max_steps=3)
        vector.reset()
        singles = [marrowen.Env(seed=9 + i, max_steps=3) for i in range(4)]
        for env in singles:
            env.reset()
        for step in range(3):
            self.assertEqual(vector.valid_actions(), [env.valid_actions() for env in singles])
            self.assertEqual(vector.valid_actions(changes="state"),
                             [env.valid_actions(changes="state") for env in singles])
            actions = actions_at(step, 4)
            vector.step(actions)
            for env, action in zip(singles, actions):
                env.step(action)
        # Every env is truncated now: the next step resets them, whatever their lines.
        self.assertEqual(vector.valid_actions(), [[]] * 4)

    def test_action_masks_of_every_env_in_one_call(self):
        candidates = numpy.array(marrowen.CANDIDATE_ACTIONS, dtype=object)
        for threads in (1, 3):
            vector = marrowen.VectorEnv(5, seed=2, max_steps=25, threads=threads)
            vector.reset()
            for step in range(30):  # every env truncated at step 25, then reset
                for changes in ("answer", "state"):
                    masks = vector.action_masks(changes=changes)
                    self.assertEqual((masks.dtype, masks.shape),
                                     (numpy.bool_, (5, len(candidates))))
                    self.assertEqual([list(candidates[row]) for row in masks],
                                     vector.valid_actions(changes),
                                     "threads %d, step %d, %s" % (threads, step, changes))
                if step == 25:
                    self.assertFalse(masks.any())  # all reset at the next step
                vector.step(candidates[[step * (i + 1) % len(candidates) for i in range(5)]])
        with self.assertRaisesRegex(ValueError, "answer"):
            vector.action_masks(changes="text")

    def test_step_takes_arrays_of_lines(self):
        # Each step's lines as strs for one env and as a numpy array of them for the other: of
        # objects, of unicode (in either byte order), of bytes, strided.
        steps = [["N", "GET", "EX 9", "S", "L", "W"], ["E", "N", "CON", "n", "SC", "EX 1"],
                 ["S", "DROP 9", "", "W", "N", "L"], ["L", "HELP", "N", "E", "READ", "KILL 9"],
                 ["W", "S", "N", "E", "U", "REC"]]
        arrays = [numpy.array(steps[0], dtype=object), numpy.array(steps[1]),
                  numpy.array(steps[2], dtype=">U6"), numpy.array(steps[3], dtype="S"),
                  numpy.array([[line, "QUIT"] for line in steps[4]], dtype=object)[:, 0]]
        by_lists, by_arrays = marrowen.VectorEnv(6, seed=5), marrowen.VectorEnv(6, seed=5)
        by_lists.reset()
        by_arrays.reset()
        for lines, array in zip(steps, arrays):
            with self.subTest(array=array):
                self.assertEqual(by_arrays.step(array)[0], by_lists.step(lines)[0])
        for bad, error in [(numpy.array([steps[0]] * 6), ValueError),
                           (numpy.arange(6), TypeError),
                           (numpy.array(steps[0][:5] + [None], dtype=object), TypeError)]:
            with self.subTest(actions=bad):
                with self.assertRaises(error):
                    by_arrays.step(bad)

    def test_wrong_requests_are_refused(self):
        vector = marrowen.VectorEnv(2)
        with self.assertRaisesRegex(ValueError, "reset"):
            vector.step(["N", "N"])
        vector.reset(seed=[3, None])
        for bad, error in [(["N"], ValueError), (["N", 4], TypeError), (7, ValueError)]:
            with self.subTest(actions=bad):
                with self.assertRaises(error):
                    vector.step(bad)
        for settings in [{"num_envs": 0}, {"num_envs": 2, "threads": 0}]:
            with self.assertRaises(ValueError):
                marrowen.VectorEnv(**settings)
        with self.assertRaises(ValueError):
            vector.reset(seed=[1, 2, 3])

    def test_other_threads_run_while_the_games_step(self):
        # 2000 fights with the elf of the hallway take tens of milliseconds in one call; a
        # counting thread goes on meanwhile only if the call has let the GIL go (holding it, the
        # call would let the counter run for one switch interval at most).
        n = 2000
        vector = marrowen.VectorEnv(n, seed=1)
        vector.reset()
        vector.step(["GET"] * n)
        vector.step(["N"] * n)
        counted = [0]
        stop = threading.Event()

        def count():
            while not stop.is_set():
                counted[0] += 1

        interval = sys.getswitchinterval()
        sys.setswitchinterval(0.0005)
        counter = threading.Thread(target=count)
        counter.start()
        shares = []
        try:
            # A few tries, for a machine busy enough to keep the counter from its core once:
            # a call that held the GIL would fail every one of them.
            for _ in range(3):
                before, start = counted[0], time.perf_counter()
                time.sleep(0.05)
                rate = (counted[0] - before) / (time.perf_counter() - start)
                before, start = counted[0], time.perf_counter()
                observations = vector.step(["KILL 9"] * n)[0]
                during, taken = counted[0] - before, time.perf_counter() - start
                self.assertTrue(all("You attack an elf with AXE" in o for o in observations))
                self.assertGreater(taken, 0.01)  # long enough to tell
                shares.append(during / (rate * taken))
                if shares[-1] > 0.1:
                    break
                vector.reset(seed=1)
                vector.step(["GET"] * n)
                vector.step(["N"] * n)
        finally:
            stop.set()
            counter.join()
            sys.setswitchinterval(interval)
        self.assertGreater(max(shares), 0.1)

    @unittest.skipUnless(hasattr(os, "fork"), "needs fork")
    def test_a_forked_child_steps_and_drops_a_threaded_env(self):
        vector = marrowen.VectorEnv(4, seed=2, threads=3)
        vector.reset()
        read_end, write_end = os.pipe()
        pid = os.fork()
        if pid == 0:  # the child has none of the pool's threads
            try:
                observations = vector.step(["N"] * 4)[0]
                del vector
                os.write(write_end, "\0".join(observations).encode())
            finally:
                os._exit(0)
        os.close(write_end)
        deadline = time.monotonic() + 60
        while os.waitpid(pid, os.WNOHANG) == (0, 0):
            if time.monotonic() > deadline:
                os.kill(pid, signal.SIGKILL)
                os.waitpid(pid, 0)
                self.fail("the forked child hung")
            time.sleep(0.05)
        with os.fdopen(read_end, "rb") as f:
            child = f.read().decode().split("\0")
        self.assertEqual(child, list(vector.step(["N"] * 4)[0]))

    def test_render_gives_every_envs_text(self):
        vector = marrowen.VectorEnv(2, seed=1, render_mode="ansi")
        observations, _ = vector.reset()
        self.assertEqual(vector.render(), observations)

    @needs_gymnasium
    def test_make_vec_makes_it_as_a_gymnasium_vector_env(self):
        vector = gymnasium.make_vec(marrowen.ENV_ID, num_envs=8)
        self.assertIsInstance(vector, marrowen.VectorEnv)
        self.assertIsInstance(vector, gymnasium.vector.VectorEnv)
        self.assertEqual(vector.metadata["autoreset_mode"], gymnasium.vector.AutoresetMode.NEXT_STEP)
        self.assertEqual(vector.single_observation_space, marrowen.Env().observation_space)
        observations, infos = vector.reset(seed=4)
        self.assertIn(observations, vector.observation_space)
        actions = vector.action_space.sample()
        self.assertIn(actions, vector.action_space)
        self.assertEqual(len(vector.step(actions)[0]), 8)
        # Gymnasium's own vector env over single envs gives the same games.
        sync = gymnasium.make_vec(marrowen.ENV_ID, num_envs=8, vectorization_mode="sync")
        self.assertEqual(sync.reset(seed=4)[0], observations)
        vector.close()


if __name__ == "__main__":
    python_support.main()
