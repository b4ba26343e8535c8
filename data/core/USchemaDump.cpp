/*
 * Builds a plain-text schema of the registered classes: SchemaRows lists one class's persisted
 * properties in filing order, and SchemaDump walks the dictionary's classes, turns each row into
 * seven cells and prints them in space-padded columns. List classes are instantiated briefly to
 * learn their item class, which names the kind of indexed properties.
 */
#include "USchemaDump.h"

#include "UClassDictionary.h"
#include "UDataObject.h"
#include "URttiUtils.h"

#include <algorithm>
#include <array>
#include <memory>

namespace vlx {

namespace {

// The item class a list class declares; only an instance can say.
const TClassInfo* ListItemClass(const TClassInfo& AClass) {
  if (!AClass.InheritsFrom(TDataObjectList::ClassInfo()) || !AClass.CanCreate()) return nullptr;
  // ItemClass is a virtual member, so a temporary instance with no owner is created and destroyed
  // when this returns.
  std::unique_ptr<TDataObject> List(AClass.Create(nullptr));
  return &static_cast<TDataObjectList*>(List.get())->ItemClass();
}

std::string KindText(const TPropInfo& AProp, const TClassInfo* AItemClass) {
  std::string Kind = PropKindName(AProp.Kind);
  if (AProp.Kind != TPropKind::pkObject) return Kind;
  // An indexed object property reads "List" plus the list's item class when known, else its
  // declared class; with no class at all only the kind word remains.
  const TClassInfo* Class = AProp.Indexed && AItemClass ? AItemClass : AProp.ObjectClass();
  if (AProp.Indexed) Kind = "List";
  return Class ? Kind + " " + Class->Name : Kind;
}

std::string Join(const std::vector<std::string>& AWords) {
  std::string Out;
  for (const auto& W : AWords) Out += (Out.empty() ? "" : " ") + W;
  return Out;
}

}  // namespace

std::vector<TSchemaRow> SchemaRows(const TClassInfo& AClass) {
  const TClassInfo* ItemClass = ListItemClass(AClass);
  std::vector<TSchemaRow> Rows;
  // 0: published, 1: public, 2: list items - the order of the walk.
  for (int Pass = 0; Pass < 3; ++Pass) {
    for (const TPropInfo* P : AClass.AllProps) {
      // Indexed outranks Published, so an indexed published property is listed in pass 2;
      // properties BuildIDInfo rejects (identifier 0) never appear.
      int PropPass = P->Indexed ? 2 : P->Published ? 0 : 1;
      TIDInfo Info;
      if (PropPass != Pass || !BuildIDInfo(*P, Info)) continue;
      TSchemaRow Row;
      Row.StatID = Info.StatID;
      Row.PropertyID = Info.PropertyID;
      Row.Name = P->Name;
      Row.Kind = KindText(*P, ItemClass);
      Row.Filed = Pass == 0 ? "published" : Pass == 1 ? "public" : "items";
      Row.XmlName = std::string(Info.TagName);
      Row.ExportName = std::string(Info.ExportName);
      Row.Enums.assign(Info.Enums.begin(), Info.Enums.end());
      Rows.push_back(std::move(Row));
    }
  }
  return Rows;
}

std::string SchemaDump() {
  std::string Out =
      "# Velorix document schema: every registered class, in identifier order, with its persisted properties\n"
      "# in the order they are filed.\n"
      "# Columns: record identifier (class.property), property, kind, how it is filed (published: by the\n"
      "# generic walk; public: by the class's own code; items: the list's items), XML element, export name,\n"
      "# enumeration XML names.\n";
  for (const TClassInfo* C : TClassDictionary::Instance().Classes()) {
    // Each block opens with the class identifier, its name and, when there is one, the base class
    // name in parentheses.
    Out += "\n" + std::to_string(C->ClassID) + " " + C->Name + (C->Base ? " (" + C->Base->Name + ")" : "") + "\n";
    std::vector<std::array<std::string, 7>> Cells;
    for (const TSchemaRow& R : SchemaRows(*C))
      Cells.push_back({std::to_string(R.StatID) + "." + std::to_string(R.PropertyID), R.Name, R.Kind, R.Filed,
                       R.XmlName, R.ExportName, Join(R.Enums)});
    if (Cells.empty()) {
      Out += "  (no persisted properties)\n";
      continue;
    }
    // Width holds the longest cell of each column; a cell other than the last is followed by
    // spaces up to that width plus one, e.g. "ab" in a column of width 4 gets 3 spaces, then the
    // next cell's own leading space.
    std::array<size_t, 7> Width{};
    for (const auto& Row : Cells)
      for (size_t K = 0; K < Row.size(); ++K) Width[K] = std::max(Width[K], Row[K].size());
    for (const auto& Row : Cells) {
      std::string Line = " ";
      for (size_t K = 0; K < Row.size(); ++K) {
        Line += " " + Row[K];
        if (K + 1 < Row.size()) Line += std::string(Width[K] - Row[K].size() + 1, ' ');
      }
      while (!Line.empty() && Line.back() == ' ') Line.pop_back();
      Out += Line + "\n";
    }
  }
  return Out;
}

}  // namespace vlx
