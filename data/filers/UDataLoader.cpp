#include "UDataLoader.h"

#include "UAtomicFile.h"
#include "UDataFiler.h"
#include "UFormat.h"
#include "UStreams.h"

#include <filesystem>

namespace vlx {

namespace {

std::string BareFileName(const std::string& AFileName) { return std::filesystem::path(AFileName).filename().string(); }

// Reads ARoot from the start of AStream with the reader class that recognises it (asked in ARoot's
// document order); answers that class.
const TDataReaderClass& ReadRootDetected(TStream& AStream, TDataObject& ARoot, const TDataObject& AOrder,
                                         bool AIgnoreCRC) {
  const TDataReaderClass* ReaderClass = AOrder.GetReaderCanHandle(AStream);
  if (!ReaderClass) throw EDataLoaderUnknownStreamFormat(SDataLoaderUnknownStreamFormatRead);
  AStream.SetPosition(0);
  std::unique_ptr<TDataReader> Reader = ReaderClass->Create(&AStream);
  try {
    Reader->ReadRoot(&ARoot, AIgnoreCRC);
  } catch (const EDataReadWriteCRC&) {
    throw EDataLoaderCRC(SDataLoaderWrongCRC);
  }
  return *ReaderClass;
}

}  // namespace

std::unique_ptr<TDataStore> TDataStore::ReadFromStream(TStream& AStream, bool AIgnoreCRC) {
  auto Store = std::make_unique<TDataStore>();
  const TDataReaderClass& ReaderClass = ReadRootDetected(AStream, *Store, *Store, AIgnoreCRC);
  // An older variant is saved again in the current one of the same kind.
  Store->FileInfo()->SetFormatType(ReaderClass.FilerInfo().FormatType);
  return Store;
}

std::unique_ptr<TDataStore> TDataStore::ReadFromFile(const std::string& AFileName, bool AIgnoreCRC) {
  TFileStream File(AFileName, TFileStream::fmOpenRead);
  try {
    return ReadFromStream(File, AIgnoreCRC);
  } catch (const EDataLoaderUnknownStreamFormat&) {
    throw EDataLoader(Format(SDataLoaderUnknownFileFormatRead, BareFileName(AFileName)));
  }
}

void TDataStore::WriteToStream(TStream& AStream) {
  const TDataWriterClass* WriterClass = GetWriterByType(FFileInfo->FormatType());
  if (!WriterClass) throw EDataLoaderUnknownStreamFormat(SDataLoaderUnknownStreamFormatWrite);
  std::unique_ptr<TDataWriter> Writer = WriterClass->Create(&AStream);
  Writer->WriteRoot(this);
}

void TDataStore::WriteToFile(const std::string& AFileName, const std::function<void()>& ABeforeReplace) {
  // Decided before the file is touched.
  const TDataWriterClass* WriterClass = GetWriterByType(FFileInfo->FormatType());
  if (!WriterClass) throw EDataLoader(Format(SDataLoaderUnknownFileFormatWrite, BareFileName(AFileName)));
  TAtomicFileWriter File(AFileName);
  std::unique_ptr<TDataWriter> Writer = WriterClass->Create(&File.Stream());
  // The document counts as saved only once the new file has taken the old one's place.
  WriteDocument(*Writer, [&File, &ABeforeReplace] {
    if (ABeforeReplace) ABeforeReplace();
    File.Commit();
  });
}

std::unique_ptr<TDataFileInfo> ReadFileInfo(const std::string& AFileName, bool AIgnoreCRC) {
  TFileStream File(AFileName, TFileStream::fmOpenRead);
  auto Info = std::make_unique<TDataFileInfo>();
  TDataInfo Root(Info.get());
  const TDataStore Order;
  try {
    const TDataReaderClass& ReaderClass = ReadRootDetected(File, Root, Order, AIgnoreCRC);
    Info->SetFormatType(ReaderClass.FilerInfo().FormatType);
  } catch (const EDataLoaderUnknownStreamFormat&) {
    throw EDataLoader(Format(SDataLoaderUnknownFileFormatRead, BareFileName(AFileName)));
  }
  return Info;
}

}  // namespace vlx
