#pragma once

// The product's name, version and addresses, kept in one place. The version numbers come from
// the build (the CMake project version).

namespace cpx::project {

inline constexpr const char* name = "Chromaplex";
inline constexpr const char* version = CHROMAPLEX_VERSION;
inline constexpr int versionMajor = CHROMAPLEX_VERSION_MAJOR;
inline constexpr int versionMinor = CHROMAPLEX_VERSION_MINOR;

inline constexpr const char* webPage = "https://github.com/chromaplex/chromaplex";
inline constexpr const char* webPageShort = "github.com/chromaplex/chromaplex";
inline constexpr const char* mailAddress = "chromaplex@users.noreply.github.com";

} // namespace cpx::project
