#pragma once
// The layout learned from a pair of module files, kept while neither file
// changes (path, size, modification time): attaching again after a failed
// read then costs a few reads instead of parsing two large files.
#include <cstdint>
#include <string>

#include "util/result.h"
#include "live/layout.h"

// learnLayout, answered from the kept layout when both files are unchanged.
Result<gdLayout> learnLayoutCached(const std::string& gamePath, const std::string& enginePath, std::uint64_t gameBase,
                                   std::uint64_t engineBase);
