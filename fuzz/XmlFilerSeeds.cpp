// Writes the seed corpus of the XML reader fuzz target with the system's own writer: one file per
// document, its first byte holding the target's flags (bit 0: read without type validation).
//   xmlfiler_seeds OUTPUT_DIR
#include "UClassDictionary.h"
#include "UDataAlgorithmsPost.h"
#include "UDataCurvePoints.h"
#include "UDataCurves.h"
#include "UDataExps.h"
#include "UDataMarkers.h"
#include "UDataStore.h"
#include "UDataTables.h"
#include "UDataZones.h"
#include "UStreams.h"
#include "UXMLFiler.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace vlx;

namespace {

namespace fs = std::filesystem;

constexpr uint8_t LenientFlag = 0x01;

class TSeedWriter {
public:
  explicit TSeedWriter(fs::path ADir) : FDir(std::move(ADir)) {}

  void WriteText(const std::string& AName, const std::string& AText, uint8_t AFlags = 0) {
    std::ofstream Out(FDir / AName, std::ios::binary | std::ios::trunc);
    Out.put(static_cast<char>(AFlags));
    Out.write(AText.data(), static_cast<std::streamsize>(AText.size()));
    if (!Out) throw std::runtime_error("cannot write " + (FDir / AName).string());
    ++Count;
  }

  int Count = 0;

private:
  fs::path FDir;
};

std::string Xml(TDataObject& ARoot) {
  TMemoryStream S;
  TXMLWriter(&S).WriteRoot(&ARoot);
  return {reinterpret_cast<const char*>(S.Memory()), static_cast<size_t>(S.Size())};
}

std::string Replaced(std::string AText, const std::string& AFrom, const std::string& ATo) {
  size_t At = AText.find(AFrom);
  if (At == std::string::npos) throw std::runtime_error("seed text has no \"" + AFrom + "\"");
  return AText.replace(At, AFrom.size(), ATo);
}

void SetPoints(TDataCurvePoints& APoints, const std::vector<double>& AValues) {
  APoints.SetCount(static_cast<int32_t>(AValues.size()));
  for (size_t I = 0; I < AValues.size(); ++I) APoints.PointsForWriting()[I] = AValues[I];
}

// Two parameters, one zone and two experiments of one curve each, or, processed with a linear base
// line and every peak group, one experiment of two curves.
std::unique_ptr<TDataStore> SmallDocument(bool AProcessed) {
  auto S = std::make_unique<TDataStore>();
  S->SetDateTime(45429.5);
  S->SetDataAuthor("Lab \xD0\xB5 & <co>");
  S->SetDataCommentsAsText("first line\r\nsecond line\r\n");
  TDataParamDecl* T = S->ExpSource()->ParamDeclList()->AddNew();
  T->SetName("Temperature");
  T->SetIdentificator("Temp");
  T->SetValueType(vtFloat);
  T->DefaultValue()->SetAsFloat(298.15);
  TDataParamDecl* N = S->ExpSource()->ParamDeclList()->AddNew();
  N->SetName("Sample");
  N->SetIdentificator("Sample");
  const int Exps = AProcessed ? 1 : 2, Curves = AProcessed ? 2 : 1, Points = 12;
  for (int E = 0; E < Exps; ++E) {
    TDataExp* Exp = S->ExpSource()->AddNew();
    Exp->SetName("Exp" + std::to_string(E));
    for (int C = 0; C < Curves; ++C) {
      TDataCurveSource* Curve = Exp->CurvesSource()->AddNew();
      TDataCurvePointsXY& P = *Curve->CurveSource();
      std::vector<double> X(Points), Y(Points);
      for (int I = 0; I < Points; ++I) {
        X[I] = I * 0.1;
        Y[I] = 1e-6 * (0.2 + 0.01 * I + (1 + 0.3 * C + 0.5 * E) * std::exp(-0.5 * std::pow((I - 5.5) / 1.5, 2)));
      }
      P.SetCount(Points);
      SetPoints(*P.X(), X);
      SetPoints(*P.Y(), Y);
    }
  }
  {
    const double L = 0.1, R = 1.0;
    TDataZone* Z = S->Zones()->AddNew();
    Z->SetBounds(L, R);
    if (!AProcessed) return S;
    for (int E = 0; E < Exps; ++E) {
      TDataExpZone& EZ = *Z->ExpZoneList()->Items(E);
      auto Linear = std::make_unique<TAlgPostLinearBaseLine>();
      Linear->SetPointsAuto(false);
      EZ.SetAlgBaseLine(std::move(Linear));
      EZ.SetAlgPeakParams(std::make_unique<TAlgPostPeakParams>());
      for (int K = 0; K < Curves; ++K) EZ.CurvesZone()->Items(K)->Marker()->SetBounds(L, R);
    }
    Z->ProcessDataPost();
  }
  return S;
}

void WriteSeeds(TSeedWriter& W) {
  TDataStore Empty;
  Empty.SetDateTime(45429.5);
  const std::string EmptyText = Xml(Empty);
  W.WriteText("store-empty", EmptyText);
  W.WriteText("store-empty-lenient", EmptyText, LenientFlag);

  auto Small = SmallDocument(false);
  const std::string SmallText = Xml(*Small);
  W.WriteText("store-small", SmallText);
  W.WriteText("store-small-lenient", SmallText, LenientFlag);
  auto Processed = SmallDocument(true);
  W.WriteText("store-processed", Xml(*Processed));

  // Forms other writers produced: regional date-times, ordinals for names, no declaration, untyped
  // values for a lenient reader, another root name with the document root's identifier.
  const std::string Iso = "2024-05-17T12:00:00";
  W.WriteText("datetime-dotted", Replaced(SmallText, Iso, "17.5.2024 12:00:00"));
  W.WriteText("datetime-us", Replaced(SmallText, Iso, "5/17/2024 12:00:00 PM"));
  W.WriteText("no-declaration", Replaced(SmallText, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", ""));
  W.WriteText("untyped-lenient",
              Replaced(Replaced(SmallText, " type=\"string\" typeid=\"20\">Lab", ">Lab"), " typeid=\"4\"", ""),
              LenientFlag);
  W.WriteText("other-root", "<document type=\"TDataStore\" typeid=\"10001\"><dataauthor type=\"string\" "
                            "typeid=\"20\">x</dataauthor></document>");
  W.WriteText("doctype-entities",
              "<!DOCTYPE datastore SYSTEM \"none.dtd\" [<!ENTITY e SYSTEM \"none.txt\"><!ENTITY i \"in\">]>\n"
              "<datastore type=\"TDataStore\" typeid=\"10001\"><dataauthor typeid=\"20\">a&e;&i;&amp;b<![CDATA[<c>]]>"
              "</dataauthor></datastore>");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  RegisterDataClasses();
  fs::create_directories(argv[1]);
  TSeedWriter W(argv[1]);
  WriteSeeds(W);
  std::printf("%d seeds written to %s\n", W.Count, argv[1]);
  return 0;
}
