#pragma once
// A formula header that reaches up into fit: the include check must refuse it.
#include "common/Real6.h"
#include "fit/FitState.h"
