"""The Python module against the command line's fit and against itself: fit_many row by row
equals fit, whatever the threads; NaN points, per-set starts and x per set; refusals raise
ValueError with the program's message, failed fits are a status."""

import json
import os
import subprocess
import tempfile
import threading
import unittest

import numpy as np

import orvelle

GAUSSIAN = "a*exp(-sqr(x-b)/(2*sqr(c)))+d"
DECAY = "a*exp(-b*x)+c"


def gaussian_sets(count, points=20, seed=0):
    """Data sets after the public Gpufit benchmark: parameters and starts within 10%."""
    rng = np.random.default_rng(seed)
    base = np.array([500.0, (points - 1) / 2, 0.17 * points, 10.0])
    truth = base * rng.uniform(0.9, 1.1, (count, 4))
    start = truth * rng.uniform(0.9, 1.1, (count, 4))
    x = np.arange(points, dtype=float)
    clean = truth[:, :1] * np.exp(-(x - truth[:, 1:2]) ** 2 / (2 * truth[:, 2:3] ** 2)) + truth[:, 3:]
    return x, clean + rng.normal(0, 29.2, clean.shape), start


def by_name(row, names="abcd"):
    return dict(zip(names, row))


class FitTest(unittest.TestCase):
    def test_fit_is_the_command_lines_refined_fit(self):
        x = np.linspace(0, 7, 15)
        y = 5 * np.exp(-0.3 * x) + 1 + 0.05 * np.sin(7 * x)
        tool = os.environ.get("ORVELLE_FIT")
        if not tool:
            self.skipTest("ORVELLE_FIT names no orvelle-fit")
        for start in ({"a": 5, "b": 0.3, "c": 1}, None):
            with self.subTest(start=start), tempfile.NamedTemporaryFile("w", suffix=".txt") as f:
                f.writelines("%r %r Ok\n" % (xi, yi) for xi, yi in zip(x, y))
                f.flush()
                args = [tool, "fit", f.name, "--formula", DECAY, "--refine", "--json"]
                if start:
                    args += ["--start"] + ["%s=%r" % item for item in start.items()]
                single = json.loads(subprocess.run(args, check=True, capture_output=True,
                                                   text=True).stdout)["refined"]
                r = orvelle.fit(DECAY, x, y, start=start)
                mine = r.to_dict()
                self.assertEqual(mine["status"], single["status"])
                self.assertEqual(mine["dof"], single["dof"])
                self.assertAlmostEqual(mine["rss"] / single["rss"], 1, delta=1e-12)
                for name, p in single["parameters"].items():
                    self.assertAlmostEqual(mine["parameters"][name]["value"] / p["value"], 1,
                                           delta=1e-11)
                    self.assertAlmostEqual(r.std_errors[list(r.parameters).index(name)]
                                           / p["std_error"], 1, delta=1e-9)
                    self.assertEqual(len(mine["parameters"][name]["ci95"]), 2)

    def test_the_results_figures_fit_together(self):
        x, y, start = gaussian_sets(1)
        r = orvelle.fit(GAUSSIAN, x, y[0], start=by_name(start[0]))
        self.assertTrue(r.converged)
        self.assertEqual(r.status, "converged")
        self.assertEqual(list(r.parameters), ["a", "b", "c", "d"])
        self.assertEqual(r.dof, 16)
        values, half = r.predict(x)
        np.testing.assert_allclose(values, y[0] - r.residuals, rtol=1e-13)
        np.testing.assert_allclose(r.fitted, values, rtol=1e-13)
        self.assertAlmostEqual(r.rss / np.sum(r.residuals ** 2), 1, delta=1e-12)
        self.assertEqual(r.chi_square, r.rss)
        self.assertTrue(np.all(half > 0))
        np.testing.assert_allclose(r.ci95[:, 1] - r.ci95[:, 0] > 0, True)
        np.testing.assert_allclose(np.sqrt(np.diag(r.covariance)), r.std_errors, rtol=1e-12)
        np.testing.assert_allclose(np.diag(r.correlation), 1, rtol=1e-12)
        grid = np.linspace(0, 19, 12).reshape(3, 4)
        self.assertEqual(r.predict(grid)[0].shape, (3, 4))

    def test_refusals_raise_value_error_with_the_programs_message(self):
        x, y, _ = gaussian_sets(1)
        cases = [
            (lambda: orvelle.fit("a*(x", x, y[0]), 'A "(" is not closed.'),
            (lambda: orvelle.fit(GAUSSIAN, x, y[0], start={"q": 1}),
             '"q" is not a parameter of the formula'),
            (lambda: orvelle.fit(GAUSSIAN, x[:5], y[0]), "x must have one value per point"),
            (lambda: orvelle.fit(GAUSSIAN, x, np.full(20, 3.0)), None),
            (lambda: orvelle.fit_many(GAUSSIAN, x, y[0]), "y must have 2 dimensions"),
            (lambda: orvelle.fit_many(GAUSSIAN, x, y, start={"a": [1, 2]}),
             '"a" needs a number or one value per data set'),
            (lambda: orvelle.fit(GAUSSIAN, x, y[0], sigma=np.ones(19)), "sigma must have the shape"),
            (lambda: orvelle.fit(GAUSSIAN, x, y[0], fix={"q": 1}), '"q" is not a parameter'),
            (lambda: orvelle.fit(GAUSSIAN, x, y[0], bounds={"a": 3}), "needs a pair"),
            (lambda: orvelle.fit(GAUSSIAN, x, y[0], threads=-1), "threads"),
        ]
        for call, message in cases:
            with self.subTest(message=message), self.assertRaises(ValueError) as caught:
                call()
            if message:
                self.assertIn(message, str(caught.exception))

    def test_weights_fixed_and_bounded_parameters(self):
        # y = 2 x + 1 with sigma 0.1 .. 0.5: the closed-form weighted line.
        x = np.arange(1.0, 6.0)
        y = np.array([3.1, 4.8, 7.3, 8.6, 11.5])
        sigma = np.array([0.1, 0.2, 0.3, 0.4, 0.5])
        w = 1 / sigma ** 2
        s, sx, sy, sxx, sxy = w.sum(), (w * x).sum(), (w * y).sum(), (w * x * x).sum(), (w * x * y).sum()
        delta = s * sxx - sx * sx
        slope, intercept = (s * sxy - sx * sy) / delta, (sxx * sy - sx * sxy) / delta
        for absolute in (False, True):
            r = orvelle.fit("a*x+b", x, y, sigma=sigma, start={"a": 1, "b": 1},
                            absolute_sigma=absolute)
            self.assertAlmostEqual(r.parameters["a"], slope, delta=1e-12)
            self.assertAlmostEqual(r.parameters["b"], intercept, delta=1e-12)
            known = np.sqrt(s / delta)  # the slope's error from sigma alone
            scale = 1 if absolute else np.sqrt(r.chi_square / 3)
            self.assertAlmostEqual(r.std_errors[0] / (known * scale), 1, delta=1e-9)
        held = orvelle.fit("a*x+b", x, y, fix={"b": 1}, start={"a": 1})
        written = orvelle.fit("a*x+1", x, y, start={"a": 1})
        self.assertAlmostEqual(held.parameters["a"], written.parameters["a"], delta=1e-13)
        self.assertEqual(held.parameters["b"], 1)
        low = orvelle.fit("a*x+b", x, y, bounds={"b": (1.5, None)}, start={"a": 1, "b": 2})
        self.assertAlmostEqual(low.parameters["b"], 1.5, delta=1e-12)
        many = orvelle.fit_many("a*x+b", x, np.vstack([y, y]), sigma=np.vstack([sigma, sigma]),
                                start={"a": 1, "b": 1})
        self.assertAlmostEqual(many["parameters"][1][0], slope, delta=1e-12)

    def test_a_failed_fit_is_a_status(self):
        x = np.arange(6.0)
        y = np.vstack([2 * x + 1, np.full(6, 4.0), x * 0 + np.array([1, 2, 1, 2, 1, 2])])
        y[2, 2:] = np.nan  # two points left
        m = orvelle.fit_many("a*x+b+c*sqr(x)", x, y, start={"a": 1})
        self.assertEqual(m["status"][0], "converged")
        self.assertTrue(m["status"][1].startswith("error: "))
        self.assertTrue(np.all(np.isnan(m["parameters"][1])))
        self.assertTrue(m["status"][2].startswith("failed: "), m["status"][2])
        self.assertEqual(list(m["converged"]), [True, False, False])


class FitManyTest(unittest.TestCase):
    def test_each_row_is_fit_whatever_the_threads(self):
        x, y, start = gaussian_sets(40)
        starts = {name: start[:, k] for k, name in enumerate("abcd")}
        one = orvelle.fit_many(GAUSSIAN, x, y, start=starts, threads=1)
        four = orvelle.fit_many(GAUSSIAN, x, y, start=starts, threads=4)
        self.assertEqual(one["names"], ["a", "b", "c", "d"])
        self.assertEqual(one["parameters"].shape, (40, 4))
        for key in ("parameters", "std_errors", "rss", "r_squared"):
            np.testing.assert_array_equal(one[key], four[key])
        self.assertEqual(one["status"], four["status"])
        for i in (0, 17, 39):
            # The same minimum: its RSS to rounding, the parameters to the digits it fixes.
            r = orvelle.fit(GAUSSIAN, x, y[i], start=by_name(start[i]))
            np.testing.assert_allclose(one["parameters"][i], list(r.parameters.values()),
                                       rtol=1e-7)
            np.testing.assert_allclose(one["std_errors"][i], r.std_errors, rtol=1e-6)
            self.assertAlmostEqual(one["rss"][i] / r.rss, 1, delta=1e-13)
        # Without the last digits: the same RSS to rounding, the parameters to some six digits.
        rough = orvelle.fit_many(GAUSSIAN, x, y, start=starts, threads=2, polish=False)
        np.testing.assert_allclose(rough["rss"], one["rss"], rtol=1e-12)
        np.testing.assert_allclose(rough["parameters"], one["parameters"], rtol=1e-4)

    def test_many_thousand_sets_keep_their_rows(self):
        # The sets are fitted some thousands at a time: every row's result stays in its place.
        x, y, start = gaussian_sets(5000, seed=3)
        bad = [2047, 2048, 4100]
        y[bad] = np.nan
        m = orvelle.fit_many(GAUSSIAN, x, y, start={n: start[:, k] for k, n in enumerate("abcd")},
                             threads=3)
        for i in bad:
            self.assertTrue(m["status"][i].startswith("error: "), m["status"][i])
        for i in (0, 2046, 2049, 4099, 4999):
            one = orvelle.fit_many(GAUSSIAN, x, y[i:i + 1], start=by_name(start[i]))
            np.testing.assert_array_equal(m["parameters"][i], one["parameters"][0])
            self.assertEqual(m["status"][i], "converged")

    def test_nan_leaves_points_out_and_x_may_differ_by_set(self):
        x, y, start = gaussian_sets(3)
        xs = np.vstack([x, x * 1.5, x + 2])
        ys = y.copy()
        ys[1, [3, 11]] = np.nan
        m = orvelle.fit_many(GAUSSIAN, xs, ys, start={"a": 500, "b": [9.5, 14, 11.5], "c": 4,
                                                       "d": 10})
        keep = ~np.isnan(ys[1])
        r = orvelle.fit_many(GAUSSIAN, xs[1][keep], ys[1][keep][None, :],
                             start={"A": 500, "b": 14, "c": 4, "d": 10})
        np.testing.assert_array_equal(m["parameters"][1], r["parameters"][0])
        self.assertEqual(orvelle.fit(GAUSSIAN, xs[1][keep], ys[1][keep], start={"a": 1}).dof, 14)

    def test_the_global_search_finds_the_starts(self):
        x, y, start = gaussian_sets(3)
        m = orvelle.fit_many(DECAY, np.linspace(0, 7, 15),
                             np.vstack([(3 + k) * np.exp(-0.4 * np.linspace(0, 7, 15)) + 1
                                        for k in range(3)]), threads=2)
        np.testing.assert_allclose(m["parameters"][:, 0], [3, 4, 5], rtol=1e-9)
        np.testing.assert_allclose(m["parameters"][:, 1], 0.4, rtol=1e-9)

    def test_the_gil_is_released_while_it_fits(self):
        x, y, start = gaussian_sets(3000)
        starts = {name: start[:, k] for k, name in enumerate("abcd")}
        done = threading.Event()
        worker = threading.Thread(target=lambda: (orvelle.fit_many(GAUSSIAN, x, y, start=starts,
                                                                   threads=1), done.set()))
        worker.start()
        turns = 0
        while not done.is_set():
            turns += 1
        worker.join()
        self.assertGreater(turns, 10000)


if __name__ == "__main__":
    unittest.main()
