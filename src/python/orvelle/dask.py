"""Spreads orvelle.fit_many over the workers of a Dask cluster (Dask's distributed scheduler).

    from distributed import Client
    import orvelle.dask
    client = Client("tcp://scheduler:8786")      # or Client(LocalCluster(n_workers=2))
    result = orvelle.dask.fit_many(formula, x, Y, start={...})

The data sets (rows of Y, a NumPy or a Dask array) go to the workers in blocks of rows; every
worker runs fit_many on its block on its own threads, and the results come back in the rows'
order, the same as a local fit_many gives. Every worker needs the orvelle package importable
(the same build on every machine).
"""

import numpy as np

from . import fit_many as _local_fit_many

_ARRAYS = ("parameters", "std_errors", "rss", "r_squared", "converged")


def _fit_block(formula, x, y, start, threads):
    return _local_fit_many(formula, x, y, start=start, threads=threads)


def _block_start(start, begin, end):
    if start is None:
        return None
    return {name: (value if np.ndim(value) == 0 else np.asarray(value)[begin:end])
            for name, value in start.items()}


def _joined(parts):
    result = {"names": parts[0]["names"], "status": [s for part in parts for s in part["status"]]}
    for key in _ARRAYS:
        result[key] = np.concatenate([part[key] for part in parts])
    return result


def fit_many(formula, x, y, start=None, threads=None, client=None, rows_per_task=None):
    """fit_many(formula, x, y, start=None, threads=None, client=None, rows_per_task=None)

    orvelle.fit_many on the workers of client (a distributed.Client; None: the current one).
    y holds the data sets in its rows: a NumPy array, cut into blocks of rows_per_task rows
    (None: about four blocks per worker), or a Dask array, whose blocks of rows are kept. x is
    shared (1-D) or has y's shape; start is as for fit_many (arrays one value per row of y).
    threads: each worker's threads for its block (None: its CPUs). Returns the dict fit_many
    returns, for all the rows in their order."""
    import dask
    import dask.array as da
    from distributed import get_client

    client = client if client is not None else get_client()
    if isinstance(y, da.Array):
        y = y.rechunk({1: -1})
        edges = np.cumsum((0,) + y.chunks[0])
        blocks = list(zip(edges[:-1], edges[1:]))
        ys = list(y.to_delayed()[:, 0])
        if np.ndim(x) == 2:
            xs = list(da.asarray(x).rechunk(y.chunks).to_delayed()[:, 0])
        else:
            xs = [np.asarray(x, dtype=float)] * len(blocks)
    else:
        y = np.asarray(y, dtype=float)
        if y.ndim != 2:
            raise ValueError("y must have 2 dimensions: data sets x points")
        x = np.asarray(x, dtype=float)
        if rows_per_task is None:
            workers = max(1, len(client.scheduler_info()["workers"]))
            rows_per_task = -(-len(y) // (4 * workers))
        rows = max(1, int(rows_per_task))
        blocks = [(b, min(b + rows, len(y))) for b in range(0, len(y), rows)]
        ys = [y[b:e] for b, e in blocks]
        xs = [x[b:e] if x.ndim == 2 else x for b, e in blocks]
    if not blocks:
        return _local_fit_many(formula, np.asarray(x, dtype=float).reshape(-1),
                               np.empty((0, np.shape(x)[-1])), start=start)
    tasks = [dask.delayed(_fit_block, pure=True)(formula, xb, yb, _block_start(start, b, e),
                                                 threads)
             for (b, e), xb, yb in zip(blocks, xs, ys)]
    return _joined(client.gather(client.compute(tasks)))
