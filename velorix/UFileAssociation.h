// Registers the program as the handler of the document files, for the user alone: a shared-mime-info
// package declaring one type per document extension and a desktop entry that opens them, both in the
// user's data folder, then the desktop's caches are brought up to date.
#pragma once

#include "UErrors.h"

#include <QString>
#include <QStringList>

namespace vlx {

// Errors: the system error code (or an update program's exit code) and its message (or what the
// program wrote to its error output).
inline constexpr const char* SFileAssociationError = "Error creating file association:\r\n%d - %s";
// The extensions separated by blanks, the program's full path.
inline constexpr const char* SFileAssociationDone = "Extensions (%s) was successfully associated with\r\n %s";

inline constexpr const char* SVlxFileTypeComment = "Velorix Data File";
inline constexpr const char* SVlxMimeTypePrefix = "application/x-velorix-";
inline constexpr const char* SVlxDesktopEntryName = "Velorix";
inline constexpr const char* SVlxDesktopCategories = "Science;Chemistry;";
// Relative to the user's data folder.
inline constexpr const char* SVlxMimePackageFile = "mime/packages/velorix.xml";
inline constexpr const char* SVlxDesktopEntryFile = "applications/velorix.desktop";
inline constexpr const char* SUpdateMimeDatabase = "update-mime-database";
inline constexpr const char* SUpdateDesktopDatabase = "update-desktop-database";
// The exit code reported for an update program that could not run to its end.
inline constexpr int UpdateProgramFailed = -1;

class EFileAssociation : public EVelorixError {
public:
  using EVelorixError::EVelorixError;
};

// The extensions of a file dialog filter "Text|*.a;*.b|...", each once (case-insensitively), in
// order of appearance, with their dot: ".a", ".b". "*.*" and patterns that are not "*.ext" are left
// out.
QStringList FilterExtensions(const QString& AFilter);
// The extensions the document readers take.
QStringList DocumentExtensions();

// The type declared for an extension: ".vlx" -> "application/x-velorix-vlx".
QString VlxMimeType(const QString& AExtension);
// The program path as one quoted argument of a desktop entry's Exec key, escaped as a string value.
QString DesktopExecArgument(const QString& AProgramPath);
// The file contents.
QByteArray MimePackageText(const QStringList& AExtensions);
QByteArray DesktopEntryText(const QString& AProgramPath, const QStringList& AExtensions);
// The success message.
QString FileAssociationDoneText(const QString& AProgramPath, const QStringList& AExtensions);

// Writes both files in the user's data folder (each replaced atomically) and runs the update programs
// that exist. Raises EFileAssociation SFileAssociationError; the files already written stay.
void RegisterVLXFileAssociation(const QString& AProgramPath, const QStringList& AExtensions);

}  // namespace vlx
