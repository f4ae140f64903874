// Internal: the source path the library's reports name, whatever part of the
// library makes them.
#pragma once

// The library's source path in reports.
inline constexpr const char* dbStaticSource = "../dbStaticLib";
