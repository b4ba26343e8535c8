// The document root: owns the experiment list, the zone list, the file information and the peak
// parameter visibility; carries the document-level switches views and processing read, and knows
// whether the document changed since it was saved and since the undo history captured it.
#pragma once

#include "UDataFiler.h"
#include "UDataObject.h"
#include "UStringList.h"

#include <array>
#include <functional>
#include <cstdint>
#include <memory>
#include <string>

namespace vlx {

class TDataExpList;
class TDataPeakParamsVisibility;
class TDataZoneList;
class TDataWriter;

// Current version of the document format.
inline constexpr uint32_t DataFormatVersion = 11;
// The running program's version as files record it: the product version and this suffix.
inline constexpr const char* SDataProgramVersionSuffix = " Win32";
inline constexpr const char* SDataNoProgramVersion = "0.0 Win32";

enum TProcessingStage : uint8_t { psWholeSmoothing, psZoneSmoothing, psBaseLine, psPeakParams };
inline constexpr int ProcessingStageCount = 4;

// Message codes of the store.
inline constexpr int32_t pcStoreDataAuthor = 1;
inline constexpr int32_t pcStoreDateTime = 2;
inline constexpr int32_t pcStoreDataComments = 3;
inline constexpr int32_t pcStoreExpSource = 4;
inline constexpr int32_t pcStoreZones = 5;
inline constexpr int32_t pcStoreFileInfo = 6;
inline constexpr int32_t pcStorePeakParamsVisibility = 7;
inline constexpr int32_t pcStoreActiveObject = -101;
inline constexpr int32_t pcStoreMultiZoneSelection = -102;
inline constexpr int32_t pcStoreAutoRecalc = -103;
inline constexpr int32_t pcStoreAverageOnly = -104;

// The moment as a date-time value (days since 30 December 1899, local time). Tests may replace the
// clock; an empty function restores the system clock.
double DataNow();
void SetDataClock(std::function<double()> AClock);

// The running program's version as documents record it ("0.1.0.0 Win32").
std::string CurrentProgramVersion();

class TDataFileInfo : public TDataObject {
public:
  explicit TDataFileInfo(TDataObject* AOwner = nullptr);

  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }

  uint32_t FormatVersion() const { return FFormatVersion; }
  TFileFormatType FormatType() const { return FFormatType; }
  void SetFormatType(TFileFormatType AValue) { FFormatType = AValue; }
  const std::string& ProgramVersion() const { return FProgramVersion; }
  const std::string& CurrentVersion() const { return FCurrentVersion; }
  double CreationDate() const { return FCreationDate; }
  double LastModificationDate() const { return FLastModificationDate; }
  bool FirstSave() const { return FFirstSave; }

  // Stamps a document file being written: format and program version, last modification now and,
  // on the first save, the creation date too.
  void Refresh();
  // After a document file was written.
  void Saved() { FFirstSave = false; }

  void ReadData(TDataReader& AReader) override;

protected:
  int32_t WriteExtraData(TDataWriter& AWriter, bool ADoWrite, bool ACountSize) override;

private:
  friend class TDataStore;
  uint16_t FStaticID;
  uint32_t FFormatVersion = DataFormatVersion;
  TFileFormatType FFormatType{};
  std::string FProgramVersion;
  std::string FCurrentVersion;
  double FCreationDate = 0;
  double FLastModificationDate = 0;
  bool FFirstSave = true;
};

class TDataStore : public TDataObject {
public:
  explicit TDataStore(TDataObject* AOwner = nullptr);
  ~TDataStore() override;

  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }

  std::vector<const TDataReaderClass*> Readers() const override;
  std::vector<const TDataWriterClass*> Writers() const override;

  TDataFileInfo* FileInfo() const { return FFileInfo.get(); }
  void SetFileInfo(std::unique_ptr<TDataFileInfo> AValue);
  TDataExpList* ExpSource() const { return FExpSource.get(); }
  void SetExpSource(std::unique_ptr<TDataExpList> AValue);
  TDataZoneList* Zones() const { return FZones.get(); }
  void SetZones(std::unique_ptr<TDataZoneList> AValue);
  TDataPeakParamsVisibility* PeakParamsVisibility() const { return FPeakParamsVisibility.get(); }
  void SetPeakParamsVisibility(std::unique_ptr<TDataPeakParamsVisibility> AValue);

  const std::string& DataAuthor() const { return FDataAuthor; }
  void SetDataAuthor(std::string AValue);
  double DateTime() const { return FDateTime; }
  void SetDateTime(double AValue);
  const TStringList& DataComments() const { return FDataComments; }
  void SetDataComments(const TStringList& AValue);
  // Every comment line followed by CR LF; writing splits at line breaks.
  std::string DataCommentsAsText() const { return FDataComments.Text(); }
  void SetDataCommentsAsText(std::string AValue);

  // Held through a link: becomes null when the object is destroyed.
  TDataObject* ActiveObject() const;
  void SetActiveObject(TDataObject* AValue);
  bool MultiZoneSelection() const { return FMultiZoneSelection; }
  void SetMultiZoneSelection(bool AValue);
  bool AverageOnly() const { return FAverageOnly; }
  void SetAverageOnly(bool AValue);
  bool AutoRecalc(TProcessingStage AStage) const { return FAutoRecalc[AStage]; }
  void SetAutoRecalc(TProcessingStage AStage, bool AValue);

  bool DataSaved() const { return FDataSaved; }
  void SetDataSaved(bool AValue) { FDataSaved = AValue; }
  bool Remembered() const { return FRemembered; }
  void SetRemembered(bool AValue) { FRemembered = AValue; }
  bool FreezeSaved() const { return FFreezeSaved; }
  // Between the store's own BeginUpdate and EndUpdate (the store never suppresses its messages).
  bool DataUpdating() const { return FDataUpdating; }

  // Recomputes everything the document derives, in the pipeline's order: every source curve's
  // whole-curve smoothing, then in every zone the zone step of every curve zone and the post steps of
  // every experiment zone and its average. Errors of the curve zones are recorded on them; an error of
  // a whole-curve smoothing is raised (as when the curve was added).
  void RecalculateDocument();

  // Writes the document as a document file: the file information is stamped, and only a complete
  // write marks the document saved (AFinish, when given, completes the file - flush, rename - and
  // belongs to the write). Snapshots and exports write the store without this.
  int32_t WriteDocument(TDataWriter& AWriter, const std::function<void()>& AFinish = {});

  // Document files (defined with the loader). A new document read from the stream (from position 0)
  // or the file, in whichever variant the document's readers recognise; its FormatType is that
  // variant's, so the next save writes the same kind of file.
  static std::unique_ptr<TDataStore> ReadFromStream(TStream& AStream, bool AIgnoreCRC);
  static std::unique_ptr<TDataStore> ReadFromFile(const std::string& AFileName, bool AIgnoreCRC);
  // The store in the variant of FileInfo's FormatType, at the stream's position, as it stands (no
  // stamp, no saved mark: snapshots go this way).
  void WriteToStream(TStream& AStream);
  // A document file in the variant of FileInfo's FormatType; an existing file is replaced only by a
  // complete new one, and only then is the document marked saved. ABeforeReplace runs once the new
  // content is complete, just before it takes the file's place (a backup of the old file is made
  // there); an exception from it leaves the file as it was.
  void WriteToFile(const std::string& AFileName, const std::function<void()>& ABeforeReplace = {});

  void SendDataChangeNotifyMessage(const TDataMessage& AMessage) override;
  void ReadData(TDataReader& AReader) override;
  // Sends (10001, -1) / (10001, -2) without suppressing anything.
  void BeginUpdate() override;
  void EndUpdate() override;

protected:
  // DateTime, filed by hand after the generic walk.
  int32_t WriteExtraData(TDataWriter& AWriter, bool ADoWrite, bool ACountSize) override;
  void ReadExtraData(TDataReader& AReader) override;

private:
  void ChildDataChange(const TDataMessage& AMessage);
  // Delivers a message of its own that does not count as a change of the document.
  void SendFrozen(int32_t ApcID);
  void Connect();

  uint16_t FStaticID;
  bool FFreezeSaved = false;
  bool FDataSaved = true;
  std::string FDataAuthor;
  double FDateTime = 0;
  TStringList FDataComments;
  std::unique_ptr<TDataFileInfo> FFileInfo;
  bool FAverageOnly = true;
  std::unique_ptr<TDataZoneList> FZones;
  std::unique_ptr<TDataExpList> FExpSource;
  std::unique_ptr<TDataPeakParamsVisibility> FPeakParamsVisibility;
  std::unique_ptr<TDataLink> FActiveLink;
  bool FMultiZoneSelection = false;
  std::array<bool, ProcessingStageCount> FAutoRecalc{true, true, true, true};
  bool FRemembered = true;
  bool FDataUpdating = false;
  bool FSavingDocument = false;
};

// Stands in for the store when only the file information of a document is read.
class TDataInfo : public TDataObject {
public:
  // AFileInfo is the caller's; the info object only reads into it.
  explicit TDataInfo(TDataFileInfo* AFileInfo);

  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }

  TDataFileInfo* FileInfo() const { return FFileInfo; }

private:
  TDataFileInfo* FFileInfo;
};

class TDataLinkStore : public TDataLink {
public:
  TDataLinkStore();
  TDataStore* DataSourceStore() const { return static_cast<TDataStore*>(DataSource()); }
  void SetDataSource(TDataStore* AValue) { TDataLink::SetDataSource(AValue); }

  TDataChangeEvent OnDataAuthorChange;
  TDataChangeEvent OnDateTimeChange;
  TDataChangeEvent OnDataCommentsChange;
  TDataChangeEvent OnExpSourceChange;
  TDataChangeEvent OnZonesChange;
  TDataChangeEvent OnFileInfoChange;
  TDataChangeEvent OnPeakParamsVisibilityChange;
  TDataChangeEvent OnActiveObjectChange;
  TDataChangeEvent OnMultiZoneSelectionChange;
  TDataChangeEvent OnAutoRecalcChange;
  TDataChangeEvent OnAverageOnlyChange;

  void DataChange(uint16_t AStaticID, int32_t ApcID, int32_t AListIndex) override;

private:
  uint16_t FStaticID;
};

// The process-wide current document. Installing another store destroys the current one; null
// destroys it too.
void SetDataStore(std::unique_ptr<TDataStore> AStore);
TDataStore* CurrentDataStore();

}  // namespace vlx
