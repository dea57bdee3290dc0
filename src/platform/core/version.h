#pragma once
// The program's version as built (major, minor, revision).
namespace ProgramVersion {
constexpr int Major = QUENDRAL_VERSION_MAJOR;
constexpr int Minor = QUENDRAL_VERSION_MINOR;
constexpr int Revision = QUENDRAL_VERSION_PATCH;
} // namespace ProgramVersion
