#pragma once
// Product words written into files and shown in titles.

namespace qv {

inline constexpr const char* kProductTitle = "Velkor Quorvanta";
inline constexpr const char* kProductVersion = "1.0d";
inline constexpr const char* kProductTitleAndVersion = "Velkor Quorvanta 1.0d";
// Section and key of the version in the exported settings file.
inline constexpr const char* kCompanyFolder = "Kelvorn";
inline constexpr const char* kProductFolder = "Quorvanta";

}  // namespace qv
