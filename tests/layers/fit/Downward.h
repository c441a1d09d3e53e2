#pragma once
// A fit header that includes only what fit builds on: the include check lets it pass.
#include <vector>

#include "formula/FormulaItem.h"
