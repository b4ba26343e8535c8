// Documents as files: a processed document with every kind of algorithm, private folders, and the
// store's canonical bytes for comparing object trees.
#pragma once

#include "UDataStore.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vlx::test {

// 3 experiments x 4 curves of two Gaussian peaks, 2 zones (Savitzky-Golay and moving-average
// smoothing, an inversion that leaves Y as it is), linear, spline and zero base lines, every peak
// group, markers, author, comments, a hidden peak parameter; processed.
std::unique_ptr<TDataStore> MakeRichDocument();

// The object tree as the binary writer gives it (no stamp): equal bytes, equal trees.
std::vector<uint8_t> StoreBytes(TDataStore& AStore);

std::vector<uint8_t> FileBytes(const std::string& AFileName);
void SetFileBytes(const std::string& AFileName, const std::vector<uint8_t>& ABytes);

// A private folder under the system's temporary folder, removed with everything in it.
class TTempDir {
public:
  TTempDir();
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;
  const std::string& Path() const { return FPath; }
  std::string File(const std::string& AName) const { return FPath + "/" + AName; }
  // The names in the folder, sorted.
  std::vector<std::string> Names() const;

private:
  std::string FPath;
};

}  // namespace vlx::test
