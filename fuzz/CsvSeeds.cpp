// Writes the seed corpus of the delimited text fuzz target: the dialects the tests read (semicolons
// with decimal commas, tabs, commas, header blocks, quotes, missing values, ragged lines, pairs of
// columns, text columns, aligned columns, UTF-16 both ways, Windows-1251, a UTF-8 mark).
//   csv_seeds OUTPUT_DIR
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
  auto Utf16 = [](const std::u16string& AText, bool ALittleEndian) {
    std::string Out = ALittleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (char16_t C : AText) {
      const char Lo = static_cast<char>(C & 0xFF), Hi = static_cast<char>(C >> 8);
      Out += ALittleEndian ? Lo : Hi;
      Out += ALittleEndian ? Hi : Lo;
    }
    return Out;
  };
  const std::vector<std::pair<std::string, std::string>> Seeds = {
      {"semicolon.csv", "U;I1;I2\n0,1;1,5;2,5\n0,2;1,6;2,6\n0,3;1,7;-2,7\n"},
      {"tab.txt", "E\tI\r\n1\t10\r\n2\t20\r\n3\t15\r\n"},
      {"comma.csv", "1.5,2.5\n2.5,3.5e-3\n3.5,-1.5E+2\n"},
      {"header-block.txt",
       "Instrument = P-20\nDate = 05.01.2024\nScan rate = 0,1 V/s\n\nPotential/V;Current/uA\n-0,5;1,25\n-0,4;1,5\n-0,3;2\n"},
      {"quoted.csv", "\"a,b\",\"say \"\"hi\"\"\"\n1,\"2\"\n2,3\n3,5\n"},
      {"missing.csv", "x,y,z\n1,2,3\n2,,6\n3,4,\n"},
      {"ragged.csv", "x,y,z\n1,2,3\n2,3,4\n3,4"},
      {"pairs.csv", "x1,y1,x2,y2\n1,5,10,7\n2,3,11,9\n3,8,12,1\n"},
      {"text-columns.txt",
       "Time\tE/V\tI/A\tNote\n10:00:01\t0.1\t1e-6\tok\n10:00:02\t0.2\t2e-6\tfine\n10:00:03\t0.3\t3e-6\tok\n"},
      {"aligned.txt", "   E      I\n  1.0   2.0\n  2.0   4.0\n  3.0   3.0\n"},
      {"utf16le.txt", Utf16(u"\u041F\u043E\u0442\u0435\u043D\u0446\u0438\u0430\u043B\t\u03B4I\n1\t2\n2\t3\n3\t1\n", true)},
      {"utf16be.txt", Utf16(u"E;\u0422\u043E\u043A\r\n1,5;2\r\n2,5;3\r\n3,5;1\r\n", false)},
      {"cp1251.csv", "E;\xD2\xEE\xEA\n0,1;1\n0,2;2\n0,3;3\n"},
      {"utf8-mark.csv", "\xEF\xBB\xBF" "E,\xCE\xB4I\n1,2\n2,4\n3,8\n"},
      {"only-headers.csv", "Potential;Current\nV;A\n"},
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
