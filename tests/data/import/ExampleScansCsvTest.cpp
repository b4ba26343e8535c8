// The CSV file shipped among the examples: the import's guess reads it as its README says, and its
// curves are the scans of the example document it was cut from.
#include "UCSVFile.h"
#include "UDataCurves.h"
#include "UDataExps.h"
#include "UDataStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace vlx {
namespace {

const std::string Examples = std::string(VLX_SOURCE_DIR) + "/examples/";

TEST(ExampleScansCsvTest, GuessedAndReadAsTheScansOfTheExampleDocument) {
  const std::string File = Examples + "example-scans.csv";
  TCSVDataStore Store;
  ASSERT_TRUE(Store.Detect(File));
  EXPECT_EQ(Store.ColDelimiter(), ',');
  EXPECT_EQ(Store.DecSeparator(), '.');
  EXPECT_EQ(Store.NamesStrNum(), 1);
  EXPECT_EQ(Store.StartStrNum(), 2);
  EXPECT_EQ(Store.DataOrder(), doXYYY);
  Store.LoadData(File);

  const auto Document = TDataStore::ReadFromFile(Examples + "example.vlx", false);
  TDataExp* Sample = nullptr;
  for (int E = 0; E < Document->ExpSource()->Count(); ++E)
    if (Document->ExpSource()->Items(E)->Name() == "Sample") Sample = Document->ExpSource()->Items(E);
  ASSERT_NE(Sample, nullptr);
  ASSERT_EQ(Store.Count(), Sample->CurvesSource()->Count());
  ASSERT_EQ(Store.Count(), 4);
  for (int K = 0; K < Store.Count(); ++K) {
    const TVACSVCurve& Read = Store.Curves(K);
    const TDataCurveSource& Scan = *Sample->CurvesSource()->Items(K);
    SCOPED_TRACE(Scan.Name());
    EXPECT_EQ(Read.Name(), Scan.Name());
    const auto X = Scan.CurveSource()->X()->Points();
    const auto Y = Scan.CurveSource()->Y()->Points();
    ASSERT_EQ(Read.Count(), 351);
    ASSERT_EQ(size_t(Read.Count()), X.size());
    // The export writes 14 significant digits.
    for (int I = 0; I < Read.Count(); ++I) {
      ASSERT_NEAR(Read.X(I), X[I], 1e-13 * std::max(1.0, std::fabs(X[I]))) << "point " << I;
      ASSERT_NEAR(Read.Y(I), Y[I], 1e-13 * std::max(1.0, std::fabs(Y[I]))) << "point " << I;
    }
  }
}

}  // namespace
}  // namespace vlx
