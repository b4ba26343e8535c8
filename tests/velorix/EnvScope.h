// Sets an environment variable for the life of the scope.
#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace vlx::test {

class TEnvScope {
public:
  TEnvScope(const char* AName, const QByteArray& AValue) : FName(AName), FOld(qgetenv(AName)) { qputenv(AName, AValue); }
  ~TEnvScope() { qputenv(FName, FOld); }
  TEnvScope(const TEnvScope&) = delete;
  TEnvScope& operator=(const TEnvScope&) = delete;

private:
  const char* FName;
  QByteArray FOld;
};

}  // namespace vlx::test
