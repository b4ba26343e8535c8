// The export filters installed beside the programs (xsl/export), run as the console runs them: found by
// bare name, style sheets beside the definition. The XML filter gives the export XML itself; the CSV
// filters give the rows and columns of what is exported, numbers as the export XML writes them and
// names quoted where CSV needs it.
#include "DocFixture.h"
#include "FileFixture.h"
#include "UDataAlgorithmsPost.h"
#include "UDataExportFilter.h"
#include "UDataPeakParams.h"
#include "UExportFilterDirs.h"
#include "UVlxExportReadWrite.h"
#include "UXMLFiler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>

namespace vlx::test {
namespace {

const std::string ShippedDir = std::string(VLX_SOURCE_DIR) + "/" + ExportFilterSubDir;

std::string StreamText(TMemoryStream& AStream) {
  return std::string(reinterpret_cast<const char*>(AStream.Memory()), static_cast<size_t>(AStream.Size()));
}

// The export of AStore through the shipped filter ABareName (without filter when empty).
std::string Export(TDataStore& AStore, const std::string& ABareName) {
  TMemoryStream Out;
  TVlxExportWriter Writer(&Out);
  TDataExportFilter Filter;
  if (!ABareName.empty()) {
    const std::string File = ResolveExportFilter(ABareName, {ShippedDir});
    EXPECT_FALSE(File.empty()) << ABareName;
    Filter.LoadFilter(File);
    Filter.SetXSLDirectory(std::filesystem::path(File).parent_path().string());
    Writer.SetExportFilter(&Filter);
  }
  Writer.WriteRoot(&AStore);
  return StreamText(Out);
}

// A cell as CSV writes it: quoted, quotes doubled, when it holds a comma, a quote or a line break.
struct TCsvName {
  const char* Name;
  const char* Cell;
};

TEST(ShippedFilters, LoadByBareNameWithTheirOutputExtensions) {
  struct TCase {
    const char* BareName;
    const char* OutExt;
  };
  const TCase Cases[] = {{"xml", "xml"}, {"peaks", "peaks.csv"}, {"points", "points.csv"}};
  std::vector<std::string> Expected;
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.BareName);
    const std::string File = ResolveExportFilter(C.BareName, {ShippedDir});
    EXPECT_EQ(File, ShippedDir + "/" + C.BareName + ".vxf");
    TDataExportFilter F;
    F.LoadFilter(File);
    EXPECT_EQ(F.OutExt(), C.OutExt);
    EXPECT_FALSE(F.Name().empty());
    EXPECT_FALSE(F.Description().empty());
    for (const std::string& Frame : F.Dialogs()->Frames()->Lines())
      EXPECT_TRUE(Frame == "TFrameExportDataSelection" || Frame == "TFrameExportCurvesSelection") << Frame;
    Expected.push_back(File);
  }
  // Every definition in the folder loads, and there are no others.
  TDataExportFilterList List;
  List.FindFilters(ShippedDir);
  std::vector<std::string> Found;
  for (int I = 0; I < List.Count(); ++I) Found.push_back(List.Items(I)->FileName());
  std::sort(Found.begin(), Found.end());
  std::sort(Expected.begin(), Expected.end());
  EXPECT_EQ(Found, Expected);
}

TEST(ShippedFilters, XmlIsTheExportXmlItself) {
  auto Store = MakeRichDocument();
  const std::string Name = "Проба µ 1";
  Store->ExpSource()->Items(0)->SetName(Name);
  Store->Zones()->Items(0)->SetExported(etNone);
  const std::string Plain = Export(*Store, "");
  const std::string Xml = Export(*Store, "xml");
  EXPECT_EQ(Xml, Plain);
  EXPECT_EQ(Xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<velorix ", 0), 0u);
  // Well-formed, and the name's UTF-8 bytes read back as they were.
  TXmlDocument Doc = CreateDOMDocument(Xml);
  std::vector<xmlNode*> Names;
  ASSERT_TRUE(GetNodeList(DocumentElement(Doc.get()), "/velorix/expsource/listitem/name", Names));
  ASSERT_FALSE(Names.empty());
  EXPECT_EQ(NodeText(Names[0]), Name);
  std::vector<xmlNode*> Zones;
  GetNodeList(DocumentElement(Doc.get()), "/velorix/zones/listitem", Zones);
  EXPECT_EQ(Zones.size(), 1u);
}

// Peaks of known height and place: Gaussians on the grid 0..120 with the zero base line, so the
// difference curve is the peak itself.
struct TPeak {
  double Centre, Sigma, L, R;
};
constexpr TPeak PeakTablePeaks[] = {{40, 5, 10, 70}, {95, 4, 70, 120}};
double PeakHeight(int E, int K, int P) { return (1 + 0.5 * K + E) * (P == 0 ? 1.0 : 0.6); }

std::unique_ptr<TDataStore> PeakTableDocument(const TCsvName (&AExps)[2], const TCsvName (&AZones)[2]) {
  RegisterDocTestClasses();
  auto S = std::make_unique<TDataStore>();
  S->SetAverageOnly(false);
  for (int E = 0; E < 2; ++E) {
    S->ExpSource()->AddNew()->SetName(AExps[E].Name);
    for (int K = 0; K < 2; ++K) {
      std::vector<double> Y(121);
      for (int I = 0; I < 121; ++I)
        for (int P = 0; P < 2; ++P)
          Y[I] += PeakHeight(E, K, P) * std::exp(-0.5 * std::pow((I - PeakTablePeaks[P].Centre) / PeakTablePeaks[P].Sigma, 2));
      auto Curve = std::make_unique<TDataCurveSource>();
      FillCurve(*Curve->CurveSource(), Y);
      S->ExpSource()->Items(E)->CurvesSource()->Add(std::move(Curve));
    }
  }
  for (int P = 0; P < 2; ++P) {
    TDataZone* Z = S->Zones()->AddNew();
    Z->SetName(AZones[P].Name);
    Z->SetBounds(PeakTablePeaks[P].L, PeakTablePeaks[P].R);
    for (int E = 0; E < 2; ++E) {
      TDataExpZone& EZ = *Z->ExpZoneList()->Items(E);
      EZ.SetAlgBaseLine(std::make_unique<TAlgPostZeroBaseLine>());
      EZ.SetAlgPeakParams(std::make_unique<TAlgPostPeakParams>());
    }
  }
  S->RecalculateDocument();
  return S;
}

// Curve K of experiment E in zone Z; K = -1 is the experiment's average.
TDataCurveZone* CurveZone(TDataStore& S, int Z, int E, int K) {
  TDataCurveZoneList& L = *S.Zones()->Items(Z)->ExpZoneList()->Items(E)->CurvesZone();
  return K < 0 ? L.CurveAverage() : L.Items(K);
}

template <typename TTable, typename TRecord>
void AppendCells(std::string& ARow, const TTable& ATable, const TRecord* ARecord) {
  for (const auto& P : ATable)
    ARow += "," + (ARecord->Exported() == etNone ? std::string() : XmlFloatText(ARecord->GetParam(P.Type), 15));
}

TEST(ShippedFilters, PeakTableHasARowPerExportedCurveZoneAndAColumnPerExportedParameter) {
  const TCsvName Exps[2] = {{"Sample, diluted", "\"Sample, diluted\""}, {"Blank \"B\"", "\"Blank \"\"B\"\"\""}};
  const TCsvName Zones[2] = {{"Cd", "Cd"}, {"Pb\nright", "\"Pb\nright\""}};
  auto S = PeakTableDocument(Exps, Zones);
  // The document's own results are those of the peaks it was built from.
  for (int Z = 0; Z < 2; ++Z)
    for (int E = 0; E < 2; ++E)
      for (int K = -1; K < 2; ++K) {
        const TDataCurveZone& CZ = *CurveZone(*S, Z, E, K);
        const double H = K < 0 ? (PeakHeight(E, 0, Z) + PeakHeight(E, 1, Z)) / 2 : PeakHeight(E, K, Z);
        SCOPED_TRACE(Zones[Z].Name + std::string(" / ") + Exps[E].Name + " / " + CZ.Name());
        ASSERT_EQ(CZ.ErrorState(), etNoError) << CZ.ErrorMessage();
        EXPECT_NEAR(CZ.PeakContourParams()->GetParam(pcXmax), PeakTablePeaks[Z].Centre, 1e-6);
        EXPECT_NEAR(CZ.PeakContourParams()->GetParam(pcYmax), H, 1e-9);
        EXPECT_NEAR(CZ.StatMoments()->GetParam(smM0), H * PeakTablePeaks[Z].Sigma * std::sqrt(2 * std::numbers::pi), 1e-6);
      }

  // The moments switched off everywhere: no column. The frame parameters of one curve zone only, the
  // first in the export XML (an experiment's average comes before its curves there): their columns
  // stay, that row's cells are empty. One curve zone switched off: no row.
  for (int Z = 0; Z < 2; ++Z)
    for (int E = 0; E < 2; ++E)
      for (int K = -1; K < 2; ++K) CurveZone(*S, Z, E, K)->StatMoments()->SetExported(etNone);
  CurveZone(*S, 0, 0, -1)->PeakFrameParams()->SetExported(etNone);
  CurveZone(*S, 1, 1, 1)->SetExported(etNone);

  std::string Expected = "zone,experiment,curve";
  for (const auto& P : PeakContourParams) Expected += std::string(",") + P.Name;
  for (const auto& P : PeakFrameParams) Expected += std::string(",") + P.Name;
  Expected += "\n";
  // The curves of each experiment in each zone, then its average.
  const int Rows[][3] = {{0, 0, 0}, {0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0, 1, 1}, {0, 1, -1},
                         {1, 0, 0}, {1, 0, 1}, {1, 0, -1}, {1, 1, 0}, {1, 1, -1}};
  for (const auto& R : Rows) {
    const TDataCurveZone& CZ = *CurveZone(*S, R[0], R[1], R[2]);
    std::string Row = std::string(Zones[R[0]].Cell) + "," + Exps[R[1]].Cell + "," + CZ.Name();
    AppendCells(Row, PeakContourParams, CZ.PeakContourParams());
    AppendCells(Row, PeakFrameParams, CZ.PeakFrameParams());
    Expected += Row + "\n";
  }
  EXPECT_EQ(Export(*S, "peaks"), Expected);
}

// The points of curve K of experiment E (curves of one experiment share their X): Y texts carry
// exponents ("1.5E-7"), which the table keeps as they are.
double PointX(int E, int I) { return -0.35 + 0.0025 * I + 0.001 * E; }
double PointY(int K, int I) { return 1.5e-7 * (I + 1) * (K + 1); }

TEST(ShippedFilters, PointTableHasAColumnPairPerExportedCurve) {
  RegisterDocTestClasses();
  auto S = std::make_unique<TDataStore>();
  struct TCurve {
    int Exp;
    int Count;
    const char* Name;
  };
  const char* Exps[] = {"Sample, diluted", "Short", "Blank", "Left out"};
  const TCurve Curves[] = {{0, 5, "Scan 1"}, {0, 5, "Scan \"2\""}, {1, 3, "Scan 1"}, {2, 4, "Scan 1"}, {3, 6, "Scan 1"}};
  for (const char* E : Exps) S->ExpSource()->AddNew()->SetName(E);
  for (size_t K = 0; K < std::size(Curves); ++K) {
    auto Curve = std::make_unique<TDataCurveSource>();
    TDataCurvePointsXY& P = *Curve->CurveSource();
    P.BeginUpdate();
    P.SetCount(Curves[K].Count);
    for (int I = 0; I < Curves[K].Count; ++I) {
      P.X()->PointsForWriting()[I] = PointX(Curves[K].Exp, I);
      P.Y()->PointsForWriting()[I] = PointY(int(K), I);
    }
    P.EndUpdate();
    TDataCurveSource* Added = Curve.get();
    S->ExpSource()->Items(Curves[K].Exp)->CurvesSource()->Add(std::move(Curve));
    Added->SetName(Curves[K].Name);
  }
  // The last experiment is not exported at all; the blank's curve is, without its points.
  S->ExpSource()->Items(3)->SetExported(etNone);
  S->ExpSource()->Items(2)->CurvesSource()->Items(0)->CurveSource()->SetExported(etNone);

  std::string Expected =
      "\"Sample, diluted/Scan 1 x\",\"Sample, diluted/Scan 1 y\","
      "\"Sample, diluted/Scan \"\"2\"\" x\",\"Sample, diluted/Scan \"\"2\"\" y\","
      "Short/Scan 1 x,Short/Scan 1 y,Blank/Scan 1 x,Blank/Scan 1 y\n";
  // Five rows, as many as the longest curve has points; the shorter one and the blank leave cells empty.
  for (int I = 0; I < 5; ++I) {
    for (int K = 0; K < 3; ++K) {
      if (K > 0) Expected += ",";
      if (I < Curves[K].Count)
        Expected += XmlFloatText(PointX(Curves[K].Exp, I), 14) + "," + XmlFloatText(PointY(K, I), 14);
      else
        Expected += ",";
    }
    Expected += ",,\n";
  }
  EXPECT_EQ(Export(*S, "points"), Expected);
}

// The example document a new user opens: it reads, its processing succeeded, and the peak table gives
// every curve zone a row with every cell filled by a number.
TEST(ShippedFilters, BundledExampleGivesACompletePeakTable) {
  auto S = TDataStore::ReadFromFile(std::string(VLX_SOURCE_DIR) + "/examples/example.vlx", false);
  std::vector<std::string> Names;
  for (int Z = 0; Z < S->Zones()->Count(); ++Z)
    for (int E = 0; E < S->ExpSource()->Count(); ++E)
      for (int K = 0; K <= S->ExpSource()->Items(E)->CurvesSource()->Count(); ++K) {
        TDataCurveZoneList& L = *S->Zones()->Items(Z)->ExpZoneList()->Items(E)->CurvesZone();
        const TDataCurveZone& CZ = K < L.Count() ? *L.Items(K) : *L.CurveAverage();
        EXPECT_EQ(CZ.ErrorState(), etNoError) << CZ.Name() << ": " << CZ.ErrorMessage();
        Names.push_back(CZ.Name());
      }
  ASSERT_FALSE(Names.empty());
  const std::string Table = Export(*S, "peaks");
  std::vector<std::string> Lines;
  for (size_t From = 0, To; (To = Table.find('\n', From)) != std::string::npos; From = To + 1)
    Lines.push_back(Table.substr(From, To - From));
  ASSERT_EQ(Lines.size(), Names.size() + 1);
  for (size_t I = 0; I < Names.size(); ++I) {
    const std::string& Row = Lines[I + 1];
    EXPECT_NE(Row.find("," + Names[I] + ","), std::string::npos) << Row;
    EXPECT_EQ(Row.find(",,"), std::string::npos) << Row;
    EXPECT_NE(Row.back(), ',') << Row;
    EXPECT_EQ(Row.find("NAN"), std::string::npos) << Row;
    EXPECT_EQ(Row.find("INF"), std::string::npos) << Row;
  }
}

TEST(ShippedFilters, EmptyDocument) {
  auto S = MakeDocument({}, 0, {});
  EXPECT_EQ(Export(*S, "peaks"), "zone,experiment,curve\n");
  EXPECT_EQ(Export(*S, "points"), "");
}

}  // namespace
}  // namespace vlx::test
