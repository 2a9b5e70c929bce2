#pragma once
// The endpoints of the files the page reads: /api/ls, /api/read, /api/stat
// and /api/open, one unit each.
#include <string>

#include "files/file_roots.h"
#include "http/reply.h"

// What they work with: the folders, and the data folder (which /api/open shows).
struct FilesContext {
  FileRoots& roots;
  const std::string& dataDir;
};

void apiLs(FilesContext& ctx, const Req& req, Res& res);
void apiRead(FilesContext& ctx, const Req& req, Res& res);
void apiStat(FilesContext& ctx, const Req& req, Res& res);
void apiOpen(FilesContext& ctx, const Req& req, Res& res);
