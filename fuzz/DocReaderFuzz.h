// The body of the fuzz targets of the document file readers (the gzip variant and the older binary
// documents). The first byte holds flags (bit 7: the CRC is checked; bit 0, where the target allows
// it: the rest is the content, compressed by the target as one gzip member, so that mutations reach
// the encoding inside an intact member), the rest is the file, read into a document root. After every
// input, whether it loaded or not:
//  - the probe (the reader class's CanHandle) answers without failing, and a file that loads is one
//    the probe accepts;
//  - only the system's own errors come out of the reader; an assertion error is a finding too, as is
//    anything else (std::bad_alloc, a crash);
//  - the tree keeps the invariants of TreeInvariants.h.
// After a good load, also:
//  - the tree is saved with the writer of the format it is saved in; the probe of that format accepts
//    the file, it reads back with the CRC checked, and both trees write the same current binary bytes.
#pragma once

#include "TreeInvariants.h"
#include "UBINFiler.h"
#include "UClassDictionary.h"
#include "UDataStore.h"
#include "UGzip.h"
#include "UStreams.h"
#include "UVlxReadWrite.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace vlx::fuzz {

inline constexpr uint8_t DocCheckCrcFlag = 0x80;
inline constexpr uint8_t DocCompressFlag = 0x01;

template <typename TWriter>
std::vector<uint8_t> WriteDocumentWith(TDataObject& ARoot) {
  TMemoryStream S;
  TWriter W(&S);
  W.WriteRoot(&ARoot);
  return S.Bytes();
}

// TReader reads the input; TSaveWriter saves what loaded, and TSaveReader reads that back.
template <typename TReader, typename TSaveWriter, typename TSaveReader>
int FuzzDocumentReader(const char* ATarget, const uint8_t* AData, size_t ASize, bool ACompressible = false) {
  RegisterDataClasses();
  if (ASize < 1) return 0;
  const TTreeInvariants Invariants(ATarget, 4 * BinMaxNesting);
  auto MustNotFail = [&](const char* AWhat, auto&& AStep) {
    try {
      AStep();
    } catch (const std::exception& E) {
      Invariants.Fail(std::string(AWhat) + " failed: " + E.what());
    } catch (...) {
      Invariants.Fail(std::string(AWhat) + " failed with a foreign exception");
    }
  };
  const bool IgnoreCRC = (AData[0] & DocCheckCrcFlag) == 0;
  std::vector<uint8_t> Bytes(AData + 1, AData + ASize);
  if (ACompressible && (AData[0] & DocCompressFlag) != 0) {
    TMemoryStream Member;
    MustNotFail("compressing the input", [&] { GzipCompress(Bytes.data(), Bytes.size(), Member); });
    Bytes = Member.Bytes();
  }

  bool Accepted = false;
  {
    TMemoryStream Probe(Bytes);
    MustNotFail("probing", [&] { Accepted = TReader::Class().CanHandle(Probe); });
  }

  auto Root = std::make_unique<TDataStore>();
  bool Loaded = false;
  {
    TBracketLink Link;
    Link.SetDataSource(Root.get());
    try {
      TMemoryStream S(Bytes);
      TReader R(&S);
      R.ReadRoot(Root.get(), IgnoreCRC);
      if (&R.Stream() != &S) Invariants.Fail("the reader did not give its stream back");
      Loaded = true;
    } catch (const EAssertionFailed& E) {
      Invariants.Fail(std::string("internal assertion while reading: ") + E.what());
    } catch (const EVelorixError&) {
      // The reader's own refusal: the tree must still be sound.
    } catch (const std::exception& E) {
      Invariants.Fail(std::string("foreign exception while reading: ") + E.what());
    } catch (...) {
      Invariants.Fail("non-standard exception while reading");
    }
    Invariants.CheckBrackets(Link);
    Invariants.CheckTree(*Root);
  }
  if (!Loaded) return 0;
  if (!Accepted) Invariants.Fail("a file the probe refuses loads");

  std::vector<uint8_t> Saved;
  MustNotFail("saving the loaded tree", [&] { Saved = WriteDocumentWith<TSaveWriter>(*Root); });
  {
    TMemoryStream Probe(Saved);
    if (!TSaveReader::Class().CanHandle(Probe)) Invariants.Fail("the probe refuses what the writer wrote");
  }
  auto Copy = std::make_unique<TDataStore>();
  TBracketLink CopyLink;
  CopyLink.SetDataSource(Copy.get());
  MustNotFail("reading back what was saved", [&] {
    TMemoryStream S(Saved);
    TSaveReader R(&S);
    R.ReadRoot(Copy.get(), false);
  });
  Invariants.CheckBrackets(CopyLink);
  Invariants.CheckTree(*Copy);
  CopyLink.SetDataSource(nullptr);
  std::vector<uint8_t> First, Second;
  MustNotFail("writing the loaded tree", [&] { First = WriteDocumentWith<TVlxBINWriter>(*Root); });
  MustNotFail("writing the copy", [&] { Second = WriteDocumentWith<TVlxBINWriter>(*Copy); });
  if (Second != First)
    Invariants.Fail("the copy writes " + std::to_string(Second.size()) + " bytes that differ from the " +
                    std::to_string(First.size()) + " bytes of the tree it was saved from");
  return 0;
}

}  // namespace vlx::fuzz
