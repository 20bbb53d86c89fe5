#pragma once

#include <pugixml.hpp>

#include <string>

// The two ways every reader of game XML uses pugixml. They replace the library's own file
// loading (which bypasses the resource layer) and its float conversion (which follows the
// process locale).

// Resets the document and parses the whole file read through the resource layer. Status
// file_not_found when it cannot be found, io_error when it cannot be read.
pugi::xml_parse_result LoadXmlDocument(pugi::xml_document& document, const std::string& path,
                                       unsigned options = pugi::parse_default,
                                       pugi::xml_encoding encoding = pugi::encoding_auto);

// The value through the strict StringToDouble; 0 when missing, empty or rejected.
float XmlAttributeAsFloat(const pugi::xml_attribute& attribute);
