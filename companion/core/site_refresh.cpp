#include "core/site_refresh.h"

void refreshSite(App&, std::chrono::nanoseconds) {}
