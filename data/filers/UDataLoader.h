// Document files: which variant a file is (the document's readers are asked in their order), the
// document-level read and write operations (members of TDataStore, defined here) and the reading of
// a document's file information alone.
#pragma once

#include "UDataStore.h"
#include "UErrors.h"

#include <memory>
#include <string>

namespace vlx {

inline constexpr const char* SDataLoaderUnknownStreamFormatRead = "Reading error: unknown stream format";
inline constexpr const char* SDataLoaderUnknownFileFormatRead = "Reading error: unknown format for file %s";
inline constexpr const char* SDataLoaderWrongCRC = "Error: wrong CRC32, file corrupted";
inline constexpr const char* SDataLoaderUnknownStreamFormatWrite = "Writing error: unknown stream format";
inline constexpr const char* SDataLoaderUnknownFileFormatWrite = "Writing error: unknown format for file %s";

// File-level errors, naming the file (without its folder).
class EDataLoader : public EVelorixError {
public:
  using EVelorixError::EVelorixError;
};

// The stored checksum differs from the content's.
class EDataLoaderCRC : public EVelorixError {
public:
  using EVelorixError::EVelorixError;
};

// No filer for the stream or for the format type.
class EDataLoaderUnknownStreamFormat : public EVelorixError {
public:
  using EVelorixError::EVelorixError;
};

// The file information of a document file, read as the whole document would be (the checksum is
// tested the same way), with FormatType set to the variant the file is in.
std::unique_ptr<TDataFileInfo> ReadFileInfo(const std::string& AFileName, bool AIgnoreCRC);

}  // namespace vlx
