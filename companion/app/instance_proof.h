#pragma once
// How a copy of Cairnkeeper proves to another that it is one: the answer to a
// challenge made with a secret that only the player's account can read,
// "instance.key" in the data folder, made at the first start that lacks it.
#include <string>

// The secret, made when missing or unreadable; empty when it can't be kept.
std::string instanceSecret(const std::string& dataDir);

// A fresh challenge: 32 random hexadecimal digits.
std::string newChallenge();

// Whether `challenge` is one that newChallenge could have made.
bool challengeOk(const std::string& challenge);

// The answer to `challenge` under `secret`: HMAC-SHA-256 in hexadecimal.
std::string proofOf(const std::string& secret, const std::string& challenge);
