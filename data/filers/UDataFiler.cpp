/*
 * Filer construction rejects a null stream, and destruction deletes the stream only when owned.
 */
#include "UDataFiler.h"

namespace vlx {

TDataFiler::TDataFiler(TStream* AStream) : FStream(AStream) {
  if (!AStream) throw EDataReadWrite(SFilerStreamIsNull);
}

TDataFiler::~TDataFiler() {
  if (FOwnsStream) delete FStream;
}

}  // namespace vlx
