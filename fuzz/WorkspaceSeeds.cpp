// Writes the seed corpus of the workspace fuzz target: the built-in arrangement, a written one, an
// incomplete one, unknown windows, texts that do not convert, another root.
//   workspace_seeds OUTPUT_DIR
#include "UWorkspace.h"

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
  const std::vector<std::pair<std::string, std::string>> Seeds = {
      {"default.vlw", vlx::DefaultWorkspaceText()},
      {"written.vlw",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<velorix-workspace>\n  <CurveTreeForm>\n"
       "    <MDIChildVisible type=\"boolean\" typeid=\"1\">False</MDIChildVisible>\n"
       "    <Top type=\"int64\" typeid=\"8\">120</Top>\n    <Left type=\"int64\" typeid=\"8\">2500</Left>\n"
       "    <Width type=\"int64\" typeid=\"8\">5000</Width>\n    <Height type=\"int64\" typeid=\"8\">4999</Height>\n"
       "    <WindowState type=\"int64\" typeid=\"8\">2</WindowState>\n  </CurveTreeForm>\n</velorix-workspace>\n"},
      {"incomplete.vlw", "<velorix-workspace><TablesForm><Left>0</Left><Width>0</Width></TablesForm>"
                      "<UnknownForm><Top>5000</Top></UnknownForm></velorix-workspace>"},
      {"bad-boolean.vlw", "<velorix-workspace><CharterForm><MDIChildVisible>yes</MDIChildVisible></CharterForm></velorix-workspace>"},
      {"huge.vlw", "<velorix-workspace><CharterForm><Top>-9223372036854775808</Top><Left>9223372036854775807</Left>"
                   "<Width>+12</Width></CharterForm></velorix-workspace>"},
      {"other-root.vlw", "<workspace><CurveTreeForm><Top>1</Top></CurveTreeForm></workspace>"},
  };
  const std::filesystem::path Dir(argv[1]);
  std::filesystem::create_directories(Dir);
  for (const auto& [Name, Text] : Seeds) std::ofstream(Dir / Name, std::ios::binary) << Text;
  return 0;
}
