#pragma once
// The document's selection (declared with the slide objects it selects).
#include "objects/CPSelection.h"
