#pragma once
// Content negotiation for the page's precompressed copy.
#include <string_view>

// True when an Accept-Encoding header takes gzip: "gzip", "x-gzip" or "*"
// named without a q of zero.
bool acceptsGzip(std::string_view acceptEncoding);
