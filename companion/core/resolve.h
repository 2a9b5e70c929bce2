#pragma once
// Turns a root name ("saves" or "game") and a relative API path into a path
// on disk that can't leave that root.
#include <string>

#include "core/path_clean.h"
#include "core/reply.h"
#include "core/result.h"

struct App;

// Errors: "unknown root", "Grim Dawn install not found",
// "no Grim Dawn save folder found", "bad path". For "saves", `saveRootId`
// (when given) receives the ID of the save folder in use.
Result<std::string> resolve(App& app, const std::string& root, const std::string& rel,
                            std::string* saveRootId = nullptr);

// `resolve` of a request's "root" and "p". A reply about the saves names the
// folder in use in "X-Save-Root", so that the page sees when the companion
// has moved to another save folder (even in a 404).
Result<std::string> resolveRequest(App& app, const Req& req, Res& res);

// The lexical part: `rel` uses "/" or "\"; ".." anywhere (a climb, or two dots
// inside a name) or a NUL byte is "bad path"; an absolute or drive path
// becomes a subfolder.
Result<std::string> resolveUnder(const std::string& base, const std::string& rel, PathStyle style = kNativeStyle);
