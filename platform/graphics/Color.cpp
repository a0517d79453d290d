#include "platform/graphics/Color.h"
