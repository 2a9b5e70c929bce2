#pragma once
// Outside addresses, kept in one place. Each may be overridden by an
// environment variable for tests (named beside it).

// The project's web site: page refresh and updates. CK_SITE overrides it.
inline constexpr const char* kDefaultSiteBase = "https://cairnkeeper.app/";
