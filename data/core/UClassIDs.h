// The class identifiers of the document format: every persisted class, by number. A class states its
// number in its metadata; registration refuses a class whose name or number this table pairs
// otherwise (classes outside the table, such as the tests' own, are free).
#pragma once

#include <cstdint>
#include <string_view>

namespace vlx {

struct TClassIDEntry {
  uint16_t ID;
  std::string_view ClassName;
};

// 10000 is reserved for "no class".
inline constexpr TClassIDEntry ClassIDTable[] = {
    {10001, "TDataStore"},
    {10002, "TDataMarker"},
    {10003, "TDataMarkerList"},
    {10004, "TDataZone"},
    {10005, "TDataZoneList"},
    {10006, "TDataCurvePoints"},
    {10007, "TDataCurveZone"},
    {10008, "TDataCurveZoneList"},
    {10009, "TDataCurveSource"},
    {10010, "TDataCurveSourceList"},
    {10011, "TDataExp"},
    {10012, "TDataExpList"},
    {10013, "TDataCurvePointsXY"},
    {10014, "TDataCurvePointsXYZ"},
    {10015, "TDataAlgorithmPreList"},
    {10016, "TDataExpZone"},
    {10017, "TDataExpZoneList"},
    {10018, "TAlgPreSimpleCopy"},
    {10019, "TAlgPreRectangleSmooth"},
    {10020, "TAlgPreTriangleSmooth"},
    {10021, "TAlgPreSquareSmooth"},
    {10022, "TDataFileInfo"},
    {10023, "TAlgPostZeroBaseLine"},
    {10024, "TDataAlgorithmPostList"},
    {10025, "TAlgPostLinearBaseLine"},
    {10026, "TDataStatMoments"},
    {10027, "TDataPeakContourParams"},
    {10028, "TDataPeakFrameParams"},
    {10029, "TAlgPostPeakParams"},
    {10030, "TDataPeakParamsVisibility"},
    {10031, "TAlgPostSplineBaseLine"},
    {10032, "TAlgPreWindowSmooth"},
    {10033, "TDataObjectList"},
    {10034, "TAlgPreSavitzkyGolaySmooth"},
    {10035, "TDataStringValue"},
    {10036, "TDataFloatValue"},
    {10037, "TDataParamDecl"},
    {10038, "TDataParamDeclList"},
    {10039, "TDataParamValue"},
    {10040, "TDataParamValueList"},
    {10041, "TAlgTransInversion"},
    {10042, "TDataCurveZoneAverage"},
    {10043, "TDataDialogs"},
    {10044, "TDataXSLTransforms"},
};

// The identifier of a class of the document format by name; 10000 when it has none.
constexpr uint16_t ClassIDOf(std::string_view AClassName) {
  for (const auto& E : ClassIDTable)
    if (E.ClassName == AClassName) return E.ID;
  return 10000;
}

}  // namespace vlx
