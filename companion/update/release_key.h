#pragma once
// The project's release key: updates are accepted only when their manifest is
// signed with its private half, which never enters the repository. The public
// half is an uncompressed P-256 point in hexadecimal (tools/sign-release.mjs
// --public prints it). CK_TEST_RELEASE_KEY replaces it, for tests and for
// trying a release signed with a development key.
inline constexpr const char* kDefaultReleaseKey =
    "0421603293695309b45dfc5cec235ad666fced8162b9fddfe5bbb876a8dc25332f"
    "e2f79a41deabfb937949da0589d3b5c61fe8eb2b93af151cf9e192adf9e5dcfa";
