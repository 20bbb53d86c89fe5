/*
 * Feeds each input, by way of a scratch file, to the properties reader, which fills a store made
 * anew every run.
 */
#include "framework/util/Utils.h"
#include "framework/xml/PinePropertiesParser.h"
#include "tests/fuzz/framework/xml/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = writeFuzzInput(data, size, ".dat");
    if (path.empty())
        return 0;
    Pine::PineProperties store;
    Pine::PinePropertiesParser parser(&store);
    parser.ParsePropertiesFile(WidenString(path));
    return 0;
}
