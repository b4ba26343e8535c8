// The default filer classes of data objects, in probing order.
#include "UDataFiler.h"

namespace vlx {

std::vector<const TDataReaderClass*> DefaultDataReaders() { return {}; }
std::vector<const TDataWriterClass*> DefaultDataWriters() { return {}; }

}  // namespace vlx
