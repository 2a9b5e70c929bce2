#include "platform/windows/filetime.h"

int64_t filetimeMillis(uint64_t ticks) { return int64_t(ticks / 10000) - 11644473600000LL; }
