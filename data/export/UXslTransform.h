// Export style sheets on libxslt with the EXSLT functions and "msxsl:node-set", in a sandbox: a
// sheet may read local files (document(), xsl:include, xsl:import) but never write a file, create a
// folder or reach the network. The libraries' messages become the exception's text.
#pragma once

#include "UStreams.h"
#include "UXmlUtils.h"

#include <string>

namespace vlx {

inline constexpr const char* MsxslNamespace = "urn:schemas-microsoft-com:xslt";
inline constexpr const char* SXslWriteFileDenied = "writing the file %s is not allowed";
inline constexpr const char* SXslCreateDirectoryDenied = "creating the folder %s is not allowed";
inline constexpr const char* SXslReadNetworkDenied = "reading %s from the network is not allowed";
inline constexpr const char* SXslUnknownEncoding = SXmlUnknownEncoding;
inline constexpr const char* SXslWriteNetworkDenied = "writing %s to the network is not allowed";

// Loads the style sheet from its file (so that relative includes resolve beside it), transforms
// ADoc with it and appends the result to AOut, serialised by the sheet's own output settings.
// EXmlUtilsError: "File %s not found", the parse report of a sheet that is not XML, "Invalid XSLT
// style sheet: %s" or "XSLT transformation failed: %s" with the collected messages.
void TransformWithStyleSheetFile(const std::string& AFileName, xmlDoc* ADoc, TStream& AOut);

}  // namespace vlx
