#pragma once

#include "framework/xml/PineProperties.h"
#include "framework/xml/XMLParser.h"

#include <memory>
#include <string>

namespace Pine {

// Reads a property file into a store: XML when the extension is "xml" (any case), else the
// binary "skbp" form. Values read before an error stay in the store.
class PinePropertiesParser {
  public:
    explicit PinePropertiesParser(PineProperties* target);
    virtual ~PinePropertiesParser();

    virtual PineProperties* GetProperties() const { return target; }
    virtual void SetProperties(PineProperties* properties) { target = properties; }

    bool ParsePropertiesFile(const std::wstring& path);
    bool ParsePropertiesFileBinary(const std::wstring& path);
    // The first error wins; it is logged once, with the line and file when known.
    void Fail(const std::wstring& message);
    bool HasFailed() const { return failed; }
    std::wstring GetErrorText() const { return errorText; }

  private:
    bool ReadDocument();
    bool ReadPropertiesSection();
    bool ReadStringList(PineProperties::StringVector& list);
    bool ReadElementText(std::wstring& text);

    std::unique_ptr<XMLParser> reader;
    std::wstring errorText;
    bool failed = false;
    PineProperties* target;
};

} // namespace Pine
