// Fuzz target of the delimited text reader: any bytes through the dialect guess and the reading in
// every layout. After every input:
//  - only the reader's own error comes out, never an assertion or a foreign one;
//  - a stream the guess refuses is refused by the reading with "Unknown CSV format";
//  - every curve holds X and Y arrays of its Count, all curves the same number of points, and the
//    row-index layout numbers its X values 0, 1, 2, ...
#include "TreeInvariants.h"
#include "UCSVFile.h"
#include "UStreams.h"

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
  return 0;
}
