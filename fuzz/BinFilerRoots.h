// The roots the binary reader fuzz target loads into, chosen by the first byte of an input; shared
// by the target and the seed generator so that a seed always names the root it was written from.
#pragma once

#include "UClassDictionary.h"
#include "UDataCurvePoints.h"
#include "UDataCurves.h"
#include "UDataExps.h"
#include "UDataMarkers.h"
#include "UDataObject.h"
#include "UDataPeakParams.h"
#include "UDataStore.h"
#include "UDataTables.h"
#include "UDataZones.h"

#include <cstdint>
#include <memory>

namespace vlx::fuzz {

enum class TRootKind : uint8_t {
  rkObjectList,       // a plain list: items of every registered class
  rkMarkerList,
  rkParamDeclList,
  rkParamValueList,   // not connected
  rkConnectedValues,  // connected to FixedDecls() before loading
  rkPointsXY,
  rkPointsXYZ,
  rkPoints,
  rkMarker,
  rkParamDecl,
  rkParamValue,
  rkVisibility,
  rkStatMoments,
  rkContourParams,
  rkFrameParams,
  rkStore,  // the document root
  rkExpList,
  rkZoneList,
};
inline constexpr int RootKindCount = 18;

// Bit 7 of the first byte asks for the CRC check; fuzzed inputs rarely keep a valid CRC, so by
// default it is ignored and the records themselves are read.
inline constexpr uint8_t CheckCrcFlag = 0x80;

inline TRootKind RootKindOf(uint8_t AFirstByte) {
  return static_cast<TRootKind>((AFirstByte & ~CheckCrcFlag) % RootKindCount);
}

// A root object and, for the connected value list, the declarations it follows.
struct TFuzzRoot {
  std::unique_ptr<TDataParamDeclList> Decls;  // declared first: it outlives the values that observe it
  std::unique_ptr<TDataObject> Object;
};

// Three declarations of both value types, the same in every run.
inline std::unique_ptr<TDataParamDeclList> FixedDecls() {
  auto Decls = std::make_unique<TDataParamDeclList>();
  TDataParamDecl* T = Decls->AddNew();
  T->SetName("Temperature");
  T->SetIdentificator("Temp");
  T->SetDimension("K");
  T->SetValueType(vtFloat);
  T->DefaultValue()->SetAsFloat(298.15);
  TDataParamDecl* S = Decls->AddNew();
  S->SetName("Sample");
  S->SetIdentificator("Sample");
  S->DefaultValue()->SetAsString("blank");
  TDataParamDecl* P = Decls->AddNew();
  P->SetName("pH");
  P->SetValueType(vtFloat);
  return Decls;
}

inline TFuzzRoot MakeRoot(TRootKind AKind) {
  TFuzzRoot R;
  switch (AKind) {
    case TRootKind::rkObjectList: R.Object = std::make_unique<TDataObjectList>(); break;
    case TRootKind::rkMarkerList: R.Object = std::make_unique<TDataMarkerList>(); break;
    case TRootKind::rkParamDeclList: R.Object = std::make_unique<TDataParamDeclList>(); break;
    case TRootKind::rkParamValueList: R.Object = std::make_unique<TDataParamValueList>(); break;
    case TRootKind::rkConnectedValues: {
      R.Decls = FixedDecls();
      auto Values = std::make_unique<TDataParamValueList>();
      Values->SetDataSource(R.Decls.get());
      R.Object = std::move(Values);
      break;
    }
    case TRootKind::rkPointsXY: R.Object = std::make_unique<TDataCurvePointsXY>(); break;
    case TRootKind::rkPointsXYZ: R.Object = std::make_unique<TDataCurvePointsXYZ>(); break;
    case TRootKind::rkPoints: R.Object = std::make_unique<TDataCurvePoints>(); break;
    case TRootKind::rkMarker: R.Object = std::make_unique<TDataMarker>(); break;
    case TRootKind::rkParamDecl: R.Object = std::make_unique<TDataParamDecl>(); break;
    case TRootKind::rkParamValue: R.Object = std::make_unique<TDataParamValue>(); break;
    case TRootKind::rkVisibility: R.Object = std::make_unique<TDataPeakParamsVisibility>(); break;
    case TRootKind::rkStatMoments: R.Object = std::make_unique<TDataStatMoments>(); break;
    case TRootKind::rkContourParams: R.Object = std::make_unique<TDataPeakContourParams>(); break;
    case TRootKind::rkFrameParams: R.Object = std::make_unique<TDataPeakFrameParams>(); break;
    case TRootKind::rkStore: R.Object = std::make_unique<TDataStore>(); break;
    case TRootKind::rkExpList: R.Object = std::make_unique<TDataExpList>(); break;
    case TRootKind::rkZoneList: R.Object = std::make_unique<TDataZoneList>(); break;
  }
  return R;
}

}  // namespace vlx::fuzz
