#pragma once
// A front end's header that reaches past refine's one public header: the check must refuse it.
#include "refine/Solve.h"
#include "refine/model/PreciseModel.h"
