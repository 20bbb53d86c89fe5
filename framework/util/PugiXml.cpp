/*
 * Loads XML through the resource layer into a pugixml document, and reads float attributes with a
 * strict conversion. Failures before parsing are returned as a pugixml status, with the document
 * already emptied.
 */
#include "framework/util/PugiXml.h"

#include "engine/resource/KResource.h"
#include "framework/util/Utils.h"

pugi::xml_parse_result LoadXmlDocument(pugi::xml_document& document, const std::string& path,
                                       unsigned options, pugi::xml_encoding encoding) {
    document.reset();
    pugi::xml_parse_result failure;
    failure.offset = 0;
    KResource file;
    if (file.open(path.c_str(), K_RES_READ) != K_RES_OK) {
        failure.status = pugi::status_file_not_found;
        return failure;
    }
    int32_t size = -1;
    // The size is the position at the end of the file, so the position must be set back before
    // reading.
    if (file.seek(K_RES_SEEK_END, 0) != K_RES_OK || file.tell(size) != K_RES_OK || size < 0 ||
        file.seek(K_RES_SEEK_SET, 0) != K_RES_OK) {
        failure.status = pugi::status_io_error;
        return failure;
    }
    // The block must come from pugixml's own allocator, since the document later frees it with the
    // matching function. The extra byte keeps the request above zero for an empty file.
    void* bytes = pugi::get_memory_allocation_function()(size_t(size) + 1);
    if (!bytes) {
        failure.status = pugi::status_out_of_memory;
        return failure;
    }
    if (size > 0 && file.read(bytes, uint32_t(size)) != K_RES_OK) {
        pugi::get_memory_deallocation_function()(bytes);
        failure.status = pugi::status_io_error;
        return failure;
    }
    // The document takes the block over and parses it in place.
    return document.load_buffer_inplace_own(bytes, size_t(size), options, encoding);
}

float XmlAttributeAsFloat(const pugi::xml_attribute& attribute) {
    if (!attribute)
        return 0.0f;
    double value = 0;
    if (!StringToDouble(std::string(attribute.value()), value))
        return 0.0f;
    return float(value);
}
