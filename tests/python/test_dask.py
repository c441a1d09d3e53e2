"""orvelle.dask on a cluster of two worker processes on this machine: the results equal the
local fit_many's, for NumPy and for Dask arrays."""

import unittest

import numpy as np

import orvelle

try:
    import dask.array as da
    from distributed import Client, LocalCluster
except ImportError:  # Debian's python3-distributed is not installed
    da = None

GAUSSIAN = "a*exp(-sqr(x-b)/(2*sqr(c)))+d"


@unittest.skipIf(da is None, "needs Dask's distributed scheduler (python3-distributed)")
class DaskTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        import orvelle.dask  # noqa: F401  the helper itself needs Dask
        cls.cluster = LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                   host="127.0.0.1", dashboard_address=None)
        cls.client = Client(cls.cluster)

    @classmethod
    def tearDownClass(cls):
        cls.client.close()
        cls.cluster.close()

    def setUp(self):
        rng = np.random.default_rng(3)
        self.x = np.arange(20.0)
        truth = np.array([500.0, 9.5, 3.4, 10.0]) * rng.uniform(0.9, 1.1, (300, 4))
        self.y = truth[:, :1] * np.exp(-(self.x - truth[:, 1:2]) ** 2 / (2 * truth[:, 2:3] ** 2))
        self.y += truth[:, 3:] + rng.normal(0, 29.2, self.y.shape)
        self.start = {"a": 500, "b": truth[:, 1] * 1.02, "c": 3.4, "d": 10}
        self.local = orvelle.fit_many(GAUSSIAN, self.x, self.y, start=self.start, threads=1)

    def assertSameAsLocal(self, result):
        self.assertEqual(result["names"], self.local["names"])
        self.assertEqual(result["status"], self.local["status"])
        for key in ("parameters", "std_errors", "rss", "r_squared", "converged"):
            np.testing.assert_array_equal(result[key], self.local[key])

    def test_numpy_rows_spread_over_the_workers(self):
        result = orvelle.dask.fit_many(GAUSSIAN, self.x, self.y, start=self.start,
                                       client=self.client, rows_per_task=70)
        self.assertSameAsLocal(result)
        self.assertEqual(len(self.client.scheduler_info()["workers"]), 2)

    def test_dask_array_blocks_are_the_tasks(self):
        y = da.from_array(self.y, chunks=(64, 5))
        result = orvelle.dask.fit_many(GAUSSIAN, self.x, y, start=self.start, client=self.client)
        self.assertSameAsLocal(result)


if __name__ == "__main__":
    unittest.main()
