/*
 * Saves each input to a scratch file and, if the parser opens it, pulls elements until the parser
 * reports no more.
 */
#include "framework/util/Utils.h"
#include "framework/xml/XMLParser.h"
#include "tests/fuzz/framework/xml/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = writeFuzzInput(data, size, ".xml");
    if (path.empty())
        return 0;
    Pine::XMLParser parser;
    if (parser.OpenFile(WidenString(path))) {
        XMLElement element;
        while (parser.NextElement(&element)) {
        }
    }
    return 0;
}
