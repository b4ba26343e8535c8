// Fuzz target of the delimited text reader: any bytes through the dialect guess and the reading in
// every layout. After every input:
//  - only the reader's own error comes out, never an assertion or a foreign one;
//  - a stream the guess refuses is refused by the reading with "Unknown CSV format";
//  - every curve holds X and Y arrays of its Count, all curves the same number of points, and the
//    row-index layout numbers its X values 0, 1, 2, ...
//  - the raw preview has a header row and column, numbers its rows 1, 2, ..., shows at most
//    CSVPreviewLines of the file's lines and reads every cell of its size.
#include "TreeInvariants.h"
#include "UCSVFile.h"
#include "UStreams.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  using namespace vlx;
  const auto Fail = [](const std::string& AWhat) { vlx::fuzz::Violation("csv", AWhat); };
  const std::vector<uint8_t> Bytes(AData, AData + ASize);
  TCSVDataStore Store;
  bool Detected = false;
  try {
    TMemoryStream S(Bytes);
    Detected = Store.Detect(S);
  } catch (const ECSVFile&) {
    Detected = true;  // a line beyond the limits: the reading must refuse it too
  } catch (const std::exception& E) {
    Fail(std::string("foreign exception while guessing: ") + E.what());
  }
  for (TDataOrder Order : {Store.DataOrder(), doXYXY, doXYYY, doYYYY}) {
    Store.SetDataOrder(Order);
    try {
      TMemoryStream S(Bytes);
      Store.LoadData(S);
      if (!Detected) Fail("read a stream the guess refused");
    } catch (const ECSVFile& E) {
      if (!Detected && E.Message() != SCSVUnknownFormat) Fail("a refused stream gave another error: " + E.Message());
      continue;
    } catch (const EAssertionFailed& E) {
      Fail(std::string("internal assertion: ") + E.what());
    } catch (const std::exception& E) {
      Fail(std::string("foreign exception: ") + E.what());
    }
    int Points = -1;
    for (int I = 0; I < Store.Count(); ++I) {
      const TVACSVCurve& C = Store.Curves(I);
      if (C.XValues().size() != static_cast<size_t>(C.Count()) || C.YValues().size() != static_cast<size_t>(C.Count()))
        Fail("a curve's arrays differ from its Count");
      if (Points >= 0 && C.Count() != Points) Fail("curves of one file with different point counts");
      Points = C.Count();
      if (C.Name().empty()) Fail("a curve without a name");
      if (Order == doYYYY)
        for (int R = 0; R < C.Count(); ++R)
          if (C.X(R) != R) Fail("row-index X out of step");
    }
  }
  try {
    TMemoryStream S(Bytes);
    TCSVGrid Grid;
    Store.LoadDataToTable(S, &Grid);
    if (!Detected) Fail("previewed a stream the guess refused");
    if (Grid.ColCount() < 1 || Grid.RowCount() < 1) Fail("a preview without its header row and column");
    if (Grid.RowCount() - 1 > CSVPreviewLines) Fail("a preview longer than its limit");
    if (Grid.LineCount() < Grid.RowCount() - 1) Fail("a preview with fewer file lines than rows");
    if (Grid.RowCount() - 1 < std::min(Grid.LineCount(), CSVPreviewLines)) Fail("a preview missing lines");
    if (Grid.ColCount() >= 1 && Grid.RowCount() >= 1 && Grid.Cells(0, 0) != " N") Fail("the preview's corner");
    for (int R = 1; R < Grid.RowCount(); ++R) {
      if (Grid.Cells(0, R) != std::to_string(R)) Fail("a preview row out of step");
      for (int C = 1; C < Grid.ColCount(); ++C) (void)Grid.Cells(C, R);
    }
  } catch (const ECSVFile& E) {
    if (!Detected && E.Message() != SCSVUnknownFormat) Fail("a refused stream gave another preview error: " + E.Message());
  } catch (const EAssertionFailed& E) {
    Fail(std::string("internal assertion in the preview: ") + E.what());
  } catch (const std::exception& E) {
    Fail(std::string("foreign exception in the preview: ") + E.what());
  }
  return 0;
}
