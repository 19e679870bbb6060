// The toolkit's positions are the drawing context's.
#pragma once

#include "functional/render/Point.h"
