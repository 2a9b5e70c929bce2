#pragma once
// Replaces a file so that it holds either its old or its new content, never a
// mix: the bytes go to path + ".tmp", reach the disk, and the rename swaps it in.
// Each system's form is in platform/<system>/atomic_write.cpp.
#include <string>
#include <string_view>

// Returns the first error's text, or "" on success. After a failed rename the
// ".tmp" file may remain.
std::string writeAtomic(const std::string& path, std::string_view bytes);
