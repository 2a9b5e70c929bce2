#pragma once
// Turns a root name ("saves" or "game") and a relative API path into a path
// on disk that can't leave that root, neither by its text nor through links.
#include <string>

#include "fs/path_clean.h"
#include "http/reply.h"
#include "util/result.h"

class FileRoots;

struct Located {
  std::string path;  // the real path (links followed) when it exists, else the joined path
  std::string root;  // the root folder's real path
  std::string saveRoot;  // for "saves": the ID of the save folder in use
};

// Errors: "unknown root", "Grim Dawn install not found",
// "no Grim Dawn save folder found", "bad path". The discovered roots are kept
// between calls; a path that isn't there makes them looked for again first.
Result<Located> locate(FileRoots& roots, const std::string& root, const std::string& rel);

// The path alone.
Result<std::string> resolve(FileRoots& roots, const std::string& root, const std::string& rel);

// `locate` of a request's "root" and "p". A reply about the saves names the
// folder in use in "X-Save-Root", so that the page sees when the companion
// has moved to another save folder (even in a 404).
Result<Located> locateRequest(FileRoots& roots, const Req& req, Res& res);

// The lexical part: `rel` uses "/" or "\"; ".." anywhere (a climb, or two dots
// inside a name) or a NUL byte is "bad path"; an absolute or drive path
// becomes a subfolder.
Result<std::string> resolveUnder(const std::string& base, const std::string& rel, PathStyle style = kNativeStyle);
