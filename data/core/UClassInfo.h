// Class and property metadata: one record per class, built once, listing the persisted properties
// in declaration order with their identifiers and names. Persistence, GetChildrenObjects, the
// export writer and the schema dump all walk these records; nothing is written by hand twice.
#pragma once

#include "UStringList.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace vlx {

class TDataObject;
struct TClassInfo;

// Class identifier of "no class": classes without an identifier and the reserved dictionary entry.
inline constexpr uint16_t NoClassID = 10000;

// 80-bit x87 extended precision on this platform; filed portably by the binary codec.
using TExtended = long double;

// A string in an 8-bit code page (older documents), kept as raw bytes.
struct TAnsiString {
  std::string Bytes;
  bool operator==(const TAnsiString&) const = default;
};

// An enumeration value as its ordinal, the form in which the generic walk handles every enumeration.
struct TEnumOrdinal {
  int Value = 0;
  bool operator==(const TEnumOrdinal&) const = default;
};

// The XML names of an enumeration's values: words separated by single spaces; two adjacent
// spaces give an empty word.
class EnumXmlNamesAttribute {
public:
  explicit EnumXmlNamesAttribute(std::string_view AXmlNames);
  int Count() const { return static_cast<int>(FXmlNames.size()); }
  // Empty text for an index outside 0..Count-1.
  std::string XmlNames(int Index) const;
  // Ignored outside 0..Count-1.
  void SetXmlNames(int Index, std::string AValue);

private:
  std::vector<std::string> FXmlNames;
};

// An enumeration type: its name, its value identifiers in ordinal order and its XML names.
struct TEnumInfo {
  TEnumInfo(std::string AName, std::vector<std::string> ANames, const char* AXmlNames = nullptr,
            int AMinOrdinal = 0);

  std::string Name;
  std::vector<std::string> Names;  // identifiers, lowest ordinal first
  int MinOrdinal = 0;
  std::unique_ptr<EnumXmlNamesAttribute> XmlNamesAttr;  // null when the type has none
  std::vector<std::string> XmlNames;                   // resolved once: identifiers replaced by the attribute's words

  int MaxOrdinal() const { return MinOrdinal + static_cast<int>(Names.size()) - 1; }
};

// Each enumeration that appears in a property specialises this with its names.
template <typename E>
const TEnumInfo& EnumInfoOf();

enum class TPropKind : uint8_t {
  pkByte,         // unsigned 8-bit
  pkWord,         // unsigned 16-bit: described, never filed
  pkInteger,      // signed 32-bit
  pkCardinal,     // unsigned 32-bit
  pkBoolean,
  pkEnumeration,
  pkDouble,       // date-time properties too
  pkExtended,
  pkString,       // 8-bit string
  pkUTF8String,
  pkInt64,
  pkUInt64,
  pkStringList,
  pkObject,
  // Kinds of public properties that only their class files, by hand, with these operations:
  pkDateTime,       // WriteDateTime
  pkDoubleArray,    // WriteDoubleArray
  pkExtendedArray,  // WriteExtendedArray
};

const char* PropKindName(TPropKind AKind);

// A property value as the generic walk moves it between objects and filers.
using TPropValue = std::variant<std::monostate, uint8_t, uint16_t, int32_t, uint32_t, bool, TEnumOrdinal, double,
                                TExtended, TAnsiString, std::string, int64_t, uint64_t, TStringList*, TDataObject*>;

// An object value handed to a setter is adopted by the receiving object.
using TPropGetter = std::function<TPropValue(const TDataObject&)>;
using TPropSetter = std::function<void(TDataObject&, TPropValue&&)>;

// The name annotations; NameAttribute is the common base of the other five.
enum class TNameAttributeKind : uint8_t {
  NameAttribute,
  XmlElementAttribute,
  ExportNameAttribute,
  PropertyShortNameAttribute,
  AlgorithmNameAttribute,
  AlgorithmShortNameAttribute,
};

struct TNameAnnotation {
  TNameAttributeKind Kind;
  std::string Name;
};

// The name of the first annotation of AKind (any kind derived from it) in AAnnotations, else ADefault.
std::string GetNameAttribute(const std::vector<TNameAnnotation>& AAnnotations, TNameAttributeKind AKind,
                             std::string_view ADefault);

struct TPropInfo {
  std::string Name;
  TPropKind Kind = TPropKind::pkInteger;
  bool Published = true;  // false: public, filed only by the class's own code, by name
  bool Indexed = false;   // an indexed property (list items): never part of the generic walk
  uint16_t PropertyID = 0;  // 0: not persisted
  std::vector<TNameAnnotation> Annotations;  // in the order they were attached
  // Resolved once from the annotations:
  std::string XmlName;     // XmlElementAttribute, or the name in lower case
  std::string ExportName;  // ExportNameAttribute, or the name
  std::string ShortName;   // PropertyShortNameAttribute, or empty
  uint16_t StatIDOverride = 0;          // files the property under this class identifier instead
  const TEnumInfo* EnumType = nullptr;  // for pkEnumeration
  // Declared class of a pkObject property; looked up when first asked, so that a class may hold
  // objects of its own class.
  const TClassInfo& (*ObjectClassOf)() = nullptr;
  const TClassInfo* DeclaringClass = nullptr;
  TPropGetter Getter;
  TPropSetter Setter;  // empty for a read-only property

  bool Persisted() const { return PropertyID != 0; }
  const TClassInfo* ObjectClass() const { return ObjectClassOf ? &ObjectClassOf() : nullptr; }
};

// What the builder collects; TClassInfo takes it over in place so that pointers into it stay valid.
struct TClassDescription {
  std::string Name;
  uint16_t ClassID = NoClassID;
  const TClassInfo* Base = nullptr;
  TDataObject* (*Create)(TDataObject* AOwner) = nullptr;
  std::vector<TPropInfo> Props;
  std::vector<TNameAnnotation> Annotations;
};

// The metadata record of one class: a class reference in the sense of "a class as a value".
struct TClassInfo {
  explicit TClassInfo(TClassDescription&& ADescription);
  TClassInfo(const TClassInfo&) = delete;
  TClassInfo& operator=(const TClassInfo&) = delete;

  std::string Name;
  uint16_t ClassID;  // the class's own ClassIDAttribute, never inherited
  const TClassInfo* Base;
  std::vector<TPropInfo> OwnProps;         // declaration order
  std::vector<const TPropInfo*> AllProps;  // base class first, each class in declaration order
  std::vector<TNameAnnotation> Annotations;  // AlgorithmNameAttribute, AlgorithmShortNameAttribute

  bool CanCreate() const { return FCreate != nullptr; }
  // The virtual constructor; an abstract class cannot be created (assertion).
  TDataObject* Create(TDataObject* AOwner) const;
  bool InheritsFrom(const TClassInfo& AOther) const;

private:
  TDataObject* (*FCreate)(TDataObject*);
};

TPropInfo MakePropInfo(std::string AName, uint16_t APropertyID, bool APublished);
// Recomputes XmlName, ExportName and ShortName from the name and the annotations.
void ResolvePropNames(TPropInfo& AProp);

namespace detail {

template <typename T>
struct MemberTraits;
template <typename C, typename R>
struct MemberTraits<R (C::*)() const> {
  using Class = C;
  using Value = std::remove_cvref_t<R>;
};
template <typename C, typename A>
struct MemberTraits<void (C::*)(A)> {
  using Class = C;
  using Value = std::remove_cvref_t<A>;
};

template <typename T>
struct IsUniquePtr : std::false_type {};
template <typename T>
struct IsUniquePtr<std::unique_ptr<T>> : std::true_type {};

template <typename V>
constexpr TPropKind KindOf() {
  if constexpr (std::is_same_v<V, uint8_t>) return TPropKind::pkByte;
  else if constexpr (std::is_same_v<V, uint16_t>) return TPropKind::pkWord;
  else if constexpr (std::is_same_v<V, int32_t>) return TPropKind::pkInteger;
  else if constexpr (std::is_same_v<V, uint32_t>) return TPropKind::pkCardinal;
  else if constexpr (std::is_same_v<V, bool>) return TPropKind::pkBoolean;
  else if constexpr (std::is_enum_v<V>) return TPropKind::pkEnumeration;
  else if constexpr (std::is_same_v<V, double>) return TPropKind::pkDouble;
  else if constexpr (std::is_same_v<V, TExtended>) return TPropKind::pkExtended;
  else if constexpr (std::is_same_v<V, TAnsiString>) return TPropKind::pkString;
  else if constexpr (std::is_same_v<V, std::string>) return TPropKind::pkUTF8String;
  else if constexpr (std::is_same_v<V, int64_t>) return TPropKind::pkInt64;
  else if constexpr (std::is_same_v<V, uint64_t>) return TPropKind::pkUInt64;
  else if constexpr (std::is_same_v<V, TStringList*>) return TPropKind::pkStringList;
  else if constexpr (std::is_pointer_v<V> && std::is_base_of_v<TDataObject, std::remove_pointer_t<V>>)
    return TPropKind::pkObject;
  else static_assert(sizeof(V) == 0, "property type has no filer operation");
}

// Turns a C++ value into the walk's value and back.
template <typename V>
TPropValue ToPropValue(const V& AValue) {
  if constexpr (std::is_enum_v<V>) return TEnumOrdinal{static_cast<int>(AValue)};
  else if constexpr (std::is_pointer_v<V> && !std::is_same_v<V, TStringList*>)
    return static_cast<TDataObject*>(const_cast<std::remove_const_t<std::remove_pointer_t<V>>*>(AValue));
  else return AValue;
}

}  // namespace detail

// Builds the metadata of class C so that it reads like the property tables:
//   TClassBuilder<TDataZone>("TDataZone", &TDataObject::ClassInfo()).ClassID(10004)
//     .Published<&TDataZone::BoundLeft, &TDataZone::SetBoundLeft>("BoundLeft", 1)
//     .Published<&TDataZone::Name, &TDataZone::SetName>("Name", 3).XmlName("zonename")
// Getters are `T Get() const` (or `const T&`); setters `void Set(T)`; object setters take
// `std::unique_ptr<T>` and adopt the object.
template <typename C>
class TClassBuilder {
public:
  TClassBuilder(std::string AName, const TClassInfo* ABase) {
    FDesc.Name = std::move(AName);
    FDesc.Base = ABase;
    if constexpr (std::is_constructible_v<C, TDataObject*> && !std::is_abstract_v<C>)
      FDesc.Create = [](TDataObject* AOwner) -> TDataObject* { return new C(AOwner); };
  }

  TClassBuilder& ClassID(uint16_t AID) {
    FDesc.ClassID = AID;
    return *this;
  }
  // An abstract class: no virtual constructor even if C could be built.
  TClassBuilder& Abstract() {
    FDesc.Create = nullptr;
    return *this;
  }
  TClassBuilder& AlgorithmName(std::string AName) {
    FDesc.Annotations.push_back({TNameAttributeKind::AlgorithmNameAttribute, std::move(AName)});
    return *this;
  }
  TClassBuilder& AlgorithmShortName(std::string AName) {
    FDesc.Annotations.push_back({TNameAttributeKind::AlgorithmShortNameAttribute, std::move(AName)});
    return *this;
  }

  template <auto Getter, auto Setter = nullptr>
  TClassBuilder& Published(std::string AName, uint16_t APropertyID = 0) {
    return AddProp<Getter, Setter>(std::move(AName), APropertyID, true);
  }
  template <auto Getter, auto Setter = nullptr>
  TClassBuilder& Public(std::string AName, uint16_t APropertyID = 0) {
    return AddProp<Getter, Setter>(std::move(AName), APropertyID, false);
  }
  // An indexed property of object items (the items of a list); described, walked by the list itself.
  TClassBuilder& Indexed(std::string AName, uint16_t APropertyID, const TClassInfo& (*AItemClass)()) {
    TPropInfo P = NewProp(std::move(AName), APropertyID, true);
    P.Indexed = true;
    P.Kind = TPropKind::pkObject;
    P.ObjectClassOf = AItemClass;
    FDesc.Props.push_back(std::move(P));
    return *this;
  }

  // A public property its class files by hand (looked up by name); described, with no accessors.
  TClassBuilder& Described(std::string AName, TPropKind AKind, uint16_t APropertyID) {
    TPropInfo P = NewProp(std::move(AName), APropertyID, false);
    P.Kind = AKind;
    FDesc.Props.push_back(std::move(P));
    return *this;
  }

  // Annotations of the property declared last.
  TClassBuilder& XmlName(std::string AName) { return Annotate(TNameAttributeKind::XmlElementAttribute, AName); }
  TClassBuilder& ExportName(std::string AName) { return Annotate(TNameAttributeKind::ExportNameAttribute, AName); }
  TClassBuilder& ShortName(std::string AName) {
    return Annotate(TNameAttributeKind::PropertyShortNameAttribute, AName);
  }
  TClassBuilder& FiledAs(uint16_t AStatID) {
    Last().StatIDOverride = AStatID;
    return *this;
  }

  TClassDescription&& Take() { return std::move(FDesc); }

private:
  TPropInfo& Last() { return FDesc.Props.back(); }
  TClassBuilder& Annotate(TNameAttributeKind AKind, std::string& AName) {
    Last().Annotations.push_back({AKind, std::move(AName)});
    ResolvePropNames(Last());
    return *this;
  }

  static TPropInfo NewProp(std::string AName, uint16_t APropertyID, bool APublished) {
    return MakePropInfo(std::move(AName), APropertyID, APublished);
  }

  template <auto Getter, auto Setter>
  TClassBuilder& AddProp(std::string AName, uint16_t APropertyID, bool APublished) {
    using GT = detail::MemberTraits<decltype(Getter)>;
    using V = typename GT::Value;
    static_assert(std::is_base_of_v<typename GT::Class, C>, "getter of another class");
    TPropInfo P = NewProp(std::move(AName), APropertyID, APublished);
    P.Kind = detail::KindOf<V>();
    if constexpr (std::is_enum_v<V>) P.EnumType = &EnumInfoOf<V>();
    if constexpr (std::is_pointer_v<V> && !std::is_same_v<V, TStringList*>)
      P.ObjectClassOf = &std::remove_const_t<std::remove_pointer_t<V>>::ClassInfo;
    P.Getter = [](const TDataObject& AObj) -> TPropValue {
      return detail::ToPropValue<V>((static_cast<const C&>(AObj).*Getter)());
    };
    if constexpr (!std::is_same_v<decltype(Setter), std::nullptr_t>) {
      using ST = detail::MemberTraits<decltype(Setter)>;
      using A = typename ST::Value;
      static_assert(std::is_base_of_v<typename ST::Class, C>, "setter of another class");
      P.Setter = [](TDataObject& AObj, TPropValue&& AValue) {
        C& Obj = static_cast<C&>(AObj);
        if constexpr (detail::IsUniquePtr<A>::value) {
          using T = typename A::element_type;
          auto* Raw = std::get<TDataObject*>(AValue);
          // The reader only hands out objects of the declared class or one derived from it.
          (Obj.*Setter)(std::unique_ptr<T>(static_cast<T*>(Raw)));
        } else if constexpr (std::is_enum_v<A>) {
          (Obj.*Setter)(static_cast<A>(std::get<TEnumOrdinal>(AValue).Value));
        } else {
          (Obj.*Setter)(std::get<A>(std::move(AValue)));
        }
      };
    }
    FDesc.Props.push_back(std::move(P));
    return *this;
  }

  TClassDescription FDesc;
};


}  // namespace vlx
