/*
 * Checks how the program registers itself as the handler of its document extensions on a
 * freedesktop desktop. It covers the extensions taken from a file-dialog filter, the success text,
 * and the files RegisterVLXFileAssociation writes under XDG_DATA_HOME. Three local helpers read
 * those files back: DesktopKeys reads the desktop entry's main group, ExecArguments splits its
 * Exec value as a launcher would, and MimeTypes reads the mime package XML. The fixture points
 * XDG_DATA_HOME at one temporary folder and PATH at another that holds only the shell scripts a
 * test adds, so the update programs run only where a test creates them. One test runs the
 * desktop's real tools on the written files and is skipped when they are absent.
 */
#include "UFileAssociation.h"

#include "EnvScope.h"
#include "UFormat.h"
#include "UQtUtils.h"
#include "UVlxReadWrite.h"
#include "UXmlUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <sys/stat.h>

namespace vlx::test {
namespace {

QByteArray ReadAll(const QString& AName) {
  QFile File(AName);
  // A file that cannot be opened fails the test without stopping it; readAll on the unopened file
  // then gives an empty array, so the comparison that follows fails as well.
  EXPECT_TRUE(File.open(QIODevice::ReadOnly)) << AName.toStdString();
  return File.readAll();
}

// The keys of a desktop entry's "[Desktop Entry]" group, their string escapes undone.
std::map<QString, QString> DesktopKeys(const QByteArray& AText) {
  std::map<QString, QString> Keys;
  bool InGroup = false;
  for (const QString& Line : QString::fromUtf8(AText).split('\n')) {
    // A header line switches groups, and only keys under "[Desktop Entry]" are kept, so a later
    // group such as an action section cannot overwrite Exec or Name.
    if (Line.startsWith('[')) {
      InGroup = Line == "[Desktop Entry]";
      continue;
    }
    const qsizetype Eq = Line.indexOf('=');
    // Lines without '=' (blank lines, comments, text outside the group) are skipped.
    if (!InGroup || Eq < 0) continue;
    QString Value;
    const QString Raw = Line.mid(Eq + 1);
    for (qsizetype I = 0; I < Raw.size(); ++I) {
      // A backslash that is the last character has nothing to escape and is kept as it is.
      if (Raw[I] != '\\' || I + 1 == Raw.size()) {
        Value += Raw[I];
        continue;
      }
      const QChar E = Raw[++I];
      // "\s", "\n", "\t" and "\r" become space, newline, tab and carriage return, and any other
      // escaped character stands for itself: "a\sb" gives "a b", and "\\" gives one backslash.
      Value += E == 's' ? QChar(' ') : E == 'n' ? QChar('\n') : E == 't' ? QChar('\t') : E == 'r' ? QChar('\r') : E;
    }
    // The key is trimmed but the value is not; a repeated key keeps the last value.
    Keys[Line.left(Eq).trimmed()] = Value;
  }
  return Keys;
}

// The arguments of an Exec value as a launcher splits them: quoted arguments with their backslash
// escapes undone, "%%" a percent sign.
QStringList ExecArguments(const QString& AExec) {
  QStringList Args;
  QString Current;
  bool Quoted = false, Any = false;
  // For example, "\"/opt/My Programs/velorix\" %f" gives {"/opt/My Programs/velorix", "%f"}.
  for (qsizetype I = 0; I < AExec.size(); ++I) {
    const QChar C = AExec[I];
    if (Quoted) {
      // Inside quotes a backslash takes the next character literally, so "\"a\\\"b\"" yields a"b.
      if (C == '\\' && I + 1 < AExec.size()) Current += AExec[++I];
      else if (C == '"') Quoted = false;
      else Current += C;
    } else if (C == '"') {
      // Any is set on the opening quote so that "\"\"" still yields one empty argument.
      Quoted = Any = true;
    } else if (C == ' ') {
      // A space outside quotes ends the argument; runs of spaces add nothing because Any was
      // cleared.
      if (Any) Args << Current;
      Current.clear();
      Any = false;
    } else {
      Current += C;
      Any = true;
    }
  }
  if (Any) Args << Current;
  // The percent unescape runs after splitting, on each argument, so "100%%" becomes "100%" while
  // field codes such as "%f" are left as they are.
  for (QString& A : Args) A.replace("%%", "%");
  return Args;
}

// The mime types declared by a shared-mime-info package: type -> (comment, glob pattern).
std::map<std::string, std::pair<std::string, std::string>> MimeTypes(const QByteArray& AText) {
  TXmlDocument Doc = LoadDOMDocument(AText.constData(), size_t(AText.size()));
  xmlNode* Root = DocumentElement(Doc.get());
  // The root must be mime-info in the shared-mime-info namespace, or the desktop tools ignore the
  // package.
  EXPECT_EQ(NodeName(Root), "mime-info");
  EXPECT_TRUE(Root->ns && std::string(reinterpret_cast<const char*>(Root->ns->href)) ==
                              "http://www.freedesktop.org/standards/shared-mime-info");
  std::map<std::string, std::pair<std::string, std::string>> Types;
  for (xmlNode* T = Root->children; T; T = T->next) {
    if (T->type != XML_ELEMENT_NODE) continue;
    // Every element child of the root must be a mime-type; if a type has several comment or glob
    // children, the last one wins.
    EXPECT_EQ(NodeName(T), "mime-type");
    std::string Type, Pattern, Comment;
    GetAttribute(T, "type", Type);
    for (xmlNode* C = T->children; C; C = C->next) {
      if (C->type != XML_ELEMENT_NODE) continue;
      if (NodeName(C) == "comment") Comment = NodeText(C);
      if (NodeName(C) == "glob") GetAttribute(C, "pattern", Pattern);
    }
    // Each type may be declared only once.
    EXPECT_EQ(Types.count(Type), 0u) << Type;
    Types[Type] = {Comment, Pattern};
  }
  return Types;
}

TEST(FileAssociationTest, ExtensionsComeFromTheFilterOnceEach) {
  struct TCase {
    const char* Filter;
    QStringList Extensions;
  };
  const TCase Cases[] = {
      {"All supported formats (*.vlx;*.vlx;*.vlxx)|*.vlx;*.vlx;*.vlxx|Binary (*.vlx)|*.vlx|Any file (*.*)|*.*",
       {".vlx", ".vlxx"}},
      {"A|*.VLX;*.vlx; *.dat |B|data*.txt;*;*.a*", {".VLX", ".dat"}},
      {"", {}},
      {"No patterns", {}},
  };
  // The expected lists show the rules: duplicates are dropped without regard to case, keeping the
  // first spelling (".VLX" hides ".vlx"), spaces around a pattern are trimmed, and patterns other
  // than a plain "*.ext" ("*.*", "*", "data*.txt", "*.a*") give nothing.
  for (const TCase& C : Cases) EXPECT_EQ(FilterExtensions(C.Filter), C.Extensions) << C.Filter;
}

TEST(FileAssociationTest, DocumentExtensionsAreThoseOfTheReaders) {
  const QStringList Extensions = DocumentExtensions();
  const std::set<QString> Got(Extensions.begin(), Extensions.end());
  // The set and the list have the same size only if the list holds no duplicates.
  EXPECT_EQ(Got.size(), size_t(Extensions.size()));
  EXPECT_EQ(Got, (std::set<QString>{SVlxBinExtension, SVlxXmlExtension, SVlxBinGzExtension, SVlxXmlGzExtension}));
}

TEST(FileAssociationTest, SuccessMessageNamesTheExtensionsAndTheProgram) {
  // The extensions are joined by single spaces; the second check pins the literal text, including
  // its CRLF line break.
  EXPECT_EQ(FileAssociationDoneText("/opt/velorix/bin/velorix", {".vlx", ".vlxx"}),
            ToQ(Format(SFileAssociationDone, ".vlx .vlxx", "/opt/velorix/bin/velorix")));
  EXPECT_EQ(FileAssociationDoneText("/opt/velorix/bin/velorix", {".vlx", ".vlxx"}),
            "Extensions (.vlx .vlxx) was successfully associated with\r\n /opt/velorix/bin/velorix");
}

class FileAssociationFilesTest : public ::testing::Test {
protected:
  QString File(const char* ARelative) const { return Data.filePath(QString::fromLatin1(ARelative)); }
  // A program on the private PATH: a shell script.
  void AddProgram(const char* AName, const QByteArray& ABody) const {
    // The script goes into Bin, the only folder on PATH, so a lookup by name finds it.
    QFile Script(Bin.filePath(AName));
    ASSERT_TRUE(Script.open(QIODevice::WriteOnly));
    Script.write("#!/bin/sh\n" + ABody + "\n");
    Script.close();
    // Execute permission for the owner lets the search on PATH accept and run the script.
    Script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  // Data and Bin must be declared before the TEnvScope members, because members are built in
  // declaration order and the scopes read these paths.
  QTemporaryDir Data;
  QTemporaryDir Bin;
  TEnvScope DataHome{"XDG_DATA_HOME", Data.path().toUtf8()};
  // Only the programs a test puts there.
  TEnvScope Path{"PATH", Bin.path().toUtf8()};
  // The new MIME type names follow these extensions without their dot, e.g. ".vlxz" becomes
  // "application/x-velorix-vlxz".
  const QStringList Extensions{".vlx", ".vlxx", ".vlxz"};
};

TEST_F(FileAssociationFilesTest, WritesTheMimePackageAndTheDesktopEntry) {
  const QString Program = "/opt/velorix/bin/velorix";
  RegisterVLXFileAssociation(Program, Extensions);

  const auto Types = MimeTypes(ReadAll(File(SVlxMimePackageFile)));
  const std::map<std::string, std::pair<std::string, std::string>> ExpectedTypes = {
      {"application/x-velorix-vlx", {SVlxFileTypeComment, "*.vlx"}},
      {"application/x-velorix-vlxx", {SVlxFileTypeComment, "*.vlxx"}},
      {"application/x-velorix-vlxz", {SVlxFileTypeComment, "*.vlxz"}},
  };
  // Each extension becomes its own type with the same comment and a "*.ext" glob.
  EXPECT_EQ(Types, ExpectedTypes);

  const auto Keys = DesktopKeys(ReadAll(File(SVlxDesktopEntryFile)));
  EXPECT_EQ(Keys.at("Type"), "Application");
  EXPECT_EQ(Keys.at("Name"), "Velorix");
  EXPECT_EQ(Keys.at("Categories"), "Science;Chemistry;");
  // The list ends with a semicolon after the last type.
  EXPECT_EQ(Keys.at("MimeType"), "application/x-velorix-vlx;application/x-velorix-vlxx;application/x-velorix-vlxz;");
  // The entry passes exactly one file, as "%f", after the program.
  EXPECT_EQ(ExecArguments(Keys.at("Exec")), QStringList({Program, "%f"}));
  // Nothing but the two files: the temporary ones were renamed.
  EXPECT_EQ(QDir(File("mime/packages")).entryList(QDir::Files | QDir::Hidden), QStringList{"velorix.xml"});
  EXPECT_EQ(QDir(File("applications")).entryList(QDir::Files | QDir::Hidden), QStringList{"velorix.desktop"});
  // Permissions of any new file of the user's, not the temporary file's private ones.
  const mode_t Mask = ::umask(0);
  ::umask(Mask);
  for (const char* Name : {SVlxMimePackageFile, SVlxDesktopEntryFile}) {
    struct stat Info {};
    ASSERT_EQ(::stat(File(Name).toLocal8Bit().constData(), &Info), 0);
    // With a umask of 022, for example, both files must be 0644.
    EXPECT_EQ(Info.st_mode & 0777, 0666 & ~Mask) << Name;
  }
}

TEST_F(FileAssociationFilesTest, ProgramPathStaysOneArgument) {
  const QString Paths[] = {
      "/opt/My Programs/velorix",
      "/tmp/a \"quoted\" name/velorix",
      "/tmp/$HOME `id` back\\slash 100%/velorix",
      "/tmp/it's; & <here> *?/velorix",
  };
  // Every path repeats the same registration, which overwrites the one desktop entry that is then
  // read back.
  for (const QString& Program : Paths) {
    RegisterVLXFileAssociation(Program, Extensions);
    const auto Keys = DesktopKeys(ReadAll(File(SVlxDesktopEntryFile)));
    // The path survives two unescapes, the desktop-entry string escapes in DesktopKeys and the
    // Exec quoting in ExecArguments, so "/a\b" must be written with four backslashes to come back
    // with one.
    EXPECT_EQ(ExecArguments(Keys.at("Exec")), QStringList({Program, "%f"})) << Program.toStdString();
  }
  // A backslash of the path is written as four.
  EXPECT_EQ(DesktopExecArgument("/a\\b"), "\"/a\\\\\\\\b\"");
}

TEST_F(FileAssociationFilesTest, RunsTheUpdateProgramsThatExist) {
  const QString Log = Bin.filePath("calls.txt");
  // The script appends "mime" and its arguments to the log; the single quotes keep the log path
  // one word for sh.
  AddProgram(SUpdateMimeDatabase, "echo \"mime $@\" >> '" + Log.toUtf8() + "'");
  RegisterVLXFileAssociation("/opt/velorix/bin/velorix", Extensions);
  // Only the mime program exists yet; it is called once with the data home's mime folder, and the
  // missing desktop program is not an error.
  EXPECT_EQ(QString::fromUtf8(ReadAll(Log)), "mime " + Data.path() + "/mime\n");

  AddProgram(SUpdateDesktopDatabase, "echo \"desktop $@\" >> '" + Log.toUtf8() + "'");
  RegisterVLXFileAssociation("/opt/velorix/bin/velorix", Extensions);
  // The second registration runs both programs, the mime one first with the mime folder and then
  // the desktop one with the applications folder.
  EXPECT_EQ(QString::fromUtf8(ReadAll(Log)), "mime " + Data.path() + "/mime\nmime " + Data.path() + "/mime\ndesktop " +
                                                 Data.path() + "/applications\n");
}

// The desktop's own programs accept what is written: the type gets its definition, the entry its
// place in the applications' cache.
TEST(FileAssociationDesktopTest, TheDesktopProgramsAcceptThePackageAndTheEntry) {
  // This test needs the real programs, found through the unmodified PATH.
  if (QStandardPaths::findExecutable(SUpdateMimeDatabase).isEmpty() ||
      QStandardPaths::findExecutable(SUpdateDesktopDatabase).isEmpty())
    GTEST_SKIP() << "the shared-mime-info and desktop-file-utils programs are not installed";
  QTemporaryDir Data;
  TEnvScope DataHome("XDG_DATA_HOME", Data.path().toUtf8());
  RegisterVLXFileAssociation("/opt/My Programs/velorix", {".vlx", ".vlxx"});
  // update-mime-database writes one definition file per type under mime/<media type>/.
  EXPECT_TRUE(QFileInfo::exists(Data.filePath("mime/application/x-velorix-vlx.xml")));
  EXPECT_TRUE(QFileInfo::exists(Data.filePath("mime/application/x-velorix-vlxx.xml")));
  const QString Cache = QString::fromUtf8(ReadAll(Data.filePath("applications/mimeinfo.cache")));
  // update-desktop-database maps each type to the desktop file's name in the applications cache.
  EXPECT_TRUE(Cache.contains("application/x-velorix-vlx=velorix.desktop;")) << Cache.toStdString();
}

TEST_F(FileAssociationFilesTest, FailingUpdateProgramIsReportedWithItsExitCodeAndErrorOutput) {
  // The script writes a line to standard error and exits with 3.
  AddProgram(SUpdateMimeDatabase, "echo 'cache is broken' >&2\nexit 3");
  try {
    RegisterVLXFileAssociation("/opt/velorix/bin/velorix", Extensions);
    ADD_FAILURE() << "no error";
  } catch (const EFileAssociation& E) {
    // The message is built from the exit code and the program name followed by ": " and its error
    // output.
    EXPECT_EQ(std::string(E.what()),
              Format(SFileAssociationError, 3, std::string(SUpdateMimeDatabase) + ": cache is broken"));
  }
  // What was written stays.
  EXPECT_TRUE(QFileInfo::exists(File(SVlxMimePackageFile)));
  EXPECT_TRUE(QFileInfo::exists(File(SVlxDesktopEntryFile)));
}

TEST_F(FileAssociationFilesTest, WriteErrorIsReportedWithTheSystemError) {
  // A plain file named "applications" stands where the folder must be created, so writing the
  // entry fails with ENOTDIR.
  QFile Blocker(File("applications"));
  ASSERT_TRUE(Blocker.open(QIODevice::WriteOnly));
  Blocker.close();
  try {
    RegisterVLXFileAssociation("/opt/velorix/bin/velorix", Extensions);
    ADD_FAILURE() << "no error";
  } catch (const EFileAssociation& E) {
    EXPECT_EQ(std::string(E.what()), Format(SFileAssociationError, ENOTDIR, std::strerror(ENOTDIR)));
  }
  // The mime package is written before the entry, so it exists despite the failure.
  EXPECT_TRUE(QFileInfo::exists(File(SVlxMimePackageFile)));

  // An existing entry is replaced whole.
  QFile::remove(File("applications"));
  RegisterVLXFileAssociation("/first/velorix", Extensions);
  RegisterVLXFileAssociation("/second/velorix", {".vlx"});
  const auto Keys = DesktopKeys(ReadAll(File(SVlxDesktopEntryFile)));
  // Only the second program path remains in the entry.
  EXPECT_EQ(ExecArguments(Keys.at("Exec")), QStringList({"/second/velorix", "%f"}));
  // The second call's single extension replaces the three of the first call.
  EXPECT_EQ(Keys.at("MimeType"), "application/x-velorix-vlx;");
}

TEST_F(FileAssociationFilesTest, InvalidExtensionsAreRefused) {
  // An empty list, an extension without its leading dot, one containing a slash, and a bare "."
  // are each refused.
  for (const QStringList& Bad : {QStringList{}, QStringList{"vlx"}, QStringList{".v/x"}, QStringList{".vlx", "."}}) {
    try {
      RegisterVLXFileAssociation("/opt/velorix/bin/velorix", Bad);
      ADD_FAILURE() << Bad.join(',').toStdString();
    } catch (const EFileAssociation& E) {
      EXPECT_EQ(std::string(E.what()), Format(SFileAssociationError, EINVAL, std::strerror(EINVAL)));
    }
  }
  // None of these calls wrote the package.
  EXPECT_FALSE(QFileInfo::exists(File(SVlxMimePackageFile)));
}

}  // namespace
}  // namespace vlx::test
