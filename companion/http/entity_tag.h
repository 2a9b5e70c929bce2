#pragma once
// Entity tags: a tag made from a file's bytes (the page's assets), and the
// test of a request's If-None-Match against it. Pure.
#include <string>
#include <string_view>

// A strong tag, quoted: the size and a 64-bit FNV-1a hash of the bytes (tells
// versions of one file apart; not a defence against anyone).
std::string entityTag(std::string_view bytes);

// Whether If-None-Match names the tag: "*", or the tag in its comma-separated
// list, weak ("W/") forms matching too, as the weak comparison asks.
bool tagMatches(std::string_view ifNoneMatch, std::string_view tag);
