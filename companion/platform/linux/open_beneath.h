#pragma once
// Opening a path beneath a folder with no link anywhere on the way: openat2
// with RESOLVE_BENEATH, else each component with O_NOFOLLOW.
#include <string>

// The descriptor of `rel` (no leading slash; empty for the root itself)
// under `root`, opened with `flags`; -1 with errno set on failure (ELOOP or
// EXDEV for a link met on the way).
int openBeneathFd(const std::string& root, const std::string& rel, int flags);

// The part of `path` below `root`, both cleaned: "" for the root itself;
// false when `path` is not inside.
bool relativeBeneath(const std::string& root, const std::string& path, std::string& rel);
