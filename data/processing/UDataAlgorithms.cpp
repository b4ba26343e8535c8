/*
 * Provides the shared machinery of the processing algorithms. It holds a process-wide factory slot
 * that builds parameter editors, and it gives name-based access to an editor's controls with kind
 * checks and spin-edit clamping. It also implements the TDataAlgorithm base: its name, its
 * one-line parameter summary, its lazily built frame and cloning. An algorithm asks GetParamFrame
 * for its editor, which is created through the registered factory and then kept for the object's
 * life. Concrete classes override Assign, Apply and Reset, whose base versions do nothing.
 * CloneAlgorithm rebuilds an object from its class identifier and copies the parameters through
 * Assign.
 */
#include "UDataAlgorithms.h"

#include "UClassDictionary.h"
#include "UFormat.h"
#include "UNumberFormat.h"

#include <algorithm>

namespace vlx {

namespace {

// A function-local static, so the factory exists on first use from any unit and starts as an empty
// std::function.
TAlgParamFrameFactory& FrameFactory() {
  static TAlgParamFrameFactory Factory;
  return Factory;
}

// A parameter's value as ParamString shows it.
std::string ValueText(const TPropInfo& AProp, const TPropValue& AValue) {
  // Booleans show as + or -, integer kinds in decimal and floating kinds in the current number
  // format. An enumeration shows its name, offset by MinOrdinal: with MinOrdinal 1, a stored 3
  // gives Names[2]. An ordinal out of range shows the offset number, and unknown kinds show
  // nothing.
  switch (AProp.Kind) {
    case TPropKind::pkBoolean: return std::get<bool>(AValue) ? "+" : "-";
    case TPropKind::pkByte: return std::to_string(std::get<uint8_t>(AValue));
    case TPropKind::pkWord: return std::to_string(std::get<uint16_t>(AValue));
    case TPropKind::pkInteger: return std::to_string(std::get<int32_t>(AValue));
    case TPropKind::pkCardinal: return std::to_string(std::get<uint32_t>(AValue));
    case TPropKind::pkInt64: return std::to_string(std::get<int64_t>(AValue));
    case TPropKind::pkUInt64: return std::to_string(std::get<uint64_t>(AValue));
    case TPropKind::pkDouble: return CurrentNumberFormat().FloatToStr(std::get<double>(AValue));
    case TPropKind::pkExtended:
      return CurrentNumberFormat().FloatToStr(static_cast<double>(std::get<TExtended>(AValue)));
    case TPropKind::pkEnumeration: {
      int V = std::get<TEnumOrdinal>(AValue).Value - AProp.EnumType->MinOrdinal;
      const auto& Names = AProp.EnumType->Names;
      return V >= 0 && V < static_cast<int>(Names.size()) ? Names[static_cast<size_t>(V)] : std::to_string(V);
    }
    case TPropKind::pkString: return std::get<TAnsiString>(AValue).Bytes;
    case TPropKind::pkUTF8String: return std::get<std::string>(AValue);
    default: return {};
  }
}

}  // namespace

// Affects only frames created later; a frame GetParamFrame already built stays with its algorithm.
void SetAlgParamFrameFactory(TAlgParamFrameFactory AFactory) { FrameFactory() = std::move(AFactory); }

const TAlgParamFrameFactory& AlgParamFrameFactory() { return FrameFactory(); }

// ---- parameter editors ----

const char* AlgParamControlKindName(TAlgParamControlKind AKind) {
  switch (AKind) {
    case TAlgParamControlKind::ckSpinEdit: return "spin edit";
    case TAlgParamControlKind::ckCheckBox: return "check box";
    case TAlgParamControlKind::ckEdit: return "edit box";
  }
  // Reached only for a value outside the three enumerators.
  return "control";
}

const TAlgParamControl* TAlgParamEditor::Find(std::string_view AName) const {
  // Linear search by name; if two controls share a name, the first in tab order wins.
  for (const TAlgParamControl& C : Controls)
    if (AName == C.Name) return &C;
  return nullptr;
}

const TAlgParamControl& TFrameAlgParams::Control(std::string_view AName, TAlgParamControlKind AKind) const {
  const TAlgParamControl* C = FEditor.Find(AName);
  // A name that exists with another kind fails like a missing name, so Integer on a check box
  // throws EDataAlgorithms instead of reaching the concrete storage.
  if (!C || C->Kind != AKind)
    throw EDataAlgorithms(Format(SAlgParamNoControl, FEditor.Name, AlgParamControlKindName(AKind), AName));
  return *C;
}

int32_t TFrameAlgParams::Integer(std::string_view AControl) const {
  const TAlgParamControl& C = Control(AControl, TAlgParamControlKind::ckSpinEdit);
  // Clamped on read as well, so a stored value of 50 with MaxValue 20 reads as 20.
  return std::clamp(GetIntegerValue(C), C.MinValue, C.MaxValue);
}

void TFrameAlgParams::SetInteger(std::string_view AControl, int32_t AValue) {
  const TAlgParamControl& C = Control(AControl, TAlgParamControlKind::ckSpinEdit);
  // Clamped before storing, so writing -5 with MinValue 0 stores 0.
  SetIntegerValue(C, std::clamp(AValue, C.MinValue, C.MaxValue));
}

bool TFrameAlgParams::Checked(std::string_view AControl) const {
  return GetCheckedValue(Control(AControl, TAlgParamControlKind::ckCheckBox));
}

void TFrameAlgParams::SetChecked(std::string_view AControl, bool AValue) {
  SetCheckedValue(Control(AControl, TAlgParamControlKind::ckCheckBox), AValue);
}

std::string TFrameAlgParams::Text(std::string_view AControl) const {
  return GetTextValue(Control(AControl, TAlgParamControlKind::ckEdit));
}

void TFrameAlgParams::SetText(std::string_view AControl, std::string AValue) {
  SetTextValue(Control(AControl, TAlgParamControlKind::ckEdit), std::move(AValue));
}

// ---- TDataAlgorithm ----

const TClassInfo& TDataAlgorithm::ClassInfo() {
  static const TClassInfo Info(
      TClassBuilder<TDataAlgorithm>("TDataAlgorithm", &TDataObject::ClassInfo()).Abstract().Take());
  return Info;
}

TDataAlgorithm::TDataAlgorithm(TDataObject* AOwner) : TDataObject(AOwner) {}

TDataAlgorithm::~TDataAlgorithm() = default;

std::string TDataAlgorithm::Name() const {
  const TClassInfo& C = GetClassInfo();
  return GetNameAttribute(C.Annotations, TNameAttributeKind::AlgorithmNameAttribute, C.Name);
}

std::string TDataAlgorithm::ParamString() const {
  std::string Text;
  for (const TPropInfo* P : GetClassInfo().AllProps) {
    // Only properties with a short name and a getter that are not indexed take part.
    if (P->ShortName.empty() || P->Indexed || !P->Getter) continue;
    // The short name is followed directly by the value, so CPN with 4 gives CPN4.
    Text += P->ShortName + ValueText(*P, P->Getter(*this)) + ", ";
  }
  // Drops the trailing comma and space of the last entry; with no entries Text stays empty.
  if (Text.size() >= 2) Text.resize(Text.size() - 2);
  std::string Short = GetNameAttribute(GetClassInfo().Annotations, TNameAttributeKind::AlgorithmShortNameAttribute, "");
  // The short name leads with a colon, as in PPC: CSM+, CPCP-, CPFP+. Without parameters it stands
  // alone, and without a short name the parameter list stands alone.
  if (!Short.empty()) Text = Text.empty() ? Short : Short + ": " + Text;
  return Text;
}

TFrameAlgParams* TDataAlgorithm::GetParamFrame() {
  // Built at most once. A missing factory, or a factory that returns null, leaves FParamFrame
  // empty, so the next call tries again.
  if (!FParamFrame && HasParams() && FrameFactory()) FParamFrame = FrameFactory()(*this);
  return FParamFrame.get();
}

void TDataAlgorithm::Assign(const TDataAlgorithm&) {}
void TDataAlgorithm::Apply() {}
void TDataAlgorithm::Reset() {}

void TDataAlgorithm::CopyPropsFrom(TDataObject& ASource) {
  // Sources that are not algorithms are ignored; each Assign then filters by its own class.
  if (auto* Source = dynamic_cast<TDataAlgorithm*>(&ASource)) Assign(*Source);
}

// ---- the three kinds and the lists ----

const TClassInfo& TDataAlgorithmPre::ClassInfo() {
  static const TClassInfo Info(
      TClassBuilder<TDataAlgorithmPre>("TDataAlgorithmPre", &TDataAlgorithm::ClassInfo()).Abstract().Take());
  return Info;
}

const TClassInfo& TDataAlgorithmTrans::ClassInfo() {
  static const TClassInfo Info(
      TClassBuilder<TDataAlgorithmTrans>("TDataAlgorithmTrans", &TDataAlgorithm::ClassInfo()).Abstract().Take());
  return Info;
}

const TClassInfo& TDataAlgorithmPost::ClassInfo() {
  static const TClassInfo Info(
      TClassBuilder<TDataAlgorithmPost>("TDataAlgorithmPost", &TDataAlgorithm::ClassInfo()).Abstract().Take());
  return Info;
}

const TClassInfo& TDataAlgorithmPreList::ClassInfo() {
  static const TClassInfo Info(
      TClassBuilder<TDataAlgorithmPreList>("TDataAlgorithmPreList", &TDataObjectList::ClassInfo()).ClassID(10015).Take());
  return Info;
}

const TClassInfo& TDataAlgorithmPostList::ClassInfo() {
  static const TClassInfo Info(TClassBuilder<TDataAlgorithmPostList>("TDataAlgorithmPostList", &TDataObjectList::ClassInfo())
                                   .ClassID(10024)
                                   .Take());
  return Info;
}

std::unique_ptr<TDataAlgorithm> CloneAlgorithm(const TDataAlgorithm& AAlgorithm) {
  // Looked up by identifier, so the clone has the source's exact registered class.
  const TClassInfo* Class = TClassDictionary::Instance().GetClassReferenceByID(AAlgorithm.GetClassID());
  if (!Class) throw EClassDictionary(Format(SClassDictNameNotFound, AAlgorithm.GetClassInfo().Name));
  std::unique_ptr<TDataObject> Obj(Class->Create(nullptr));
  auto* Alg = dynamic_cast<TDataAlgorithm*>(Obj.get());
  VLX_ASSERT(Alg != nullptr, "data\\UDataAlgorithms");
  // Ownership passes from the TDataObject pointer to the TDataAlgorithm pointer without a gap, so
  // the object is freed if Assign throws.
  Obj.release();
  std::unique_ptr<TDataAlgorithm> Result(Alg);
  // The virtual Assign lets each class copy its own parameter fields.
  Result->Assign(AAlgorithm);
  return Result;
}

}  // namespace vlx
