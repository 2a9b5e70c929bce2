#pragma once
#include "http/reply.h"

class Activity;

// The request guard: the Host must be the companion's own, API requests need
// X-CK "1" and, when they name an Origin, the companion's own. Returns false
// after answering 403 "forbidden"; otherwise stamps activity for API requests,
// sets no-store and nosniff, and lets the request through.
bool guard(Activity& activity, const Req& req, Res& res);
