#pragma once
// The companion's one address: 127.0.0.1 at this port.
inline constexpr int kPort = 47819;
