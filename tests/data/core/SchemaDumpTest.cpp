// The schema dump of tools/vlxschema: rows and text of the document building blocks, checked against
// the property tables of the document format.
#include "TestClasses.h"
#include "UDataCurvePoints.h"
#include "UDataMarkers.h"
#include "UDataPeakParams.h"
#include "USchemaDump.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

using namespace vlx;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Joins one schema row into a single line in the order "StatID.PropertyID Name Kind Filed XmlName
// ExportName", each field separated by one space. For example, the first marker row becomes
// "10002.1 Name String published name Name". Fields that themselves contain spaces, such as the
// object kind "Object TDataCurvePoints" or the export name "Text value", make the line hard to
// split again, so tests only compare whole lines.
std::string RowText(const TSchemaRow& R) {
  std::string Text = std::to_string(R.StatID) + "." + std::to_string(R.PropertyID) + " " + R.Name + " " + R.Kind +
                     " " + R.Filed + " " + R.XmlName + " " + R.ExportName;
  // Each enumeration name is appended in brackets, in the order the row lists them. An empty name
  // still produces "[]", which is how the colour row shows its empty word.
  for (const auto& E : R.Enums) Text += " [" + E + "]";
  return Text;
}

// Gives one text per row, in the order SchemaRows returns them. The tests below rely on that
// order: the vector index is one less than the property ID, so index 5 holds property 6.
std::vector<std::string> RowTexts(const TClassInfo& AClass) {
  std::vector<std::string> Out;
  for (const auto& R : SchemaRows(AClass)) Out.push_back(RowText(R));
  return Out;
}

// The lines of one class's block in the dump, its heading first.
std::vector<std::string> Block(const std::string& ADump, const std::string& AHeading) {
  // Scans the dump line by line and collects every line from the heading up to, but not including,
  // the next blank line. If the heading never appears, the result is empty. If it appears twice,
  // both blocks are appended.
  std::istringstream In(ADump);
  std::vector<std::string> Lines;
  std::string Line;
  bool Inside = false;
  while (std::getline(In, Line)) {
    // The flag is set before the push, so the heading itself is the first collected line. A blank
    // line clears the flag before the push, so the blank line is never collected.
    if (Line == AHeading) Inside = true;
    else if (Line.empty()) Inside = false;
    if (Inside) Lines.push_back(Line);
  }
  return Lines;
}

}  // namespace

// Each row is checked as a whole line against the property tables of the building-block classes.
TEST(SchemaDumpTest, RowsOfTheBuildingBlocks) {
  EXPECT_THAT(RowTexts(TDataMarker::ClassInfo()),
              ElementsAre("10002.1 Name String published name Name", "10002.2 BoundLeft Double published boundleft BoundLeft",
                          "10002.3 BoundRight Double published boundright BoundRight",
                          "10002.4 PointLeft Double published pointleft PointLeft",
                          "10002.5 PointRight Double published pointright PointRight"));
  // The list class has one row. Its kind is followed by the item class, in the same way as the
  // object rows below.
  EXPECT_THAT(RowTexts(TDataMarkerList::ClassInfo()), ElementsAre("10033.1 Items List TDataMarker items listitem Items"));
  // The points array is filed as "public", not "published", unlike the scalar rows.
  EXPECT_THAT(RowTexts(TDataCurvePoints::ClassInfo()), ElementsAre("10006.1 Points DoubleArray public point Points"));
  EXPECT_THAT(RowTexts(TDataCurvePointsXYZ::ClassInfo()),
              ElementsAre("10014.1 X Object TDataCurvePoints published x X",
                          "10014.2 Y Object TDataCurvePoints published y Y",
                          "10014.3 Z Object TDataCurvePoints published z Z"));

  // Rows of the peak parameter tables, as the document format lists them.
  auto Stat = RowTexts(TDataStatMoments::ClassInfo());
  auto Contour = RowTexts(TDataPeakContourParams::ClassInfo());
  auto Frame = RowTexts(TDataPeakFrameParams::ClassInfo());
  auto Visible = RowTexts(TDataPeakParamsVisibility::ClassInfo());
  // These counts pin the full size of each table. The single rows checked below then show that the
  // IDs run densely from 1, for example index 50 holding property 51 of 51.
  ASSERT_EQ(Stat.size(), 7u);
  ASSERT_EQ(Contour.size(), 21u);
  ASSERT_EQ(Frame.size(), 23u);
  ASSERT_EQ(Visible.size(), 51u);
  EXPECT_EQ(Stat[5], "10026.6 skew Double published skew skew");
  EXPECT_EQ(Contour[0], "10027.1 pc_xmax Double published pc_xmax pc_xmax");
  EXPECT_EQ(Contour[10], "10027.11 pc_s_prime Double published pc_s_prime pc_s_prime");
  EXPECT_EQ(Frame[15], "10028.16 pf_s_prime Double published pf_s_prime pf_s_prime");
  EXPECT_EQ(Frame[22], "10028.23 pf_s_t Double published pf_s_t pf_s_t");
  EXPECT_EQ(Visible[0], "10030.1 m0 Boolean published m0 m0");
  EXPECT_EQ(Visible[7], "10030.8 pc_xmax Boolean published pc_xmax pc_xmax");
  EXPECT_EQ(Visible[15], "10030.16 pc_w Boolean published pc_w pc_w");
  EXPECT_EQ(Visible[28], "10030.29 pf_xp_m Boolean published pf_xp_m pf_xp_m");
  EXPECT_EQ(Visible[50], "10030.51 pf_s_t Boolean published pf_s_t pf_s_t");
}

TEST(SchemaDumpTest, EnumerationsNamesAndUnregisteredDeclarers) {
  // The test object's colour carries XML names with an empty word; its extras are public.
  auto Rows = RowTexts(test::TTestObject::ClassInfo());
  // The middle enumeration name is empty, so it prints as "[]".
  EXPECT_THAT(Rows, ::testing::Contains("20003.5 Colour Enumeration published colour Colour [Red] [] [Blue]"));
  // The XML name and the export name can differ from the property name, and the export name may
  // contain a space.
  EXPECT_THAT(Rows, ::testing::Contains("20003.9 Text String published text-value Text value"));
  // The last row is the highest property ID of the test object, the extended array. It is filed as
  // public.
  EXPECT_EQ(Rows.back(), "20003.18 ExtValues ExtendedArray public extvalues ExtValues");
}

TEST(SchemaDumpTest, TextBlocksAreAlignedPerClass) {
  // The full text dump is built once and then searched block by block.
  const std::string Dump = SchemaDump();
  // In the text form, rows are indented two spaces and columns are separated by two spaces. With
  // one-letter names like X and Y, no padding is needed.
  EXPECT_THAT(Block(Dump, "10013 TDataCurvePointsXY (TDataObject)"),
              ElementsAre("10013 TDataCurvePointsXY (TDataObject)",
                          "  10013.1  X  Object TDataCurvePoints  published  x  X",
                          "  10013.2  Y  Object TDataCurvePoints  published  y  Y"));
  // Columns are padded per class to the widest entry. "Name" is padded to the width of
  // "PointRight", ten characters, before the two-space gap.
  EXPECT_THAT(Block(Dump, "10002 TDataMarker (TDataObject)"),
              ElementsAre("10002 TDataMarker (TDataObject)",
                          "  10002.1  Name        String  published  name        Name",
                          "  10002.2  BoundLeft   Double  published  boundleft   BoundLeft",
                          "  10002.3  BoundRight  Double  published  boundright  BoundRight",
                          "  10002.4  PointLeft   Double  published  pointleft   PointLeft",
                          "  10002.5  PointRight  Double  published  pointright  PointRight"));
  auto Visibility = Block(Dump, "10030 TDataPeakParamsVisibility (TDataObject)");
  // That is 52 lines: the heading plus 51 rows.
  ASSERT_EQ(Visibility.size(), 52u);
  // Index 16 holds property 16 here, not property 17, because index 0 of the block is the heading.
  // In the row texts above, the same row sits at index 15.
  EXPECT_EQ(Visibility[16], "  10030.16  pc_w        Boolean  published  pc_w        pc_w");
  // Classes come in identifier order, the object model's list among them.
  EXPECT_LT(Dump.find("\n10030 "), Dump.find("\n10033 TDataObjectList (TDataObject)\n"));
}
