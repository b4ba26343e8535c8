// The import wizard's logic driven as the window drives it: a stand-in window answers the file dialog
// and records what the porter reports (pages, buttons, visibility, the end), and the document shows
// what an import adds.
#include "ArchiveWriter.h"
#include "DocFixture.h"
#include "FileFixture.h"
#include "UARHImportHandler.h"
#include "UCSVImportHandler.h"
#include "UFormat.h"
#include "UImporter.h"
#include "UUndoManager.h"
#include "UVAImportHandler.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

namespace vlx {
namespace {

using test::MakeDocument;

// A handler of the tests: answers CanHandle as told, offers the given curves, and a page on request.
class TStandInHandler : public TImportHandler {
public:
  struct TOffer {
    std::string Name;
    int ExpIndex;
    std::vector<double> X, Y;
  };
  class TPage : public TFrameWizard {
  public:
    std::string Caption() const override { return "stand-in page"; }
  };

  // AAccepts fixes CanHandle's answer for every file name, and APage alone decides whether a page
  // exists. The default offer is one curve "c1" of three points in experiment index 0, so a test
  // only has to spell out offers when the grouping matters.
  TStandInHandler(std::string ADescription, std::string AMask, bool AAccepts, bool APage = false,
                  std::vector<TOffer> AOffers = {{"c1", 0, {0, 1, 2}, {5, 6, 7}}})
      : FDescription(std::move(ADescription)), FMask(std::move(AMask)), FAccepts(AAccepts), FOffers(std::move(AOffers)) {
    if (APage) FFrame = std::make_unique<TPage>();
  }
  std::string GetDescription() const override { return FDescription; }
  std::string GetFileMask() const override { return FMask; }
  // The file name is ignored, so which handler the porter picks depends only on the filter index
  // and this flag.
  bool CanHandle(const std::string&) override { return FAccepts; }
  // When FailLoad is set, the throw comes before Clear, so the curves offered by an earlier load
  // stay as they were. Otherwise Clear runs first, so loading again replaces the offers instead of
  // appending to them.
  void LoadFromFile(const std::string&) override {
    if (FailLoad) throw EVelorixError("unreadable");
    Clear();
    for (const TOffer& O : FOffers) {
      auto C = std::make_unique<TDataCurveImport>();
      C->SetName(O.Name);
      C->GetCurveSource()->SetValues(O.X, O.Y);
      Add(std::move(C));
      // The experiment index is set through the handler's last curve, index GetCount() - 1,
      // because the unique_ptr has already been moved into the handler.
      Curves(GetCount() - 1)->SetExpIndex(O.ExpIndex);
    }
  }
  // This field is public so a test can make loading fail after it has registered the handler and
  // kept its pointer.
  bool FailLoad = false;

private:
  std::string FDescription, FMask;
  bool FAccepts;
  std::vector<TOffer> FOffers;
};

// The window as the porter sees it.
struct TWindow {
  // This value is returned from the file dialog. An empty name makes the porter end the wizard
  // with Exit false and no error, as a cancelled dialog would.
  std::string FileName = "data.csv";
  // This index is written back into the dialog. As FilterIndexChoosesTheHandler shows, 1 is "Any
  // file", 2 is "All supported files", and 3 onward are the handlers in the order they were added.
  // Values outside the list end the wizard like a cancel.
  int FilterIndex = 2;
  std::string Filters;
  // This stays empty until the porter reports the end. It is then true for a finished import and
  // false for an abandoned one, so tests can tell "still running" apart from "ended without
  // importing".
  std::optional<bool> Exit;
  bool Visible = false;
  bool NextEnabled = false;
  std::string NextCaption;
  std::string Title;

  // The callbacks capture this window. That is why the fixture reassigns Window in place and calls
  // Connect again for each new importer, instead of creating a second window.
  void Connect(TImporter& AImporter) {
    AImporter.OnGetFileName = [this](const std::string& AFilters, int& AIndex) {
      Filters = AFilters;
      // The porter always opens the dialog on "All supported files", before the window replaces
      // the index with FilterIndex.
      EXPECT_EQ(AIndex, 2) << "the dialog opens on the second filter";
      AIndex = FilterIndex;
      return FileName;
    };
    AImporter.OnExit = [this](bool ACompleted) { Exit = ACompleted; };
    AImporter.OnMkVisible = [this](bool AValue) { Visible = AValue; };
    AImporter.OnButtonNextChange = [this](bool AEnabled, bool, const std::string& ACaption) {
      NextEnabled = AEnabled, NextCaption = ACaption;
    };
    // Title is rebuilt from the current page on every change. It becomes empty when there is no
    // page, so a Title of "" means the wizard showed nothing.
    AImporter.OnFrameChange = [this, &AImporter] {
      Title = AImporter.FrameDialog() ? AImporter.FrameDialog()->Caption() : std::string();
    };
  }
};

// A running importer over a document with one experiment "A" (3 points, one zone) and an undo manager.
struct TImportFixture : ::testing::Test {
  // The store and the undo manager are installed globally here. Each test therefore starts with an
  // undo history of zero entries, and with a document whose zone [5, 10] is what the imported
  // curves get cut against.
  void SetUp() override {
    auto S = MakeDocument({1}, 20, {{5, 10}});
    S->ExpSource()->Items(0)->SetName("A");
    SetDataStore(std::move(S));
    SetUndoManager(std::make_unique<TUndoManager>());
    Importer = std::make_unique<TImporter>();
    Window.Connect(*Importer);
  }
  // Objects are released in the reverse order of SetUp: importer, undo manager, store.
  void TearDown() override {
    Importer.reset();
    SetUndoManager(nullptr);
    SetDataStore(nullptr);
  }
  // The raw pointer is taken before ownership moves, so a test can still change the handler
  // (FailLoad) while the importer keeps it.
  TStandInHandler* Add(std::unique_ptr<TStandInHandler> AHandler) {
    TStandInHandler* Raw = AHandler.get();
    Importer->AddHandler(std::move(AHandler));
    return Raw;
  }
  // Next, answering the error the way the window shows it.
  std::string NextError() {
    // Only EImporter is turned into a message. Any other exception passes through and fails the
    // test, and an empty string means Next did not throw.
    try {
      Importer->Next();
    } catch (const EImporter& E) {
      return E.Message();
    }
    return {};
  }
  std::vector<std::string> ExpNames() const {
    std::vector<std::string> Out;
    TDataExpList* L = CurrentDataStore()->ExpSource();
    for (int I = 0; I < L->Count(); ++I) Out.push_back(L->Items(I)->Name());
    return Out;
  }

  std::unique_ptr<TImporter> Importer;
  TWindow Window;
};

// The null handler is dropped, which is why the count is 3. The filter string starts with "Any
// file", then one combined filter joining every mask, then one filter per handler. With a single
// handler the combined filter is left out.
TEST(ImporterFilterTest, DialogFilters) {
  TImporter Three;
  Three.AddHandler(std::make_unique<TARHImportHandler>());
  Three.AddHandler(std::make_unique<TVAImportHandler>());
  Three.AddHandler(nullptr);
  Three.AddHandler(std::make_unique<TCSVImportHandler>());
  EXPECT_EQ(Three.HandlersCount(), 3);
  EXPECT_EQ(Three.Filters(),
            "Any file (*.*)|*.*|All supported files (*.arh;*.dat;*.csv;*.txt)|*.arh;*.dat;*.csv;*.txt|"
            "STA archive (*.arh)|*.arh|ValabPro archive (*.dat)|*.dat|Comma-Separated Values (*.csv;*.txt)|*.csv;*.txt");
  TImporter One;
  One.AddHandler(std::make_unique<TCSVImportHandler>());
  EXPECT_EQ(One.Filters(), "Any file (*.*)|*.*|Comma-Separated Values (*.csv;*.txt)|*.csv;*.txt");
}

TEST_F(TImportFixture, FilterIndexChoosesTheHandler) {
  Add(std::make_unique<TStandInHandler>("refuses", "*.r", false));
  Add(std::make_unique<TStandInHandler>("plain", "*.p", true));
  Add(std::make_unique<TStandInHandler>("paged", "*.g", true, true));
  struct TCase {
    int Filter;
    std::string Error;
    std::optional<bool> Exit;
    int Step;
    std::string Title;
  };
  // Trace of the cases. Filters 0 and 6 fall outside the five entries and end the wizard with Exit
  // false. Filters 1 and 2 leave two accepting handlers, so the selection page opens. Filter 3
  // forces the refusing handler, which gives the open error. Filter 4 loads the plain handler and
  // goes straight to data selection (step 5). Filter 5 shows the paged handler's own page (step
  // 3).
  const std::vector<TCase> Cases = {
      {0, "", false, 2, ""},
      {6, "", false, 2, ""},
      {1, "", std::nullopt, 2, SImporterHandlerSelectionCaption},
      {2, "", std::nullopt, 2, SImporterHandlerSelectionCaption},
      {3, Format(SImporterOpenError, "data.csv"), std::nullopt, 2, ""},
      {4, "", std::nullopt, 5, SImporterDataSelectionCaption},
      {5, "", std::nullopt, 3, "stand-in page"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Filter);
    // Each case builds a new importer whose handlers copy the fixture's descriptions and masks, so
    // the filter list matches. Handlers 1 and 2 accept, and only handler 2 has a page.
    TImporter I;
    for (int H = 0; H < 3; ++H) I.AddHandler(std::make_unique<TStandInHandler>(
        Importer->Handlers(H)->GetDescription(), Importer->Handlers(H)->GetFileMask(), H > 0, H == 2));
    TWindow W;
    W.FilterIndex = C.Filter;
    W.Connect(I);
    std::string Error;
    try {
      I.Next();
    } catch (const EImporter& E) {
      Error = E.Message();
    }
    EXPECT_EQ(Error, C.Error);
    EXPECT_EQ(W.Exit, C.Exit);
    // Step stays at 2 whenever the wizard stops at or before choosing a handler, whether it ended
    // quietly or raised.
    EXPECT_EQ(I.Step(), C.Step);
    EXPECT_EQ(W.Title, C.Title);
  }
}

TEST_F(TImportFixture, FailuresEndTheWizard) {
  // No handlers.
  EXPECT_EQ(NextError(), SImporterNoHandlers);
  // The dialog cancelled: silently, nothing asked of the handlers.
  Add(std::make_unique<TStandInHandler>("a", "*.a", false));
  // The refusing handler added just above goes away with the replaced importer. Only the accepting
  // handler sees the empty file name, and it must not be asked to load.
  Importer = std::make_unique<TImporter>();
  Window = TWindow();
  Window.Connect(*Importer);
  TStandInHandler* H = Add(std::make_unique<TStandInHandler>("a", "*.a", true));
  Window.FileName = "";
  EXPECT_EQ(NextError(), "");
  EXPECT_EQ(Window.Exit, false);
  // No handler takes the file; a handler that cannot load it.
  for (bool Accepts : {false, true}) {
    Importer = std::make_unique<TImporter>();
    Window = TWindow();
    Window.Connect(*Importer);
    Window.FilterIndex = 1;
    H = Add(std::make_unique<TStandInHandler>("a", "*.a", Accepts));
    H->FailLoad = true;
    EXPECT_EQ(NextError(), Format(Accepts ? SImporterOpenError : SImporterNoHandlerForFile, "data.csv"));
    EXPECT_EQ(Importer->ImportHandler(), nullptr);
  }
  // Neither failure touched the document or recorded an undo state.
  EXPECT_EQ(ExpNames(), std::vector<std::string>{"A"});
  EXPECT_EQ(UndoManager()->Count(), 0);
}

TEST_F(TImportFixture, StepsBackAndForthAndTheSummary) {
  Add(std::make_unique<TStandInHandler>("plain", "*.p", true));
  Add(std::make_unique<TStandInHandler>(
      "paged", "*.g", true, true,
      std::vector<TStandInHandler::TOffer>{{"one", 0, {0, 1}, {1, 2}}, {"two", 0, {0, 1}, {3, 4}}}));
  Importer->Next();
  ASSERT_EQ(Window.Title, SImporterHandlerSelectionCaption);
  auto* Choice = dynamic_cast<TFrameHandlerSelection*>(Importer->FrameDialog());
  ASSERT_NE(Choice, nullptr);
  EXPECT_EQ(Choice->Items(), (std::vector<std::string>{"plain", "paged"}));
  // Picking the second entry selects the paged handler, so the next step is its page rather than
  // data selection.
  Choice->SetItemIndex(1);
  Importer->Next();
  EXPECT_EQ(Importer->Step(), 3);
  EXPECT_EQ(Window.Title, "stand-in page");
  // The step number jumps from 3 to 5 because the load step between them is taken on the way
  // forward.
  Importer->Next();
  EXPECT_EQ(Importer->Step(), 5);
  auto* Data = dynamic_cast<TFrameDataSelection*>(Importer->FrameDialog());
  ASSERT_NE(Data, nullptr);
  EXPECT_EQ(Data->AllData(), csChecked) << "every offered curve selected after loading";
  int Redraws = 0;
  // Redraws counts preview changes: the one SetChecked and the two ClickAllData calls below make
  // 3.
  Data->OnPreviewChange = [&] { ++Redraws; };
  // Clearing one of two curves turns the "all" box grayed and leaves only index 1 in the preview.
  // The choice is also written through to the handler's curve.
  Data->SetChecked(0, false);
  EXPECT_EQ(Data->AllData(), csGrayed);
  EXPECT_EQ(Data->PreviewCurves(), std::vector<int>{1});
  EXPECT_EQ(Importer->ImportHandler()->GetCurves(0)->GetSelected(), csUnchecked);
  // From grayed, a click checks everything; a second click clears everything.
  Data->ClickAllData();
  EXPECT_EQ(Data->AllData(), csChecked);
  Data->ClickAllData();
  EXPECT_EQ(Data->AllData(), csUnchecked);
  EXPECT_EQ(Redraws, 3);
  // With nothing selected, the summary disables Next, captions it SWizardImport, and lists "None"
  // under a count of 0.
  Importer->Next();
  EXPECT_EQ(Importer->Step(), 6);
  EXPECT_FALSE(Window.NextEnabled) << "nothing selected";
  EXPECT_EQ(Window.NextCaption, SWizardImport);
  EXPECT_EQ(dynamic_cast<TFrameSummary*>(Importer->FrameDialog())->MemoSummary(),
            "Import handler description:\r\n    paged\r\n\r\nInput file name:\r\n    data.csv\r\n\r\nSelected curves (0):\r\n    None");
  // Back: the data page, then the handler's page (the load step is not taken backwards).
  Importer->Prev();
  EXPECT_EQ(Importer->Step(), 5);
  // This check on the data page does not last: going forward from the handler's page loads the
  // file again, which selects every offered curve. That is why the later summary lists both
  // curves.
  dynamic_cast<TFrameDataSelection*>(Importer->FrameDialog())->SetChecked(1, true);
  Importer->Prev();
  EXPECT_EQ(Importer->Step(), 3);
  Importer->Next();
  Importer->Next();
  EXPECT_EQ(Importer->Step(), 6);
  EXPECT_TRUE(Window.NextEnabled);
  EXPECT_EQ(dynamic_cast<TFrameSummary*>(Importer->FrameDialog())->MemoSummary(),
            "Import handler description:\r\n    paged\r\n\r\nInput file name:\r\n    data.csv\r\n\r\nSelected curves (2):\r\n"
            "    one\r\n    two\r\n");
  // The import hides the window and ends with Exit true. Both offers carry experiment index 0, so
  // they form one new experiment named after its first curve, "one".
  Importer->Next();
  EXPECT_EQ(Window.Exit, true);
  EXPECT_FALSE(Window.Visible) << "hidden while importing";
  EXPECT_EQ(ExpNames(), (std::vector<std::string>{"A", "one"}));
}

// The offers are "A" and "b" in experiment index 0 and "c" in index 3. "A"'s X values run
// downward, so the import has to sort them.
TEST_F(TImportFixture, ImportGroupsNamesAndSorts) {
  Add(std::make_unique<TStandInHandler>(
      "h", "*.h", true, false,
      std::vector<TStandInHandler::TOffer>{{"A", 0, {2, 1, 0}, {20, 10, 0}},
                                           {"b", 0, {0, 1, 2}, {1, 1, 1}},
                                           {"c", 3, {0, 1, 2, 3}, {4, 5, 6, 7}}}));
  Importer->Next();  // file, handler, load
  Importer->Next();  // summary
  Importer->Next();  // import
  ASSERT_EQ(Window.Exit, true);
  // Index 0 gets the first curve's name ("A" taken: "A_1"); indexes 1 and 2 have no curves.
  EXPECT_EQ(ExpNames(), (std::vector<std::string>{"A", "A_1", "c"}));
  // This is "A_1". Its first curve was offered as X {2, 1, 0}, Y {20, 10, 0}, and is stored
  // ascending with each Y kept beside its X.
  TDataExp* E = CurrentDataStore()->ExpSource()->Items(1);
  ASSERT_EQ(E->CurvesSource()->Count(), 2);
  EXPECT_EQ(test::XOf(*E->CurvesSource()->Items(0)->CurveSource()), (std::vector<double>{0, 1, 2}));
  EXPECT_EQ(test::YOf(*E->CurvesSource()->Items(0)->CurveSource()), (std::vector<double>{0, 10, 20}));
  // One undo state is recorded for the whole import, and its comment counts the 3 imported curves.
  EXPECT_EQ(test::StructureProblem(*CurrentDataStore()), "");
  ASSERT_EQ(UndoManager()->Count(), 1);
  EXPECT_EQ(UndoManager()->GetComment(0), Format(SImporterUndoComment, 3, "data.csv"));
}

TEST_F(TImportFixture, AFailedImportLeavesTheDocumentAsItWas) {
  // The second curve of the new experiment is on another X grid: refused by the document.
  Add(std::make_unique<TStandInHandler>(
      "h", "*.h", true, false,
      std::vector<TStandInHandler::TOffer>{{"n", 0, {0, 1}, {1, 1}}, {"m", 1, {0, 1}, {1, 2}}, {"k", 1, {5, 6}, {1, 2}}}));
  // A byte snapshot of the store, used to prove the rolled-back import leaves no trace at all.
  const std::vector<uint8_t> Before = test::StoreBytes(*CurrentDataStore());
  Importer->Next();
  Importer->Next();
  // The third Next imports and raises. Experiment "n", which on its own would be accepted, is also
  // absent afterwards, and no undo state is left.
  EXPECT_EQ(NextError(), SDataCurvesBadDuplicate);
  EXPECT_EQ(ExpNames(), std::vector<std::string>{"A"});
  EXPECT_EQ(test::StoreBytes(*CurrentDataStore()), Before);
  EXPECT_EQ(UndoManager()->Count(), 0);
}

TEST_F(TImportFixture, CsvFileEndToEnd) {
  test::TTempDir Dir;
  const std::string File = Dir.File("scan.csv");
  // The file is semicolon-separated with decimal commas: a header row and nine data rows. The X
  // values go down from 4.5 to 0.5, then up from 5.5 to 8.5.
  std::ofstream(File) << "Potential/V;I1/uA;I2/uA\n"
                         "4,5;1,5;2,5\n3,5;1,6;2,6\n2,5;1,7;2,7\n1,5;1,8;2,8\n0,5;1,9;2,9\n"
                         "5,5;2,0;3,0\n6,5;2,1;3,1\n7,5;2,2;3,2\n8,5;2,3;3,3\n";
  Importer->AddHandler(std::make_unique<TARHImportHandler>());
  Importer->AddHandler(std::make_unique<TVAImportHandler>());
  Importer->AddHandler(std::make_unique<TCSVImportHandler>());
  Window.FileName = File;
  Importer->Next();
  ASSERT_EQ(Importer->Step(), 3) << "only the CSV handler takes the file; its page comes first";
  auto* Page = dynamic_cast<TFrameCSVParams*>(Importer->FrameDialog());
  ASSERT_NE(Page, nullptr);
  // The preview reports 10 lines and 3 columns, counting the header row.
  EXPECT_EQ(Page->Info(), Format(SCSVPreviewInfo, 10, 3));
  EXPECT_EQ(Window.Title, SCSVParamsCaption);
  Importer->Next();
  ASSERT_EQ(Importer->Step(), 5);
  Importer->Next();
  Importer->Next();
  ASSERT_EQ(Window.Exit, true);
  // Each Y column becomes its own experiment, named after its header.
  EXPECT_EQ(ExpNames(), (std::vector<std::string>{"A", "I1/uA", "I2/uA"}));
  TDataStore& S = *CurrentDataStore();
  TDataCurveSource* C = S.ExpSource()->Items(2)->CurvesSource()->Items(0);
  // Sorted by potential (the file's rows run down from 4.5 first).
  EXPECT_EQ(test::XOf(*C->CurveSource()), (std::vector<double>{0.5, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5}));
  // Each Y stays with its X after sorting. For example, X 0.5 comes from the row "0,5;1,9;2,9", so
  // I2's first value is 2.9.
  EXPECT_EQ(test::YOf(*C->CurveSource()), (std::vector<double>{2.9, 2.8, 2.7, 2.6, 2.5, 3.0, 3.1, 3.2, 3.3}));
  // The zone [5, 10] cut from the new curve as the document cuts zones: from the last point at or
  // below the left bound.
  TDataCurveZone* CZ = S.Zones()->Items(0)->ExpZoneList()->Items(2)->CurvesZone()->Items(0);
  EXPECT_EQ(test::XOf(*CZ->CurvePre()), (std::vector<double>{4.5, 5.5, 6.5, 7.5, 8.5}));
  EXPECT_EQ(test::StructureProblem(S), "");
  ASSERT_EQ(UndoManager()->Count(), 1);
  // Two curves were imported, one per Y column. Here the undo comment names the full path that was
  // typed into the dialog.
  EXPECT_EQ(UndoManager()->GetComment(0), Format(SImporterUndoComment, 2, File));
}

// Each instrument archive, built by the tests' own writer of the layouts, imported through the wizard
// with every standard handler registered and the file found by test: experiments grouped and named
// by cell and kind, the values as stored, the zone computed for the new curves, one undo state.
TEST_F(TImportFixture, ArchivesEndToEnd) {
  using test::ARHSlot;
  // Points inside the document's zone [5, 10]; an STA grid starts at Start mV in steps of Step mV.
  const test::TPoints First = {{5.5f, 1.0f}, {6.5f, 2.0f}, {7.5f, 4.0f}};
  const test::TPoints Second = {{5.5f, 1.5f}, {6.5f, 2.5f}, {7.5f, 4.5f}};
  const test::TPoints Third = {{6.0f, -1.0f}, {9.0f, -2.0f}};
  // This helper wraps the points in a type-0 points record and then in a curve of the given kind.
  auto ValabCurve = [](char AKind, const test::TPoints& P) { return test::ValabCurve(AKind, test::ValabPointsRec(0, P)); };
  // A type-0 archive. Cell '1' holds two kind '2' curves and cell '2' one kind '0' curve; they are
  // expected back as "Cell 0, sample" with 2 curves and "Cell 1, background" with 1.
  const std::string Valab = test::ValabArchive(
      0, test::ValabCell('1', ValabCurve('2', First) + ValabCurve('2', Second)) + test::ValabCell('2', ValabCurve('0', Third)));
  struct TCase {
    const char* Label;
    std::string Name;
    std::string Bytes;
    std::vector<std::string> NewExps;
    std::vector<int> CurvesPerExp;
    std::vector<double> FirstX, FirstY;  // the first curve of the first new experiment
  };
  // In the STA case the first grid starts at 5000 mV in steps of 250 mV, so four values give X
  // 5.0, 5.25, 5.5 and 5.75. The container case hides the same VALab archive as data1.dat beside a
  // text entry.
  const TCase Cases[] = {
      {"STA archive", "run.arh",
       test::ARHArchive(test::ARHWithSlots({ARHSlot(1, 0, 1, {10, 20, 30, 40}, 250, 5000),
                                            ARHSlot(1, 0, 2, {11, 21, 31, 41}, 250, 5000),
                                            ARHSlot(2, 1, 1, {7, 8}, 100, 6000)})),
       {"Cell 1, background", "Cell 2, sample"}, {2, 1}, {5.0, 5.25, 5.5, 5.75}, {10, 20, 30, 40}},
      {"VALab archive", "run.dat", Valab, {"Cell 0, sample", "Cell 1, background"}, {2, 1}, {5.5, 6.5, 7.5}, {1, 2, 4}},
      {"VALab container", "packed.dat", test::Container({{"", "notes.txt", "lab notes"}, {"", "data1.dat", Valab}}),
       {"Cell 0, sample", "Cell 1, background"}, {2, 1}, {5.5, 6.5, 7.5}, {1, 2, 4}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Label);
    // Every case rebuilds the document, the undo manager and the importer, because each import
    // adds experiments and an undo state.
    TearDown();
    SetUp();
    test::TTempDir Dir;
    Window.FileName = Dir.File(C.Name);
    test::SetFileBytes(Window.FileName, std::vector<uint8_t>(C.Bytes.begin(), C.Bytes.end()));
    Window.FilterIndex = 1;  // "Any file": the handler is found by asking each
    Importer->AddHandler(std::make_unique<TARHImportHandler>());
    Importer->AddHandler(std::make_unique<TVAImportHandler>());
    Importer->AddHandler(std::make_unique<TCSVImportHandler>());
    Importer->Next();
    ASSERT_EQ(Importer->Step(), 5) << "one handler takes the file, it has no page, and the curves are offered";
    Importer->Next();
    ASSERT_EQ(Importer->Step(), 6);
    EXPECT_TRUE(Window.NextEnabled);
    Importer->Next();
    ASSERT_EQ(Window.Exit, true);

    // The new experiments are appended after the document's own "A".
    std::vector<std::string> Names = {"A"};
    Names.insert(Names.end(), C.NewExps.begin(), C.NewExps.end());
    EXPECT_EQ(ExpNames(), Names);
    TDataStore& S = *CurrentDataStore();
    int Total = 0;
    for (size_t E = 0; E < C.CurvesPerExp.size(); ++E) {
      EXPECT_EQ(S.ExpSource()->Items(static_cast<int>(E) + 1)->CurvesSource()->Count(), C.CurvesPerExp[E]);
      Total += C.CurvesPerExp[E];
    }
    const TDataCurveSource* Curve = S.ExpSource()->Items(1)->CurvesSource()->Items(0);
    const std::vector<double> X = test::XOf(*Curve->CurveSource());
    ASSERT_EQ(X.size(), C.FirstX.size());
    // X is compared within 1e-9 because the grid values are computed from a start and a step; Y is
    // compared exactly.
    for (size_t K = 0; K < X.size(); ++K) EXPECT_NEAR(X[K], C.FirstX[K], 1e-9);
    EXPECT_EQ(test::YOf(*Curve->CurveSource()), C.FirstY);
    // Processed: every new curve has its zone cut, without an error.
    for (int E = 1; E < S.ExpSource()->Count(); ++E) {
      // The zone list of experiment E lines up with that experiment's curve list, one zone per
      // curve.
      TDataCurveZoneList& Zones = *S.Zones()->Items(0)->ExpZoneList()->Items(E)->CurvesZone();
      ASSERT_EQ(Zones.Count(), S.ExpSource()->Items(E)->CurvesSource()->Count());
      for (int K = 0; K < Zones.Count(); ++K) {
        EXPECT_GT(Zones.Items(K)->CurvePre()->Count(), 0);
        EXPECT_EQ(Zones.Items(K)->ErrorState(), etNoError) << Zones.Items(K)->ErrorMessage();
      }
    }
    EXPECT_EQ(test::StructureProblem(S), "");
    ASSERT_EQ(UndoManager()->Count(), 1);
    // The undo comment counts every imported curve across all the new experiments.
    EXPECT_EQ(UndoManager()->GetComment(0), Format(SImporterUndoComment, Total, Window.FileName));
  }
}

}  // namespace
}  // namespace vlx
