#include "UClassDictionary.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The windows are built offscreen: no display is needed. Settings, recent files and desktop
// entries go to a private profile that is removed afterwards, never to the user's own.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir Profile;
  if (!Profile.isValid()) return 2;
  for (const char* Name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
    qputenv(Name, (Profile.path() + "/" + Name).toUtf8());
  ::testing::InitGoogleTest(&argc, argv);
  QApplication App(argc, argv);
  QApplication::setOrganizationName("velorix");
  QApplication::setApplicationName("velorix");
  vlx::RegisterDataClasses();
  return RUN_ALL_TESTS();
}
