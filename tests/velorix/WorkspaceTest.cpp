/*
 * Checks the workspace XML helpers: the built-in arrangement, writing and reading one window's
 * items, texts that fail to convert, finding a window only under the workspace root, and scaling
 * stored positions to pixels and back. Positions are stored on a 0 to 10000 scale of an extent, so
 * 10000 of 777 pixels is 777.
 */
#include "UWorkspace.h"

#include <gtest/gtest.h>

#include <string>

namespace vlx {
namespace {

// Parses XML text into a document for the cases below.
TXmlDocument Parse(const std::string& AText) { return CreateDOMDocument(AText); }

TEST(WorkspaceTest, DefaultArrangementAsBuiltIn) {
  TXmlDocument Doc = LoadDefaultWorkspace();
  struct TRow {
    const char* Name;
    int64_t Top, Left, Width, Height;
  };
  // Top, Left, Width and Height on the 0 to 10000 scale; the charter and inspector windows run the
  // full height.
  const TRow Rows[] = {{"CurveTreeForm", 0, 6943, 3017, 3773},
                       {"TablesForm", 3759, 6943, 3017, 6240},
                       {"CharterForm", 0, 2714, 4218, 10000},
                       {"AlgorithmInspectorForm", 0, 0, 2734, 10000}};
  for (const TRow& R : Rows) {
    SCOPED_TRACE(R.Name);
    const TWorkspaceItems Items = ReadWorkspaceItems(WorkspaceWindowNode(Doc.get(), R.Name));
    EXPECT_EQ(Items.MDIChildVisible, true);
    EXPECT_EQ(Items.Top, R.Top);
    EXPECT_EQ(Items.Left, R.Left);
    EXPECT_EQ(Items.Width, R.Width);
    EXPECT_EQ(Items.Height, R.Height);
    EXPECT_EQ(Items.WindowState, 0);
  }
  EXPECT_EQ(WorkspaceWindowNode(Doc.get(), "NoSuchForm"), nullptr);
}

TEST(WorkspaceTest, WrittenItemsReadBackInOrderWithTheirTypes) {
  TXmlDocument Doc = NewWorkspace();
  xmlNode* Node = xmlNewChild(DocumentElement(Doc.get()), nullptr, BAD_CAST "CurveTreeForm", nullptr);
  WriteWorkspaceItems(Node, false, 12, -3, 5000, 10000, wsMaximized);
  std::string Names;
  // Children are visited in document order, so the joined string also checks the order in which
  // they were written.
  for (const xmlNode* C = Node->children; C; C = C->next) {
    std::string Type;
    ASSERT_TRUE(GetAttribute(C, "type", Type));
    Names += NodeName(C) + ":" + Type + " ";
  }
  EXPECT_EQ(Names, "MDIChildVisible:boolean Top:int64 Left:int64 Width:int64 Height:int64 WindowState:int64 ");
  const TWorkspaceItems Items = ReadWorkspaceItems(WorkspaceWindowNode(Doc.get(), "CurveTreeForm"));
  EXPECT_EQ(Items.MDIChildVisible, false);
  EXPECT_EQ(Items.Top, 12);
  EXPECT_EQ(Items.Left, -3);
  EXPECT_EQ(Items.Width, 5000);
  EXPECT_EQ(Items.Height, 10000);
  EXPECT_EQ(Items.WindowState, wsMaximized);
}

TEST(WorkspaceTest, ReaderLooksAtNamesAndTextsOnly) {
  // Missing items stay unset; attributes do not matter; Booleans in any case.
  TXmlDocument Doc = Parse(
      "<velorix-workspace><TablesForm><MDIChildVisible>tRuE</MDIChildVisible>"
      "<Left type=\"anything\">9223372036854775807</Left><Unknown>x</Unknown></TablesForm></velorix-workspace>");
  const TWorkspaceItems Items = ReadWorkspaceItems(WorkspaceWindowNode(Doc.get(), "TablesForm"));
  EXPECT_EQ(Items.MDIChildVisible, true);
  // The largest int64 text converts exactly.
  EXPECT_EQ(Items.Left, INT64_MAX);
  EXPECT_FALSE(Items.Top.has_value());
  EXPECT_FALSE(Items.WindowState.has_value());
}

TEST(WorkspaceTest, UnconvertibleTextsFail) {
  // Each of these fails the whole read with EWorkspace: a non-Boolean word, trailing units, empty
  // text, a number beyond int64 and a fraction.
  for (const char* Item : {"<MDIChildVisible>yes</MDIChildVisible>", "<Top>12px</Top>", "<Width></Width>",
                           "<Height>99999999999999999999</Height>", "<Left>1.5</Left>"}) {
    SCOPED_TRACE(Item);
    TXmlDocument Doc = Parse(std::string("<velorix-workspace><CharterForm>") + Item + "</CharterForm></velorix-workspace>");
    try {
      ReadWorkspaceItems(WorkspaceWindowNode(Doc.get(), "CharterForm"));
      ADD_FAILURE() << "no error";
    } catch (const EWorkspace& E) {
      EXPECT_STREQ(E.what(), SWorkspaceUnableToConvert);
    }
  }
}

TEST(WorkspaceTest, WindowNodeOnlyUnderTheRightRoot) {
  TXmlDocument Doc = Parse("<other><CurveTreeForm/></other>");
  EXPECT_EQ(WorkspaceWindowNode(Doc.get(), "CurveTreeForm"), nullptr);
  // A null document gives null rather than failing.
  EXPECT_EQ(WorkspaceWindowNode(nullptr, "CurveTreeForm"), nullptr);
}

TEST(WorkspaceTest, ProportionsRoundToNearest) {
  struct TCase {
    int64_t Value;
    int Extent;
    int Pixels;
  };
  // Pixels are Value times Extent over 10000, rounded: 6943 of 1000 is 694.3, giving 694, and 6945
  // is 694.5, giving 695. Negative values scale the same way, a zero extent gives 0, and INT64_MAX
  // gives 1000000000 rather than the exact product.
  const TCase Cases[] = {{6943, 1000, 694}, {6945, 1000, 695}, {10000, 777, 777}, {3773, 0, 0},
                         {1, 5000, 1},      {-2500, 800, -200}, {INT64_MAX, 1000, 1000000000}};
  for (const TCase& C : Cases) EXPECT_EQ(WorkspaceToPixels(C.Value, C.Extent), C.Pixels) << C.Value << " of " << C.Extent;
  // The reverse is Pixels times 10000 over Extent: 1 of 3 is 3333.3, giving 3333, and 2 of 3 is
  // 6666.7, giving 6667. A zero extent gives 0.
  EXPECT_EQ(PixelsToWorkspace(694, 1000), 6940);
  EXPECT_EQ(PixelsToWorkspace(1, 3), 3333);
  EXPECT_EQ(PixelsToWorkspace(2, 3), 6667);
  EXPECT_EQ(PixelsToWorkspace(10, 0), 0);
  // A stored place survives the way back within a pixel at any size.
  for (int Extent : {300, 641, 1920})
    for (int P : {0, 17, Extent / 3, Extent - 1}) EXPECT_NEAR(WorkspaceToPixels(PixelsToWorkspace(P, Extent), Extent), P, 1);
}

}  // namespace
}  // namespace vlx
