// The default filer classes of data objects, in probing order.
#include "UBINFiler.h"
#include "UDataFiler.h"

namespace vlx {

std::vector<const TDataReaderClass*> DefaultDataReaders() { return {&TBINReader::Class()}; }
std::vector<const TDataWriterClass*> DefaultDataWriters() { return {&TBINWriter::Class()}; }

}  // namespace vlx
