// Writes the seed corpus of the export filter definition fuzz target: filter files as people write
// them (types left out or wrong, elements repeated, unknown ones) and ones the reader refuses.
//   vxffiler_seeds OUTPUT_DIR
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  auto Vxf = [](const std::string& ABody) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<velorix-export>" + ABody + "</velorix-export>\n";
  };
  const std::string Sheets = "<transform><xsl-transform>table.xsl</xsl-transform>"
                             "<xsl-transform>sub/csv.xsl</xsl-transform></transform>";
  const std::vector<std::pair<std::string, std::string>> Seeds = {
      {"full.vxf", Vxf("<name type=\"string\" typeid=\"20\">Peak table</name>"
                       "<description type=\"string\" typeid=\"20\">Peak parameters as CSV</description>"
                       "<output-extention type=\"string\" typeid=\"20\">csv</output-extention>"
                       "<out-ext-description type=\"string\" typeid=\"20\">CSV file (*.csv)</out-ext-description>"
                       "<dialogs type=\"TDataDialogs\" typeid=\"10043\"><frame>TFrameExportDataSelection</frame>"
                       "<frame>TFrameExportCurvesSelection</frame></dialogs>" +
                       Sheets)},
      {"untyped.vxf", Vxf("<name>Curves</name><output-extention>txt</output-extention>" + Sheets)},
      {"wrong-types.vxf", Vxf("<name type=\"integer\" typeid=\"4\">A</name><name>second</name>"
                              "<dialogs type=\"TDataStore\" typeid=\"10001\"><frame>F</frame></dialogs>" +
                              Sheets + "<unknown>x</unknown>")},
      {"no-sheets.vxf", Vxf("<name>Broken</name><transform/>")},
      {"other-root.vxf", "<?xml version=\"1.0\"?><filter><name>x</name></filter>"},
      {"latin1.vxf", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><velorix-export><name>Caf\xE9</name>" + Sheets +
                         "</velorix-export>"},
  };
  std::filesystem::create_directories(argv[1]);
  for (const auto& [Name, Text] : Seeds) {
    std::ofstream Out(std::filesystem::path(argv[1]) / Name, std::ios::binary);
    Out << Text;
    if (!Out) return 1;
  }
  std::printf("%zu seeds written to %s\n", Seeds.size(), argv[1]);
  return 0;
}
