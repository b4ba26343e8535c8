// Fuzz target of the workspace reader: any bytes as a workspace file, every window element read as
// the main window reads it. After every input:
//  - parsing fails only with the XML helpers' own error;
//  - reading the items fails only with "Data loading error: unable to convert";
//  - every value read maps to pixels inside the program's bounds at any workspace size, and a place
//    written back reads the same.
#include "TreeInvariants.h"
#include "UWorkspace.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  using namespace vlx;
  const auto Fail = [](const std::string& AWhat) { vlx::fuzz::Violation("workspace", AWhat); };
  TXmlDocument Doc;
  try {
    Doc = CreateDOMDocument(std::string_view(reinterpret_cast<const char*>(AData), ASize));
  } catch (const EXmlUtilsError&) {
    return 0;
  } catch (const std::exception& E) {
    Fail(std::string("foreign exception while parsing: ") + E.what());
  }
  xmlNode* Root = DocumentElement(Doc.get());
  if (!Root) return 0;
  for (xmlNode* Window = Root->children; Window; Window = Window->next) {
    if (Window->type != XML_ELEMENT_NODE) continue;
    const std::string Name = NodeName(Window);
    if (NodeName(Root) == SWorkspaceRoot && WorkspaceWindowNode(Doc.get(), Name) == nullptr)
      Fail("a window element of the root was not found by its name");
    TWorkspaceItems Items;
    try {
      Items = ReadWorkspaceItems(Window);
    } catch (const EWorkspace& E) {
      if (E.Message() != SWorkspaceUnableToConvert) Fail("another workspace error: " + E.Message());
      continue;
    } catch (const std::exception& E) {
      Fail(std::string("foreign exception while reading: ") + E.what());
    }
    for (const auto& Value : {Items.Top, Items.Left, Items.Width, Items.Height, Items.WindowState}) {
      if (!Value) continue;
      for (int Extent : {0, 1, 777, 1920, 1 << 30}) {
        const int Pixels = WorkspaceToPixels(*Value, Extent);
        if (Pixels > 1000000000 || Pixels < -1000000000) Fail("pixels out of bounds");
        if (Extent == 0 && Pixels != 0) Fail("a zero extent gave pixels");
      }
    }
    if (Items.Left && *Items.Left >= 0 && *Items.Left <= 10000) {
      const int Pixels = WorkspaceToPixels(*Items.Left, 1920);
      const int64_t Back = PixelsToWorkspace(Pixels, 1920);
      if (WorkspaceToPixels(Back, 1920) != Pixels) Fail("a place written back reads differently");
    }
  }
  return 0;
}
