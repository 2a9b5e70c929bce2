#include "fs/paths.h"

std::FILE* openAppend(const std::string& path) { return _wfopen(toPath(path).c_str(), L"ab"); }
