/*
 * Implements the marker object, its typed list and the link that watches markers. TDataMarker
 * keeps a name and four X positions. Each single setter stores a changed value and sends that
 * property's code under the marker's static ID. SetBounds and Assign write several fields between
 * one begin and one end notification instead. TDataMarkerList creates markers through the base
 * list's class-driven AddNew/InsertNew and casts the result. TDataLinkMarker turns a marker's
 * property code into a call of the matching event, then passes every message on to the base link.
 */
#include "UDataMarkers.h"

#include "UDataUtils.h"
#include "UClassDictionary.h"

#include <memory>

namespace vlx {

// ---- TDataMarker ----

const TClassInfo& TDataMarker::ClassInfo() {
  using T = TDataMarker;
  // The metadata is built once, on the first call. Property identifiers 1–5 equal the pcMarker
  // codes, so a stored property and its notification share a number. BoundSize is registered
  // without an identifier.
  static const TClassInfo Info(TClassBuilder<T>("TDataMarker", &TDataObject::ClassInfo())
                                   .ClassID(10002)
                                   .Published<&T::Name, &T::SetName>("Name", 1)
                                   .Published<&T::BoundLeft, &T::SetBoundLeft>("BoundLeft", 2)
                                   .Published<&T::BoundRight, &T::SetBoundRight>("BoundRight", 3)
                                   .Published<&T::PointLeft, &T::SetPointLeft>("PointLeft", 4)
                                   .Published<&T::PointRight, &T::SetPointRight>("PointRight", 5)
                                   .Public<&T::BoundSize, &T::SetBoundSize>("BoundSize")
                                   .Take());
  return Info;
}

// TDataLinkMarker resolves the same class name through the class dictionary and compares incoming
// messages against that ID.
TDataMarker::TDataMarker(TDataObject* AOwner) : TDataObject(AOwner), FStaticID(StaticIDOf("TDataMarker")) {}

void TDataMarker::SetName(std::string AValue) {
  // An equal name returns early, so a no-op write sends no notification.
  if (AValue == FName) return;
  FName = std::move(AValue);
  SendDataChangeNotifyMessageID(FStaticID, pcMarkerName);
}

// Shared body of the four position setters: AField refers to the member being written and ACode is
// its property code. Example: SetBoundLeft(5) when FBoundLeft is already 5 by SamePosition sends
// nothing. When FBoundLeft is 3, it stores 5 and sends pcMarkerBoundLeft (2).
void TDataMarker::SetPosition(double& AField, double AValue, int32_t ACode) {
  if (SamePosition(AField, AValue)) return;
  AField = AValue;
  SendDataChangeNotifyMessageID(FStaticID, ACode);
}

void TDataMarker::SetBoundLeft(double AValue) { SetPosition(FBoundLeft, AValue, pcMarkerBoundLeft); }
void TDataMarker::SetBoundRight(double AValue) { SetPosition(FBoundRight, AValue, pcMarkerBoundRight); }
void TDataMarker::SetPointLeft(double AValue) { SetPosition(FPointLeft, AValue, pcMarkerPointLeft); }
void TDataMarker::SetPointRight(double AValue) { SetPosition(FPointRight, AValue, pcMarkerPointRight); }

void TDataMarker::SetBounds(double ABoundLeft, double ABoundRight) {
  // Returns early only when both bounds match; if either differs, both are written.
  if (SamePosition(FBoundLeft, ABoundLeft) && SamePosition(FBoundRight, ABoundRight)) return;
  // Only the begin/end pair is sent and no per-property code. As a result, the OnBoundLeftChange
  // and OnBoundRightChange events of TDataLinkMarker do not fire for this call.
  SendDataChangeNotifyMessageID(FStaticID, pcBeginUpdate);
  FBoundLeft = ABoundLeft;
  FBoundRight = ABoundRight;
  SendDataChangeNotifyMessageID(FStaticID, pcEndUpdate);
}

void TDataMarker::Assign(const TDataMarker& ASource) {
  // All five values are compared first, so copying an identical marker sends nothing.
  if (FName == ASource.FName && SamePosition(FBoundLeft, ASource.FBoundLeft) &&
      SamePosition(FBoundRight, ASource.FBoundRight) && SamePosition(FPointLeft, ASource.FPointLeft) &&
      SamePosition(FPointRight, ASource.FPointRight))
    return;
  SendDataChangeNotifyMessageID(FStaticID, pcBeginUpdate);
  FName = ASource.FName;
  FBoundLeft = ASource.FBoundLeft;
  FBoundRight = ASource.FBoundRight;
  FPointLeft = ASource.FPointLeft;
  FPointRight = ASource.FPointRight;
  SendDataChangeNotifyMessageID(FStaticID, pcEndUpdate);
}

void TDataMarker::CopyPropsFrom(TDataObject& ASource) {
  // A source that is not a marker is ignored without notice.
  if (auto* Source = dynamic_cast<TDataMarker*>(&ASource)) Assign(*Source);
}

// ---- TDataMarkerList ----

const TClassInfo& TDataMarkerList::ClassInfo() {
  static const TClassInfo Info(
      TClassBuilder<TDataMarkerList>("TDataMarkerList", &TDataObjectList::ClassInfo()).ClassID(10003).Take());
  return Info;
}

TDataMarker* TDataMarkerList::AddNew() {
  // The base creates the item from TDataMarker's class info, and the static_cast relies on that.
  return static_cast<TDataMarker*>(TDataObjectList::AddNew(TDataMarker::ClassInfo()));
}

TDataMarker* TDataMarkerList::InsertNew(int AIndex) {
  return static_cast<TDataMarker*>(TDataObjectList::InsertNew(AIndex, TDataMarker::ClassInfo()));
}

// ---- TDataLinkMarker ----

TDataLinkMarker::TDataLinkMarker() : FStaticID(TClassDictionary::Instance().GetIDByClassName("TDataMarker")) {}

void TDataLinkMarker::DataChange(uint16_t AStaticID, int32_t ApcID, int32_t AListIndex) {
  // Only messages carrying the marker class ID are decoded, and only while the link does not
  // ignore changes.
  if (!Ignores() && AStaticID == FStaticID) {
    const TDataChangeEvent* Event = nullptr;
    switch (ApcID) {
      case pcMarkerName: Event = &OnNameChange; break;
      case pcMarkerBoundLeft: Event = &OnBoundLeftChange; break;
      case pcMarkerBoundRight: Event = &OnBoundRightChange; break;
      case pcMarkerPointLeft: Event = &OnPointLeftChange; break;
      case pcMarkerPointRight: Event = &OnPointRightChange; break;
      default: break;
    }
    // An event fires only for codes 1–5 with a handler assigned. The begin/end codes sent by
    // SetBounds and Assign fall to default and fire nothing.
    if (Event && *Event) (*Event)(this);
  }
  // Base handling runs for every message, including ignored and non-marker ones, after any named
  // event.
  TDataLink::DataChange(AStaticID, ApcID, AListIndex);
}

}  // namespace vlx
