#pragma once
// A stored state sent as the client reads it, from a read of its own.
#include <memory>

#include "http/reply.h"
#include "state/state_reader.h"

// Answers 200 with the document `from` holds (one that holds a state); a
// failure midway cuts the reply, so it is never taken for a whole state.
void sendState(Res& res, std::unique_ptr<StateReader> from);
