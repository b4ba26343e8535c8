// Replays inputs through a fuzz target without libFuzzer, so that the ordinary suite (any compiler)
// checks the seed corpus and every input that once failed.
//   <target>_replay CORPUS_DIR [MORE_DIR_OR_FILE...]
// The corpus folder must hold at least one input; further folders may be missing or empty (no
// regression input yet). A violated invariant aborts inside the target.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize);

namespace {

namespace fs = std::filesystem;

// The regular files of a folder in name order, or the path itself when it is a file.
std::vector<fs::path> InputsOf(const fs::path& APath) {
  std::vector<fs::path> Out;
  std::error_code Error;
  if (fs::is_regular_file(APath, Error)) return {APath};
  if (!fs::is_directory(APath, Error)) return Out;
  for (const auto& Entry : fs::directory_iterator(APath))
    if (Entry.is_regular_file() && Entry.path().filename().string().front() != '.') Out.push_back(Entry.path());
  std::sort(Out.begin(), Out.end());
  return Out;
}

bool Replay(const fs::path& AFile) {
  std::ifstream In(AFile, std::ios::binary);
  if (!In) {
    std::fprintf(stderr, "cannot read %s\n", AFile.c_str());
    return false;
  }
  std::vector<uint8_t> Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  std::fprintf(stderr, "%s (%zu bytes)\n", AFile.c_str(), Bytes.size());
  // A buffer of exactly the input's size, so that a read past its end is seen by the sanitizer.
  std::unique_ptr<uint8_t[]> Exact(new uint8_t[Bytes.size()]);
  std::copy(Bytes.begin(), Bytes.end(), Exact.get());
  LLVMFuzzerTestOneInput(Exact.get(), Bytes.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s CORPUS_DIR [MORE_DIR_OR_FILE...]\n", argv[0]);
    return 2;
  }
  int Passed = 0, Failed = 0;
  for (int A = 1; A < argc; ++A) {
    std::vector<fs::path> Inputs = InputsOf(argv[A]);
    if (A == 1 && Inputs.empty()) {
      std::fprintf(stderr, "no input in %s\n", argv[A]);
      return 1;
    }
    for (const fs::path& P : Inputs) (Replay(P) ? Passed : Failed)++;
  }
  std::printf("%d passed, %d failed\n", Passed, Failed);
  return Failed == 0 ? 0 : 1;
}
