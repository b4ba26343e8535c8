// The one registration of the data layer's persisted classes, group by group in the fixed order.
#include "UClassDictionary.h"
#include "UDataCurvePoints.h"
#include "UDataMarkers.h"
#include "UDataObject.h"
#include "UDataPeakParams.h"
#include "UDataTables.h"

namespace vlx {

void RegisterDataClasses() {
  static bool Done = false;
  if (Done) return;
  Done = true;
  auto& D = TClassDictionary::Instance();
  // object model
  D.RegisterClasses({&TDataObjectList::ClassInfo()});
  // point arrays
  D.RegisterClasses(
      {&TDataCurvePoints::ClassInfo(), &TDataCurvePointsXY::ClassInfo(), &TDataCurvePointsXYZ::ClassInfo()});
  // markers
  D.RegisterClasses({&TDataMarker::ClassInfo(), &TDataMarkerList::ClassInfo()});
  // peak parameter records
  D.RegisterClasses({&TDataStatMoments::ClassInfo(), &TDataPeakContourParams::ClassInfo(),
                     &TDataPeakFrameParams::ClassInfo(), &TDataPeakParamsVisibility::ClassInfo()});
  // parameter tables
  D.RegisterClasses({&TDataStringValue::ClassInfo(), &TDataFloatValue::ClassInfo(), &TDataParamDecl::ClassInfo(),
                     &TDataParamDeclList::ClassInfo(), &TDataParamValue::ClassInfo(),
                     &TDataParamValueList::ClassInfo()});
}

}  // namespace vlx
