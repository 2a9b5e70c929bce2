#pragma once
// A 64-bit module file (PE32+) held in memory: its sections and its exports.
// Every header, table and name is checked against the file's end, so a
// damaged or hostile file fails with a message instead of being read past.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "util/result.h"
#include "live/bytes.h"

struct peFile {
  struct Section {
    std::uint32_t virtualAddress, virtualSize, pointerToRawData, sizeOfRawData;
  };
  Bytes d;
  std::vector<Section> secs;
  std::unordered_map<std::string, std::uint32_t> exp;  // exported name -> RVA
};

// The file offset of an RVA; 0 when the RVA lies in no section.
std::uint32_t fileOffset(const peFile& pe, std::uint32_t rva);

// Parses a whole module file.
Result<peFile> parsePE(Bytes d);
// Reads the file at path (UTF-8) and parses it.
Result<peFile> openPE(const std::string& path);

struct CodeStart {
  std::uint32_t rva = 0;
  ByteView bytes;  // n bytes of pe.d, valid while pe lives
};
// The RVA of an exported name and the n bytes of the file at which it starts.
Result<CodeStart> code(const peFile& pe, const std::string& name, std::size_t n);
