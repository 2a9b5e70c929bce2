#pragma once
// Who holds the port when this copy can't take it.
#include <string>

enum class PortHolder {
  Proven,     // a copy of Cairnkeeper that answered the challenge
  OlderCopy,  // answers as Cairnkeeper but can't prove it: a version from before the challenge
  Foreign,    // anything else
  Gone,       // nobody any more: the port is free
};

// Asks the holder of 127.0.0.1:`port` to prove itself with the secret.
PortHolder whoHoldsPort(int port, const std::string& secret);
