#pragma once
// Linux's tables of TCP sockets (/proc/net/tcp and tcp6): who owns the socket
// with given ends. Pure, so that the Windows build under Wine, whose peers may
// be Linux programs the Windows interfaces don't know, reads them the same way.
#include <cstdint>
#include <string>
#include <string_view>

// An IPv4 end as the tables write it: the address's four bytes as one word in
// the order they lie in memory, then the port. `tcp6` gives the form of tcp6,
// where the address is IPv4-mapped (::ffff:a.b.c.d).
std::string socketTableEnd(const uint8_t address[4], uint16_t port, bool tcp6);

// The uid owning the socket whose local end is `local` and remote end
// `remote` in a table's text, or -1 when the table lists none.
long socketOwner(std::string_view table, const std::string& local, const std::string& remote);

// The effective uid from a /proc/<pid>/status text, or -1.
long statusUid(std::string_view status);
