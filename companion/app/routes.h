#pragma once
#include "app/app.h"
#include "http/router.h"

// The companion's route table, every endpoint bound to its feature's context.
Router routes(App& app);
