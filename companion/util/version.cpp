#include "util/version.h"

const char* const kVersion = "1.4.3";
