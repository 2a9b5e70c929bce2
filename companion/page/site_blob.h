#pragma once
// The page and its images as built into the binary (generated at build time).
#include <cstddef>
#include <string_view>
#include <vector>

struct SiteFile {
  std::string_view name;  // "index.html", "assets/logo.webp", ...
  const unsigned char* data;
  size_t size;
};

const std::vector<SiteFile>& siteFiles();
