// The document schema as text: every registered class and its persisted properties in the order the
// filers meet them. The reference for people who write export filters (tools/vlxschema prints it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vlx {

struct TClassInfo;

// One persisted property of one class.
struct TSchemaRow {
  uint16_t StatID = 0;      // with PropertyID: the identifiers of its records
  uint16_t PropertyID = 0;
  std::string Name;
  std::string Kind;         // the filer operation's value kind; objects and list items with their class
  std::string Filed;        // "published" (the generic walk), "public" (the class's own code), "items" (the list)
  std::string XmlName;
  std::string ExportName;
  std::vector<std::string> Enums;  // XML names of an enumeration's values, in ordinal order
};

// Published first (base class first, declaration order), then public ones, then list items: the
// order in which a class's records are written.
std::vector<TSchemaRow> SchemaRows(const TClassInfo& AClass);

// One block per registered class in identifier order:
//   10013 TDataCurvePointsXY (TDataObject)
//     10013.1  X  Object TDataCurvePoints  published  x  X
// columns aligned within the block and separated by at least two spaces.
std::string SchemaDump();

}  // namespace vlx
