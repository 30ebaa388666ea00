// SeededRandom is defined wholly in its header; this unit keeps the header compiled on its own.
#include "engine/content/seeded_random.h"
