/*
 * Registers the program as the handler of its document file types on the desktop. It writes a
 * shared MIME-info package declaring one MIME type per extension, and a desktop entry that opens
 * files of those types with the program, each written atomically under the user's generic data
 * folder. It then runs the MIME and desktop database update programs when they are installed.
 * Extensions come from the document readers' dialog filter or from the caller, and must each be a
 * dot followed by letters, digits, "_", "+" or "-". Errors are thrown as EFileAssociation carrying
 * a code and a text.
 */
#include "UFileAssociation.h"

#include "UDataStore.h"
#include "UFormat.h"
#include "UQtUtils.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QXmlStreamWriter>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace vlx {

namespace {

// How long an update program may take before it counts as failed.
constexpr int UpdateProgramTimeoutMs = 60000;

// Every error carries a code and a text formatted into SFileAssociationError; RaiseErrno takes its
// text from strerror.
[[noreturn]] void RaiseAssociation(int ACode, const std::string& AText) {
  throw EFileAssociation(Format(SFileAssociationError, ACode, AText));
}

[[noreturn]] void RaiseErrno(int AErrno) { RaiseAssociation(AErrno, std::strerror(AErrno)); }

bool ValidExtension(const QString& AExtension) {
  // One leading dot, then at least one letter, digit, "_", "+" or "-": ".vlx" passes, while "vlx",
  // "." and ".a.b" fail.
  static const QRegularExpression Pattern(QStringLiteral("^\\.[A-Za-z0-9_+-]+$"));
  return Pattern.match(AExtension).hasMatch();
}

// Writes AContent to a temporary file beside AFileName and renames it over AFileName; answers 0 or
// the system error code.
int WriteAtomically(const std::filesystem::path& AFileName, const QByteArray& AContent) {
  std::error_code Error;
  // An existing folder is no error; the folder must exist before mkstemp can create the temporary
  // in it.
  std::filesystem::create_directories(AFileName.parent_path(), Error);
  if (Error) return Error.value();
  // A hidden temporary name in the target's own folder keeps the final rename on one file system;
  // mkstemp replaces the six X characters.
  std::string Temp = (AFileName.parent_path() / ("." + AFileName.filename().string() + ".XXXXXX")).string();
  const int Fd = ::mkstemp(Temp.data());
  if (Fd < 0) return errno;
  // Closes the descriptor and removes the temporary before answering the error.
  const auto Fail = [&](int AError) {
    ::close(Fd);
    ::unlink(Temp.c_str());
    return AError;
  };
  // mkstemp makes the file private; these files are read by the desktop as any other of the user's.
  const mode_t Mask = ::umask(0);
  ::umask(Mask);
  // The umask is read by setting it and restoring it at once; with a mask of 022 the file gets
  // 0644, the mode a newly created file would get.
  if (::fchmod(Fd, 0666 & ~Mask) != 0) return Fail(errno);
  const char* Data = AContent.constData();
  size_t Left = size_t(AContent.size());
  // write may write fewer bytes than asked or be interrupted, so the loop retries until nothing is
  // left.
  while (Left > 0) {
    const ssize_t Written = ::write(Fd, Data, Left);
    if (Written < 0) {
      if (errno == EINTR) continue;
      return Fail(errno);
    }
    Data += Written;
    Left -= size_t(Written);
  }
  // Syncing before the rename keeps a crash from leaving the target name on a file whose data
  // never reached the disk.
  if (::fsync(Fd) != 0) return Fail(errno);
  if (::close(Fd) != 0) {
    // A failed close still removes the temporary; the descriptor is not closed a second time.
    const int CloseError = errno;
    ::unlink(Temp.c_str());
    return CloseError;
  }
  // rename replaces an existing target in one step, so readers see either the old or the new file,
  // never a partial one.
  if (::rename(Temp.c_str(), AFileName.c_str()) != 0) {
    const int RenameError = errno;
    ::unlink(Temp.c_str());
    return RenameError;
  }
  return 0;
}

// Runs AProgram on AFolder when the program exists; a failure is reported with its exit code and
// error output.
void RunUpdateProgram(const char* AProgram, const QString& AFolder) {
  const QString Path = QStandardPaths::findExecutable(QString::fromLatin1(AProgram));
  // A program that is not installed is skipped without error.
  if (Path.isEmpty()) return;
  QProcess Process;
  Process.setProgram(Path);
  Process.setArguments({AFolder});
  // Standard input is the null device, so a program reading input gets end-of-file at once.
  Process.setStandardInputFile(QProcess::nullDevice());
  Process.start();
  const auto Failed = [&](int ACode, const QString& AText) {
    RaiseAssociation(ACode, std::string(AProgram) + ": " + FromQ(AText.trimmed()));
  };
  if (!Process.waitForStarted()) Failed(UpdateProgramFailed, Process.errorString());
  // After the timeout the program is killed and waited for before the failure is raised.
  if (!Process.waitForFinished(UpdateProgramTimeoutMs)) {
    Process.kill();
    Process.waitForFinished();
    Failed(UpdateProgramFailed, Process.errorString());
  }
  if (Process.exitStatus() != QProcess::NormalExit) Failed(UpdateProgramFailed, Process.errorString());
  // A non-zero exit code becomes the error code, with the program's error output as the text.
  if (Process.exitCode() != 0) Failed(Process.exitCode(), QString::fromLocal8Bit(Process.readAllStandardError()));
}

}  // namespace

QStringList FilterExtensions(const QString& AFilter) {
  QStringList Result;
  // Parts alternate description and masks, so only odd indices are read: "Docs|*.a;*.B|More|*.b"
  // gives ".a" and ".B", the later ".b" being a duplicate when case is ignored. Masks not of the
  // form "*.ext", or with further wildcards, are skipped.
  const QStringList Parts = AFilter.split(QLatin1Char('|'));
  for (qsizetype I = 1; I < Parts.size(); I += 2)
    for (const QString& Mask : Parts[I].split(QLatin1Char(';'))) {
      const QString Pattern = Mask.trimmed();
      if (!Pattern.startsWith(QLatin1String("*."))) continue;
      const QString Extension = Pattern.mid(1);
      if (!ValidExtension(Extension) || Result.contains(Extension, Qt::CaseInsensitive)) continue;
      Result << Extension;
    }
  return Result;
}

// A default TDataStore is built only to ask for its readers' filter.
QStringList DocumentExtensions() { return FilterExtensions(ToQ(TDataStore().ReadersFilter())); }

QString VlxMimeType(const QString& AExtension) {
  // Drops the leading dot and lower-cases the rest: ".VLX" becomes the prefix followed by "vlx".
  return QString::fromLatin1(SVlxMimeTypePrefix) + AExtension.mid(1).toLower();
}

QString DesktopExecArgument(const QString& AProgramPath) {
  // Quoting rules of the Exec key first, then the escapes of a string value (so that a backslash
  // of the path ends up as four).
  QString Quoted = QStringLiteral("\"");
  // The path "/p$q" becomes "/p\$q" under the Exec quoting and "/p\\$q" in the string value; a "%"
  // is doubled.
  for (const QChar C : AProgramPath) {
    if (C == QLatin1Char('"') || C == QLatin1Char('`') || C == QLatin1Char('$') || C == QLatin1Char('\\'))
      Quoted += QLatin1Char('\\');
    if (C == QLatin1Char('%')) Quoted += QLatin1Char('%');
    Quoted += C;
  }
  Quoted += QLatin1Char('"');
  QString Value;
  for (const QChar C : Quoted) {
    if (C == QLatin1Char('\\')) Value += QLatin1String("\\\\");
    else if (C == QLatin1Char('\n')) Value += QLatin1String("\\n");
    else if (C == QLatin1Char('\t')) Value += QLatin1String("\\t");
    else if (C == QLatin1Char('\r')) Value += QLatin1String("\\r");
    else Value += C;
  }
  return Value;
}

QByteArray MimePackageText(const QStringList& AExtensions) {
  QByteArray Text;
  QXmlStreamWriter Writer(&Text);
  Writer.setAutoFormatting(true);
  Writer.writeStartDocument();
  Writer.writeDefaultNamespace(QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
  Writer.writeStartElement(QStringLiteral("mime-info"));
  // Each extension gets its own MIME type and a glob of "*" plus the extension, e.g. "*.vlx".
  for (const QString& Extension : AExtensions) {
    Writer.writeStartElement(QStringLiteral("mime-type"));
    Writer.writeAttribute(QStringLiteral("type"), VlxMimeType(Extension));
    Writer.writeTextElement(QStringLiteral("comment"), QString::fromLatin1(SVlxFileTypeComment));
    Writer.writeEmptyElement(QStringLiteral("glob"));
    Writer.writeAttribute(QStringLiteral("pattern"), QLatin1Char('*') + Extension);
    Writer.writeEndElement();
  }
  Writer.writeEndElement();
  Writer.writeEndDocument();
  return Text;
}

QByteArray DesktopEntryText(const QString& AProgramPath, const QStringList& AExtensions) {
  QString Types;
  // Each type is followed by ";", the last one included.
  for (const QString& Extension : AExtensions) Types += VlxMimeType(Extension) + QLatin1Char(';');
  // The "%f" after the quoted path has the desktop pass a single file.
  const QString Text = QStringLiteral("[Desktop Entry]\n") + QStringLiteral("Type=Application\n") +
                       QStringLiteral("Name=") + QString::fromLatin1(SVlxDesktopEntryName) + QLatin1Char('\n') +
                       QStringLiteral("Exec=") + DesktopExecArgument(AProgramPath) + QStringLiteral(" %f\n") +
                       QStringLiteral("MimeType=") + Types + QLatin1Char('\n') + QStringLiteral("Terminal=false\n") +
                       QStringLiteral("Categories=") + QString::fromLatin1(SVlxDesktopCategories) + QLatin1Char('\n');
  return Text.toUtf8();
}

QString FileAssociationDoneText(const QString& AProgramPath, const QStringList& AExtensions) {
  return ToQ(Format(SFileAssociationDone, FromQ(AExtensions.join(QLatin1Char(' '))), FromQ(AProgramPath)));
}

void RegisterVLXFileAssociation(const QString& AProgramPath, const QStringList& AExtensions) {
  // All extensions are checked before any file is written; an empty list or a malformed extension
  // fails with EINVAL.
  if (AExtensions.isEmpty()) RaiseErrno(EINVAL);
  for (const QString& Extension : AExtensions)
    if (!ValidExtension(Extension)) RaiseErrno(EINVAL);
  const QString Data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  // Without a writable data folder the registration fails with ENOENT.
  if (Data.isEmpty()) RaiseErrno(ENOENT);
  const std::filesystem::path Folder(FromQ(Data));
  // The MIME package is written before the desktop entry that names its types. The update programs
  // run only after both files are in place, on the data folder's "mime" and "applications"
  // subfolders.
  if (const int Error = WriteAtomically(Folder / SVlxMimePackageFile, MimePackageText(AExtensions)))
    RaiseErrno(Error);
  if (const int Error = WriteAtomically(Folder / SVlxDesktopEntryFile, DesktopEntryText(AProgramPath, AExtensions)))
    RaiseErrno(Error);
  RunUpdateProgram(SUpdateMimeDatabase, Data + QStringLiteral("/mime"));
  RunUpdateProgram(SUpdateDesktopDatabase, Data + QStringLiteral("/applications"));
}

}  // namespace vlx
