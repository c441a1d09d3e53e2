"""Least-squares fits of Orvelle formulas to NumPy arrays.

    import numpy as np, orvelle
    x = np.arange(20.0)
    r = orvelle.fit("a*exp(-sqr(x-b)/(2*sqr(c)))+d", x, y, start={"a": 500, "b": 9.5, "c": 3.4, "d": 10})
    r.parameters, r.std_errors, r.ci95, r.rss, r.r_squared, r.status
    values, half_widths = r.predict(np.linspace(0, 19, 200))

    many = orvelle.fit_many(formula, x, Y, start={"a": 500, "b": starts_b, "c": 3.4, "d": 10})
    many["parameters"]   # data sets x parameters, in the order of many["names"]

The formula is written as in the program: the parameters are its names other than x, in the order
they first appear. Every fit is the program's refinement (`orvelle-fit fit --refine`): the
trust-region least-squares fit with exact derivatives from the starting values given, or, with
start=None, from those a global search finds. A refused formula, a name that is no parameter or
arrays that do not fit together raise ValueError with the program's message; a fit that fails is
a status ("failed: ..."), and a data set that the table's checks refuse is "error: <message>".
The results do not depend on the number of threads. orvelle.dask spreads fit_many over a cluster.
"""

from ._orvelle import FitResult, __version__, fit, fit_many

__all__ = ["FitResult", "fit", "fit_many", "__version__"]
