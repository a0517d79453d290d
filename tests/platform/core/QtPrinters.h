#pragma once
// The shared printers; kept so existing includes keep working.
#include "support/QtPrinters.h"
