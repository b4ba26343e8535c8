// The one registration of the data layer's persisted classes, group by group in the fixed order.
#include "UClassDictionary.h"
#include "UDataAlgorithms.h"
#include "UDataAlgorithmsPost.h"
#include "UDataAlgorithmsPre.h"
#include "UDataAlgorithmsTrans.h"
#include "UDataCurvePoints.h"
#include "UDataCurves.h"
#include "UDataExportFilter.h"
#include "UDataExps.h"
#include "UDataMarkers.h"
#include "UDataObject.h"
#include "UDataPeakParams.h"
#include "UDataStore.h"
#include "UDataTables.h"
#include "UDataZones.h"

namespace vlx {

// Registers each group of persisted data classes with the one class dictionary instance, once per
// process; every later call returns at once. The groups are handed over in the fixed order written
// below, one RegisterClasses call per group.
void RegisterDataClasses() {
  static bool Done = false;
  if (Done) return;
  // The flag is set before any group is registered, so if one RegisterClasses call throws, later
  // calls still return at once and the remaining groups are not retried.
  Done = true;
  // Registration matters beyond lookups by name such as StaticIDOf: BuildIDInfo gives a property
  // its declaring class's identifier as record identifier only when that class is registered, and
  // NoClassID otherwise. Until this has run, every property without an explicit StatIDOverride is
  // filed and dumped under NoClassID. SchemaDump also walks only the classes registered here, so a
  // persisted class left out of these lists has no block in the schema.
  auto& D = TClassDictionary::Instance();
  // file information
  D.RegisterClasses({&TDataFileInfo::ClassInfo()});
  // object model
  D.RegisterClasses({&TDataObjectList::ClassInfo()});
  // point arrays
  D.RegisterClasses(
      {&TDataCurvePoints::ClassInfo(), &TDataCurvePointsXY::ClassInfo(), &TDataCurvePointsXYZ::ClassInfo()});
  // markers
  D.RegisterClasses({&TDataMarker::ClassInfo(), &TDataMarkerList::ClassInfo()});
  // algorithm lists
  D.RegisterClasses({&TDataAlgorithmPreList::ClassInfo(), &TDataAlgorithmPostList::ClassInfo()});
  // peak parameter records
  D.RegisterClasses({&TDataStatMoments::ClassInfo(), &TDataPeakContourParams::ClassInfo(),
                     &TDataPeakFrameParams::ClassInfo(), &TDataPeakParamsVisibility::ClassInfo()});
  // zones
  D.RegisterClasses({&TDataZone::ClassInfo(), &TDataZoneList::ClassInfo()});
  // curves
  D.RegisterClasses({&TDataCurveZone::ClassInfo(), &TDataCurveZoneList::ClassInfo(), &TDataCurveSource::ClassInfo(),
                     &TDataCurveSourceList::ClassInfo(), &TDataCurveZoneAverage::ClassInfo()});
  // parameter tables
  D.RegisterClasses({&TDataStringValue::ClassInfo(), &TDataFloatValue::ClassInfo(), &TDataParamDecl::ClassInfo(),
                     &TDataParamDeclList::ClassInfo(), &TDataParamValue::ClassInfo(),
                     &TDataParamValueList::ClassInfo()});
  // experiments
  D.RegisterClasses({&TDataExp::ClassInfo(), &TDataExpList::ClassInfo(), &TDataExpZone::ClassInfo(),
                     &TDataExpZoneList::ClassInfo()});
  // document root
  D.RegisterClasses({&TDataStore::ClassInfo()});
  // pre-processing algorithms
  D.RegisterClasses({&TAlgPreSimpleCopy::ClassInfo(), &TAlgPreRectangleSmooth::ClassInfo(),
                     &TAlgPreTriangleSmooth::ClassInfo(), &TAlgPreSquareSmooth::ClassInfo(),
                     &TAlgPreWindowSmooth::ClassInfo(), &TAlgPreSavitzkyGolaySmooth::ClassInfo()});
  // post-processing algorithms
  D.RegisterClasses({&TAlgPostZeroBaseLine::ClassInfo(), &TAlgPostLinearBaseLine::ClassInfo(),
                     &TAlgPostPeakParams::ClassInfo(), &TAlgPostSplineBaseLine::ClassInfo()});
  // transformation algorithms
  D.RegisterClasses({&TAlgTransInversion::ClassInfo()});
  // export filter parts
  D.RegisterClasses({&TDataDialogs::ClassInfo(), &TDataXSLTransforms::ClassInfo()});
}

}  // namespace vlx
