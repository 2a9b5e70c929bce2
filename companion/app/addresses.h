#pragma once
// Outside addresses, kept in one place. Each may be overridden by an
// environment variable for tests (named beside it).

// The project's web site: page refresh and updates. CK_SITE overrides it.
inline constexpr const char* kDefaultSiteBase = "https://cairnkeeper.app/";

// The Grimtools map page: the map data files live under it, and it is sent as
// the Referer. CK_MAP_BASE overrides it.
inline constexpr const char* kDefaultMapBase = "https://www.grimtools.com/map/";
