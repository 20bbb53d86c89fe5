/*
 * Saves a PineProperties store as XML or as the binary form that PinePropertiesParser reads back.
 * WriteXML emits one element per value inside a Properties root and hands paths without the xml
 * extension to WriteBinary, which builds typed blocks in a Buffer. Both walk the maps of the store
 * directly. The element names, block type numbers and text encoding must change together with the
 * parser.
 */
#include "framework/xml/PinePropertiesWriter.h"

#include "engine/system/KMiscTools.h"
#include "framework/util/Buffer.h"
#include "framework/util/Utils.h"
#include "framework/xml/XMLWriter.h"

#include <cstring>

namespace Pine {

namespace {

// Has to equal kMagic in the parser, which compares these four bytes before reading anything else.
const uint8_t kWriterMagic[4] = {0x73, 0x6B, 0x62, 0x70};

// The reader decodes text twice (once in the XML reader, once for the value), so the text is
// encoded twice; encoded once, "&" and what follows it would not come back as written. A blank
// at either end is kept as an entity, since the reader trims text.
std::wstring encodeText(const std::wstring& text) {
    // For "a&b" this gives "a&amp;b", and the last step turns that into "a&amp;amp;b".
    std::wstring once = XmlEncodeEntities(text);
    // Done between the two encodings, so that the "&" of the entity is itself encoded and the
    // entity survives the first decoding.
    if (!once.empty() && once.front() == L' ')
        once.replace(0, 1, L"&nbsp;");
    // Text that is a single blank was replaced above and now ends in ";", so it is not replaced
    // twice.
    if (!once.empty() && once.back() == L' ')
        once.replace(once.size() - 1, 1, L"&nbsp;");
    return XmlEncodeEntities(once);
}

} // namespace

// The result is false in every case, so callers can write "return Fail(...)". The first message is
// kept and later ones are dropped.
bool PinePropertiesWriter::Fail(const std::wstring& message) {
    if (failed)
        return false;
    failed = true;
    errorText = message;
    KMiscTools::logMessage("Pine::PinePropertiesWriter::Fail :Error: %s", NarrowString(errorText).c_str());
    return false;
}

bool PinePropertiesWriter::WriteXML(const std::wstring& path) {
    if (!source)
        return Fail(L"Error: Cannot write NULL Properties Pointer.");
    if (StringToLower(GetFileExtension(path)) != L"xml")
        return WriteBinary(path);
    XMLWriter writer;
    writer.Open(path);
    writer.StartElement(L"Properties");
    for (const auto& [key, value] : source->Integers()) {
        writer.StartElement(L"Integer");
        writer.WriteAttribute(L"id", key);
        writer.WriteText(FormatWideString(L"%d", value));
    }
    for (const auto& [key, value] : source->Booleans()) {
        writer.StartElement(L"Boolean");
        writer.WriteAttribute(L"id", key);
        // The parser ignores case here, so lower case reads back.
        writer.WriteText(value ? L"true" : L"false");
    }
    for (const auto& [key, value] : source->Doubles()) {
        writer.StartElement(L"Double");
        writer.WriteAttribute(L"id", key);
        // %f writes six digits after the point, so 0.1234567 becomes 0.123457. The binary form
        // stores the full bit pattern instead.
        writer.WriteText(FormatWideString(L"%f", value));
    }
    for (const auto& [key, value] : source->Strings()) {
        writer.StartElement(L"String");
        writer.WriteAttribute(L"id", key);
        writer.WriteText(encodeText(value));
    }
    for (const auto& [key, list] : source->StringVectors()) {
        writer.StartElement(L"StringArray");
        writer.WriteAttribute(L"id", key);
        for (const std::wstring& element : list) {
            writer.StartElement(L"String");
            writer.WriteText(encodeText(element));
        }
        // Elements that hold other elements are closed explicitly, here and for Properties below;
        // those given text by WriteText get no StopElement.
        writer.StopElement();
    }
    writer.StopElement();
    // Writer errors are examined once, at the end. Its own message is preferred, and the path
    // message covers a false Close with no recorded failure.
    if (!writer.Close())
        return Fail(writer.HasFailed() ? writer.GetErrorText() : L"Unable to write file " + path);
    return true;
}

bool PinePropertiesWriter::WriteBinary(const std::wstring& path) {
    if (!source)
        return Fail(L"Error: Cannot write NULL Properties Pointer.");
    // The whole content is assembled in memory first, and the file is written in one step at the
    // end.
    Buffer buffer;
    buffer.WriteBytes(kWriterMagic, 4);

    // The block number tells the parser how to read the values, here 2 for integers. An empty map
    // still writes its number and a count of 0.
    buffer.WriteInt32(2);
    buffer.WriteInt32(int32_t(source->Integers().size()));
    for (const auto& [key, value] : source->Integers()) {
        buffer.WriteUtf8String(key);
        buffer.WriteInt32(value);
    }
    buffer.WriteInt32(1);
    buffer.WriteInt32(int32_t(source->Booleans().size()));
    for (const auto& [key, value] : source->Booleans()) {
        buffer.WriteUtf8String(key);
        buffer.WriteBool(value);
    }
    buffer.WriteInt32(3);
    buffer.WriteInt32(int32_t(source->Doubles().size()));
    for (const auto& [key, value] : source->Doubles()) {
        buffer.WriteUtf8String(key);
        uint64_t bits;
        // Copying the bits avoids an invalid pointer cast. They go out lowest byte first: 2.0 is
        // 0x4000000000000000, so seven 00 bytes come before 40.
        memcpy(&bits, &value, sizeof(bits));
        for (int b = 0; b < 8; ++b)
            buffer.WriteByte(uint8_t(bits >> (8 * b)));
    }
    buffer.WriteInt32(0);
    buffer.WriteInt32(int32_t(source->Strings().size()));
    for (const auto& [key, value] : source->Strings()) {
        buffer.WriteUtf8String(key);
        // Encoded once, because the binary reader decodes once; encodeText would leave entities in
        // the value.
        buffer.WriteUtf8String(XmlEncodeEntities(value));
    }
    buffer.WriteInt32(4);
    buffer.WriteInt32(int32_t(source->StringVectors().size()));
    for (const auto& [key, list] : source->StringVectors()) {
        buffer.WriteUtf8String(key);
        buffer.WriteInt32(int32_t(list.size()));
        for (const std::wstring& element : list)
            buffer.WriteUtf8String(XmlEncodeEntities(element));
    }
    if (!Buffer::WriteToFile(path, buffer))
        return Fail(L"Unable to write file " + path);
    return true;
}

} // namespace Pine
