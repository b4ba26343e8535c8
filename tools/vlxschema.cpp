// Prints the document schema: every registered class and its persisted properties in the order the
// filers meet them, with identifiers, kinds, XML and export names.
#include "UClassDictionary.h"
#include "USchemaDump.h"

#include <exception>
#include <iostream>

int main() {
  try {
    vlx::RegisterDataClasses();
    std::cout << vlx::SchemaDump();
    return std::cout.good() ? 0 : 1;
  } catch (const std::exception& E) {
    std::cerr << E.what() << "\n";
    return 1;
  }
}
