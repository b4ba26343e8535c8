// Workspace files: where the child windows sit, in ten-thousandths of the workspace area, so that a
// stored arrangement fits any size of the main window.
//
//   <velorix-workspace>
//     <CurveTreeForm>
//       <MDIChildVisible type="boolean" typeid="1">True</MDIChildVisible>
//       <Top type="int64" typeid="8">0</Top>   ... Left, Width, Height, WindowState
//     </CurveTreeForm> ...
//
// The reader looks at element names and texts only.
#pragma once

#include "UErrors.h"
#include "UXmlUtils.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vlx {

inline constexpr const char* SWorkspaceRoot = "velorix-workspace";
inline constexpr const char* SWorkspaceFilter = "VELORIX workspace file (*.vlw)|*.vlw|Any file (*.*)|*.*";
inline constexpr const char* SWorkspaceUnableToConvert = "Data loading error: unable to convert";

class EWorkspace : public EVelorixError {
public:
  using EVelorixError::EVelorixError;
};

enum TWorkspaceWindowState : int64_t { wsNormal = 0, wsMinimized = 1, wsMaximized = 2 };

// The six items of one window; an empty field was not in the file.
struct TWorkspaceItems {
  std::optional<bool> MDIChildVisible;
  std::optional<int64_t> Top;
  std::optional<int64_t> Left;
  std::optional<int64_t> Width;
  std::optional<int64_t> Height;
  std::optional<int64_t> WindowState;
};

// The items under ANode. A Boolean other than "True"/"False" (any case) or an integer that is not a
// 64-bit decimal raises EWorkspace SWorkspaceUnableToConvert.
TWorkspaceItems ReadWorkspaceItems(const xmlNode* ANode);
// Writes the six items, all of them, in their order, under ANode.
void WriteWorkspaceItems(xmlNode* ANode, bool AVisible, int64_t ATop, int64_t ALeft, int64_t AWidth, int64_t AHeight,
                         int64_t AWindowState);

// Ten-thousandths of AExtent to pixels and back, rounded to the nearest integer (the product formed
// in 64 bits). A zero extent gives 0.
int WorkspaceToPixels(int64_t AValue, int AExtent);
int64_t PixelsToWorkspace(int APixels, int AExtent);

// The built-in arrangement.
const char* DefaultWorkspaceText();
TXmlDocument LoadDefaultWorkspace();
// A new, empty workspace document (the root element only).
TXmlDocument NewWorkspace();
// The element of window AComponentName in AWorkspace ("/velorix-workspace/<name>"), or null.
xmlNode* WorkspaceWindowNode(xmlDoc* AWorkspace, const std::string& AComponentName);

}  // namespace vlx
