/*
 * Builds the version string and the version marks from the VLX_VERSION macros of UVersionInfo.h,
 * and each mark is true when its macro is nonzero.
 */
#include "UVersion.h"

#include "UVersionInfo.h"

namespace vlx {

std::string ProductVersion() {
  return std::to_string(VLX_VERSION_MAJOR) + "." + std::to_string(VLX_VERSION_MINOR) + "." +
         std::to_string(VLX_VERSION_PATCH) + "." + std::to_string(VLX_VERSION_BUILD);
}

TVersionMarks ProductVersionMarks() {
  return TVersionMarks{VLX_VERSION_DEBUG != 0, VLX_VERSION_PRERELEASE != 0, VLX_VERSION_PRIVATE_BUILD != 0};
}

}  // namespace vlx
