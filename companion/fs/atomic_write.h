#pragma once
// Replaces a file so that it holds either its old or its new content, never a
// mix: the bytes go to path + ".tmp", reach the disk, and the rename swaps it in.
// Each system's form is in platform/<system>/atomic_write.cpp.
#include <string>
#include <string_view>

// Returns the first error's text, or "" on success. After a failed rename the
// ".tmp" file may remain. A `privateFile` is readable by its owner alone on
// Linux (0600); on Windows the data folder's own permissions keep it so.
std::string writeAtomic(const std::string& path, std::string_view bytes, bool privateFile = false);
