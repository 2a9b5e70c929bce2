#include "core/config.h"

void loadConfig(ConfigStore&, const std::string&) {}
