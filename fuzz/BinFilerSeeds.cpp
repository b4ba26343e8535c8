// Writes the seed corpus of the binary reader fuzz target with the system's own writer: one file per
// tree, its first byte naming the root kind the tree is loaded into.
//   binfiler_seeds OUTPUT_DIR
#include "BinFilerRoots.h"
#include "UErrors.h"
#include "UBINFiler.h"
#include "UStreams.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

using namespace vlx;
using namespace vlx::fuzz;

namespace {

namespace fs = std::filesystem;

// Quiet NaN and infinity go into the point seeds below, so that the writer's output for non-finite
// doubles is in the corpus.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// A value of the property's kind, varied by ASeed; identificators stay correct and distinct.
bool SampleValue(const TPropInfo& AProp, int ASeed, TPropValue& AValue) {
  // Returns false for kinds it has no sample for, and Fill then skips that property. For a double
  // with ASeed 4 it gives -0.0 (4 % 5 == 4); with ASeed 2 it gives 1.25 * 2 - 3e-7 = 2.4999997.
  switch (AProp.Kind) {
    case TPropKind::pkDouble: AValue = ASeed % 5 == 4 ? -0.0 : 1.25 * ASeed - 3e-7; return true;
    case TPropKind::pkBoolean: AValue = ASeed % 2 == 0; return true;
    case TPropKind::pkEnumeration: {
      const TEnumInfo& E = *AProp.EnumType;
      // The ordinal stays within the enumeration's names for a non-negative seed: with MinOrdinal
      // 0, three names and ASeed 7, 7 % 3 gives ordinal 1.
      AValue = TEnumOrdinal{E.MinOrdinal + ASeed % static_cast<int>(E.Names.size())};
      return true;
    }
    case TPropKind::pkUTF8String:
      // An Identificator gets a short ASCII value that differs per seed. Other strings carry the
      // property's name and the seed, so no two properties of an object get the same text.
      if (AProp.Name == "Identificator") AValue = "P" + std::to_string(ASeed);
      else AValue = "Uniqu\xD0\xB5 " + AProp.Name + " " + std::to_string(ASeed);
      return true;
    case TPropKind::pkInteger: AValue = int32_t(-ASeed); return true;
    // Repeats the seed's low byte in all four bytes: seed 3 gives 0x03030303. Unsigned arithmetic
    // wraps above seed 255.
    case TPropKind::pkCardinal: AValue = uint32_t(ASeed) * 0x01010101u; return true;
    case TPropKind::pkByte: AValue = uint8_t(ASeed); return true;
    default: return false;
  }
}

// Every published persisted property that has a setter gets a value, unless the object refuses it;
// identities are left alone.
void Fill(TDataObject& AObj, int ASeed) {
  int K = 0;
  for (const TPropInfo* P : AObj.GetClassInfo().AllProps) {
    // Only published, non-indexed, persisted properties with a setter are filled, and UniqueID is
    // skipped by name.
    if (!P->Published || P->Indexed || !P->Persisted() || !P->Setter || P->Name == "UniqueID") continue;
    TPropValue V;
    // K grows even when SampleValue has nothing for the kind, so each property still gets its own
    // seed.
    if (!SampleValue(*P, ASeed + K++, V)) continue;
    // A value the object rejects with its own error is dropped and the property keeps its previous
    // value. Any other exception goes on to the caller.
    try {
      P->Setter(AObj, std::move(V));
    } catch (const EVelorixError&) {
    }
  }
}

// The count is set before the copy, so that the writable range holds AValues.size() values.
void SetPoints(TDataCurvePoints& APoints, std::vector<double> AValues) {
  APoints.SetCount(static_cast<int32_t>(AValues.size()));
  std::copy(AValues.begin(), AValues.end(), APoints.PointsForWriting().begin());
}

// For example, Ramp(3, 0, 0.1) gives 0, 0.1, 0.2.
std::vector<double> Ramp(int ACount, double AStart, double AStep) {
  std::vector<double> V(static_cast<size_t>(ACount));
  for (int I = 0; I < ACount; ++I) V[static_cast<size_t>(I)] = AStart + I * AStep;
  return V;
}

// A free object given an identity, then added with the base operation.
template <typename T>
T* AddWithID(TDataObjectList& AList, uint32_t AID) {
  auto Obj = std::make_unique<T>();
  Obj->SetUniqueID(AID);
  T* Raw = Obj.get();
  AList.AddOwned(std::move(Obj));
  return Raw;
}

// Gives a freshly created object of any registered class some content of its own.
void Populate(TDataObject& AObj, int ASeed) {
  // The casts below are not exclusive. An object that matches several of them gets each step in
  // turn, after its properties are filled.
  Fill(AObj, ASeed);
  if (auto* Points = dynamic_cast<TDataCurvePoints*>(&AObj)) SetPoints(*Points, Ramp(4, -0.5, 0.25));
  if (auto* XY = dynamic_cast<TDataCurvePointsXY*>(&AObj)) {
    SetPoints(*XY->X(), Ramp(3, 0, 0.1));
    SetPoints(*XY->Y(), {1e-6, -2e-6, 3e-6});
  }
  if (auto* XYZ = dynamic_cast<TDataCurvePointsXYZ*>(&AObj)) {
    SetPoints(*XYZ->X(), Ramp(2, 0, 1));
    SetPoints(*XYZ->Y(), Ramp(2, 1, 1));
    SetPoints(*XYZ->Z(), Ramp(2, 2, 1));
  }
  if (auto* Markers = dynamic_cast<TDataMarkerList*>(&AObj))
    for (int I = 0; I < 2; ++I) Fill(*Markers->AddNew(), ASeed + I);
  if (auto* Decls = dynamic_cast<TDataParamDeclList*>(&AObj))
    for (int I = 0; I < 2; ++I) Fill(*Decls->AddNew(), ASeed + 10 * I);
  if (auto* Decl = dynamic_cast<TDataParamDecl*>(&AObj)) Decl->DefaultValue()->SetAsString("7.5");
  if (auto* Values = dynamic_cast<TDataParamValueList*>(&AObj)) {
    // Values are added with the base operation, as a reader does.
    auto& Base = static_cast<TDataObjectList&>(*Values);
    // One value is made through AddNew with the class information and one through AddOwned, so
    // both base entry points are covered.
    static_cast<TDataParamValue*>(Base.AddNew(TDataParamValue::ClassInfo()))->Value()->SetAsString("a");
    Base.AddOwned(std::make_unique<TDataParamValue>());
  }
  if (auto* Value = dynamic_cast<TDataParamValue*>(&AObj)) Value->Value()->SetAsString("value");
}

class TSeedWriter {
public:
  explicit TSeedWriter(fs::path ADir) : FDir(std::move(ADir)) {}

  // The first byte is the root kind, with CheckCrcFlag when asked for, the same way RootKindOf
  // decodes it. For example, rkStore with the CRC check gives 15 | 0x80 = 0x8F.
  void Write(const std::string& AName, TRootKind AKind, TDataObject& ARoot, bool ACheckCrc = false) {
    TMemoryStream S;
    TBINWriter(&S).WriteRoot(&ARoot);
    std::vector<uint8_t> Bytes = S.Bytes();
    uint8_t First = static_cast<uint8_t>(static_cast<uint8_t>(AKind) | (ACheckCrc ? CheckCrcFlag : 0));
    std::ofstream Out(FDir / AName, std::ios::binary | std::ios::trunc);
    Out.put(static_cast<char>(First));
    Out.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
    // A file that cannot be opened or fully written raises here instead of leaving a short seed
    // behind.
    if (!Out) throw std::runtime_error("cannot write " + (FDir / AName).string());
    // Counts only files whose write succeeded; main reports this number.
    ++Count;
  }
  // The root as MakeRoot gives it, unchanged.
  void WriteEmpty(const std::string& AName, TRootKind AKind) { Write(AName, AKind, *MakeRoot(AKind).Object); }

  int Count = 0;

private:
  fs::path FDir;
};

// A small document: two zones, two experiments of two curves each, two parameters.
std::unique_ptr<TDataStore> SmallDocument() {
  auto S = std::make_unique<TDataStore>();
  S->SetDataAuthor("Lab \xD0\xB5");
  S->SetDataCommentsAsText("first line\r\nsecond line\r\n");
  S->Zones()->AddNew()->SetBounds(0.1, 0.3);
  S->Zones()->AddNew()->SetBounds(0.5, 0.8);
  // Two parameter declarations, filled with seeds 20 and 21.
  for (int I = 0; I < 2; ++I) Fill(*S->ExpSource()->ParamDeclList()->AddNew(), 20 + I);
  for (int E = 0; E < 2; ++E) {
    TDataExp* Exp = S->ExpSource()->AddNew();
    Exp->SetName("Exp" + std::to_string(E));
    for (int C = 0; C < 2; ++C) {
      TDataCurveSource* Curve = Exp->CurvesSource()->AddNew();
      TDataCurvePointsXY& P = *Curve->CurveSource();
      // Each SetPoints below sets its own array's count again, to the six values of its ramp.
      P.SetCount(6);
      SetPoints(*P.X(), Ramp(6, 0, 0.2));
      // The start depends on the curve and the step on the experiment, so all four curves differ.
      // Experiment 1, curve 0 gives 1e-6, 1.2e-6, 1.4e-6 and so on.
      SetPoints(*P.Y(), Ramp(6, 1e-6 * (C + 1), 1e-7 * (E + 1)));
    }
  }
  return S;
}

void WriteSeeds(TSeedWriter& W) {
  using K = TRootKind;
  for (int I = 0; I < RootKindCount; ++I) {
    auto Kind = static_cast<K>(I);
    // The connected value list is left out here; it gets its own seeds further down, with values
    // set.
    if (Kind != K::rkConnectedValues) W.WriteEmpty("empty-" + std::to_string(I), Kind);
  }
  {
    auto Doc = SmallDocument();
    W.Write("store", K::rkStore, *Doc);
    // The same tree again, with the first byte asking the target to check the CRC.
    W.Write("store-crc", K::rkStore, *Doc, true);
    W.Write("explist", K::rkExpList, *Doc->ExpSource());
    W.Write("zonelist", K::rkZoneList, *Doc->Zones());
    TDataObjectList List;
    // The whole document is written as an item of a plain list, so a store is also read as a list
    // member.
    List.AddOwned(SmallDocument());
    W.Write("objectlist-store", K::rkObjectList, List);
  }

  {  // One item of every registered class that can be created, each with content. Classes that file
     // their identity come last, so that each keeps the identity its position gives it.
    std::vector<const TClassInfo*> Classes;
    for (const TClassInfo* C : TClassDictionary::Instance().Classes())
      if (C->CanCreate()) Classes.push_back(C);
    // Classes without a persisted UniqueID come first. The partition is stable, so dictionary
    // order holds within each group.
    std::stable_partition(Classes.begin(), Classes.end(), [](const TClassInfo* C) {
      return !FindPersistedProp(*C, "UniqueID");
    });
    TDataObjectList List;
    int Seed = 1;
    // Each class gets the next seed, so neighbouring items get different property values.
    for (const TClassInfo* C : Classes) Populate(*List.AddNew(*C), Seed++);
    W.Write("objectlist-every-class", K::rkObjectList, List);
    W.Write("objectlist-every-class-crc", K::rkObjectList, List, true);
  }
  {  // Identities with gaps, out of order, and one just below the top of the range.
    TDataObjectList List;
    Fill(*AddWithID<TDataMarker>(List, 9), 1);
    AddWithID<TDataStringValue>(List, 3);
    // One below the largest 32-bit value.
    AddWithID<TDataFloatValue>(List, 0xFFFFFFFEu);
    W.Write("objectlist-identities", K::rkObjectList, List);
  }
  {  // Lists inside lists, 24 levels, a marker at each level.
    TDataObjectList Root;
    TDataObjectList* Level = &Root;
    // This yields 24 markers and 24 lists, and the innermost list is empty.
    for (int D = 0; D < 24; ++D) {
      Fill(*Level->AddNew(TDataMarker::ClassInfo()), D);
      Level = static_cast<TDataObjectList*>(Level->AddNew(TDataObjectList::ClassInfo()));
    }
    W.Write("objectlist-nested", K::rkObjectList, Root);
  }
  {
    TDataMarkerList List;
    for (int I = 0; I < 3; ++I) Fill(*List.AddNew(), 3 * I);
    // Removes the middle marker, so the written list holds the first and third.
    List.Delete(1);
    W.Write("markerlist", K::rkMarkerList, List);
    TDataMarkerList Ordered;
    Fill(*AddWithID<TDataMarker>(Ordered, 7), 7);
    Fill(*AddWithID<TDataMarker>(Ordered, 2), 2);
    W.Write("markerlist-identities", K::rkMarkerList, Ordered);
  }
  {
    TDataParamDeclList Decls;
    for (int I = 0; I < 3; ++I) Populate(*Decls.AddNew(), 5 * I);
    W.Write("paramdecllist", K::rkParamDeclList, Decls);
    W.Write("paramdecllist-fixed", K::rkParamDeclList, *FixedDecls());
  }
  {
    TDataParamValueList Values;
    Populate(Values, 1);
    W.Write("paramvaluelist", K::rkParamValueList, Values);
  }
  {  // The values a connected list writes; then stored values more and fewer than the declarations.
    TFuzzRoot Root = MakeRoot(K::rkConnectedValues);
    auto& Values = static_cast<TDataParamValueList&>(*Root.Object);
    // Indexes 0 to 2 rely on the connected list holding one value per declaration of FixedDecls,
    // which declares three.
    Values.Items(0)->Value()->SetAsFloat(310.5);
    Values.Items(1)->Value()->SetAsString("sample \xD0\xB5");
    Values.Items(2)->Value()->SetAsFloat(7);
    W.Write("connected", K::rkConnectedValues, Values);
    W.Write("connected-crc", K::rkConnectedValues, Values, true);
    // Five and One are not connected, but they are written under the connected kind. The target
    // then loads five values, and one value, against three declarations.
    TDataParamValueList Five;
    auto& Base = static_cast<TDataObjectList&>(Five);
    for (int I = 0; I < 5; ++I)
      static_cast<TDataParamValue*>(Base.AddNew(TDataParamValue::ClassInfo()))->Value()->SetAsString(std::to_string(I));
    W.Write("connected-more-values", K::rkConnectedValues, Five);
    TDataParamValueList One;
    static_cast<TDataParamValue*>(static_cast<TDataObjectList&>(One).AddNew(TDataParamValue::ClassInfo()))
        ->Value()
        ->SetAsString("1.5");
    W.Write("connected-fewer-values", K::rkConnectedValues, One);
  }
  {
    TDataCurvePointsXY XY;
    XY.SetCount(5);
    SetPoints(*XY.X(), Ramp(5, -0.2, 0.1));
    // Zero, a tiny value, NaN, negative infinity and the smallest positive subnormal double.
    SetPoints(*XY.Y(), {0, 1e-9, NaN, -Inf, 5e-324});
    W.Write("pointsxy", K::rkPointsXY, XY);
    W.Write("pointsxy-crc", K::rkPointsXY, XY, true);
    // Y is cut to two values while X keeps five.
    SetPoints(*XY.Y(), Ramp(2, 1, 1));  // the two arrays of different length
    W.Write("pointsxy-uneven", K::rkPointsXY, XY);
    TDataCurvePointsXY Long;
    Long.SetCount(160);
    SetPoints(*Long.X(), Ramp(160, 0, 0.005));
    SetPoints(*Long.Y(), Ramp(160, 1e-6, -1e-8));
    W.Write("pointsxy-long", K::rkPointsXY, Long);
  }
  {
    TDataCurvePointsXYZ XYZ;
    Populate(XYZ, 1);
    W.Write("pointsxyz", K::rkPointsXYZ, XYZ);
    TDataCurvePoints Points;
    // Negative zero, infinity, NaN and the largest finite double.
    SetPoints(Points, {-0.0, Inf, NaN, std::numeric_limits<double>::max(), 1});
    W.Write("points", K::rkPoints, Points);
  }
  {
    TDataMarker Marker;
    Fill(Marker, 4);
    W.Write("marker", K::rkMarker, Marker);
    TDataParamDecl Decl;
    Populate(Decl, 2);
    // Populate set the default value as the string "7.5"; the declaration is then switched to the
    // float type.
    Decl.SetValueType(vtFloat);
    W.Write("paramdecl-float", K::rkParamDecl, Decl);
    TDataParamValue Value;
    Populate(Value, 1);
    W.Write("paramvalue", K::rkParamValue, Value);
  }
  {
    TDataPeakParamsVisibility Visibility;
    Fill(Visibility, 1);
    W.Write("visibility", K::rkVisibility, Visibility);
    TDataStatMoments Moments;
    Fill(Moments, 2);
    W.Write("statmoments", K::rkStatMoments, Moments);
    TDataPeakContourParams Contour;
    Fill(Contour, 3);
    W.Write("contourparams", K::rkContourParams, Contour);
    TDataPeakFrameParams Frame;
    Fill(Frame, 4);
    W.Write("frameparams", K::rkFrameParams, Frame);
  }
}

}  // namespace

// Without exactly one argument, main prints the usage and exits with 2. The classes are registered
// before any object is created or filled.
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
