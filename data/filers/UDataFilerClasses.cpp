// The default filer classes of data objects, in probing order.
#include "UBINFiler.h"
#include "UDataFiler.h"
#include "UGZFiler.h"
#include "UXMLFiler.h"

namespace vlx {

std::vector<const TDataReaderClass*> DefaultDataReaders() {
  return {&TBINReader::Class(), &TXMLReader::Class(), &TBINGZReader::Class(), &TXMLGZReader::Class()};
}

std::vector<const TDataWriterClass*> DefaultDataWriters() {
  return {&TBINWriter::Class(), &TXMLWriter::Class(), &TBINGZWriter::Class(), &TXMLGZWriter::Class()};
}

}  // namespace vlx
