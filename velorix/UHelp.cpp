/*
 * Finds the manual shipped with the program and opens it through the prompter, turning a missing
 * manual or a failed open into EVelorixError.
 */
#include "UHelp.h"

#include "UErrors.h"
#include "UPrompter.h"
#include "UQtUtils.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>

namespace vlx {

QString HelpFileName() {
  const QString AppDir = QCoreApplication::applicationDirPath();
  const QString Index = QLatin1String(SHelpIndexFile);
  // Candidates are tried in order, and the first one that is a regular file wins; its absolute
  // path is returned.
  for (const QString& Candidate : {AppDir + QStringLiteral("/../share/doc/velorix/") + Index,
                                   AppDir + QStringLiteral("/doc/") + Index, QStringLiteral(VLX_SOURCE_DIR "/doc/manual/") + Index})
    if (QFileInfo(Candidate).isFile()) return QFileInfo(Candidate).absoluteFilePath();
  return {};
}

void OpenAddress(const QString& AAddress) {
  if (!Prompter().OpenUrl(AAddress)) throw EVelorixError(FromQ(QString::fromLatin1(SUnableToOpen).arg(AAddress)));
}

void ShowHelpContents() {
  const QString Manual = HelpFileName();
  if (Manual.isEmpty()) throw EVelorixError(FromQ(QString::fromLatin1(SHelpNotFound).arg(QLatin1String(SHelpIndexFile))));
  // The local path is turned into a file URL before it is opened.
  OpenAddress(QUrl::fromLocalFile(Manual).toString());
}

}  // namespace vlx
