#pragma once
// What a save folder the user picks must look like, judged at once: the
// game's "main" folder of character folders, or those character folders
// themselves (the "main" folder picked), with a save among them that opens as
// one. A whole disk or a shared temporary folder is refused instead of being
// walked on every scan.
#include <string>

bool looksLikeSaveFolder(const std::string& dir);
