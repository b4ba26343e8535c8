// The one registration of the data layer's persisted classes, group by group in the fixed order.
#include "UClassDictionary.h"
#include "UDataObject.h"

namespace vlx {

void RegisterDataClasses() {
  static bool Done = false;
  if (Done) return;
  Done = true;
  auto& D = TClassDictionary::Instance();
  // object model
  D.RegisterClasses({&TDataObjectList::ClassInfo()});
}

}  // namespace vlx
