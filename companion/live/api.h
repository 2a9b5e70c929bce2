#pragma once
// GET /api/where, over the one kept location query.
#include "http/reply.h"
#include "live/location.h"

void apiWhere(LiveLocation& location, const Req& req, Res& res);
